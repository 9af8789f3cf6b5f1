/*
 * Input handlers here mostly just record what happened: a flight flag, a waiting mouse message and
 * key amounts, which onCycle later consumes. SampleMouse turns cursor positions into the
 * per-sample steps dx and dy through running totals, and ResetMouse clears those totals so that a
 * new movement starts from zero. Starting or ending a flight also switches cursor wrapping and
 * mouse capture, and ending one posts an undo point.
 */
#include "app/control/fly_controller.h"

#include "app/control/control_cursors.h"
#include "base/settings.h"
#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "platform/app_identity.h"
#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "scene/runtime/scene_runtime.h"
#include "ui/cursor_resources.h"
#include "ui/wnd.h"

namespace {

// A coordinate at or past either end of (low, high) moved back by the extent, `accum`
// taking the jump so that the accumulated position stays continuous. A window too small
// to wrap in leaves the axis alone.
void WrapAxis(std::int32_t& coordinate, std::int32_t& accum, std::int32_t low, std::int32_t high) {
  const std::int32_t extent = high - low;
  if (extent <= 0) return;
  if (coordinate >= high) {
    // With low 1, high 638 and a last position of 630, a cursor at 639 becomes 2 and accum gains
    // 637. SampleMouse then adds 2 - 630, so the total grows by 9, the distance really moved.
    coordinate -= extent;
    accum += extent;
  } else if (coordinate <= low) {
    coordinate += extent;
    accum -= extent;
  }
}

}  // namespace

IFlyController::IFlyController(VXQManager& bus) : bus_(bus) {
  // Must come before the LoadCursor calls below, which look the cursors up by name.
  AddControlCursors();
  arrowCursor = LoadCursor(nullptr, IDC_ARROW);
  crossCursor = LoadCursor(nullptr, "CUR_CROSS");
  dragCursor = LoadCursor(nullptr, "CUR_DRAG");
  leftRightCursor = LoadCursor(nullptr, "CUR_LR");
  if (bus_.addStream(name.c_str(), this, "") != 0)
    ShowMessageBox(nullptr, "Invalid VXQ!", ApplicationTitle(), MB_OK | MB_ICONERROR);
  if (mouseVisib) UpdateCursor();
  ShowPointer(mouseVisib != 0);
}

IFlyController::~IFlyController() noexcept(false) = default;

void IFlyController::ShowPointer(bool show) {
  if (show) {
    while (ShowCursor(true) < 2) {
    }
  } else {
    while (ShowCursor(false) >= 0) {
    }
  }
}

bool IFlyController::TableUsable() const {
  return table && table->entries && table->directoryEntry != kNoIndex;
}

void IFlyController::OnLButtonDown() {
  if (!mouseEnabl) return;
  // Runs while wrapCursor still has its old value, so the press that starts a flight does not move
  // the cursor.
  ResetMouse();
  if (!flying) {
    flying = 1;
    wrapCursor = 1;
    speed = 0.0f;
    if (CWnd* window = PortWindow()) SetCapture(window->GetSafeHwnd());
  } else {
    flying = 0;
    wrapCursor = 0;
    ReleaseCapture();
    PostUndoPoint();
  }
  UpdateCursor();
  pendingMouse = WM_LBUTTONDOWN;
  // Cleared on each press, so OnLButtonUp can tell a drag from a click.
  mouseMoved = 0;
}

void IFlyController::OnLButtonUp() {
  if (!flying) return;
  TraceMessage("isMouseMoved %d\n", mouseMoved);
  if (mouseMoved) {
    ReleaseCapture();
    flying = 0;
    wrapCursor = 0;
    UpdateCursor();
    ResetMouse();
    PostUndoPoint();
  } else {
    ResetMouse();
  }
  mouseMoved = 0;
  pendingMouse = WM_LBUTTONUP;
}

void IFlyController::OnRButtonDown() {
  if (flying) {
    // The press then counts as a left one: pendingMouse becomes WM_LBUTTONDOWN.
    OnLButtonDown();
  } else {
    pendingMouse = WM_RBUTTONDOWN;
  }
}

void IFlyController::OnRButtonUp() { pendingMouse = WM_RBUTTONUP; }

void IFlyController::OnMouseMove() {
  mouseMoved = 1;
  // A move never replaces a button event that still waits for the next cycle.
  if (pendingMouse == 0) pendingMouse = WM_MOUSEMOVE;
}

void IFlyController::OnMouseWheel(std::int16_t delta) {
  if (delta < 0) {
    PostThreadMessage(WM_KEYDOWN, VK_PRIOR, 0);
  } else if (delta > 0) {
    PostThreadMessage(WM_KEYDOWN, VK_NEXT, 0);
  }
}

void IFlyController::OnKeyDown(unsigned key, unsigned /*repeatCount*/, unsigned /*flags*/) {
  switch (key) {
    case VK_SPACE:
      speed = 0.0f;
      ResetMouse();
      break;
    // Key amounts add up until onCycle clears them: two presses of Right within one cycle give 20.
    // In horizontal mode only the sign of keyPitch counts, as a change of speed.
    case VK_LEFT: keyYaw -= 10.0f; break;
    case VK_RIGHT: keyYaw += 10.0f; break;
    case VK_UP: keyPitch -= 5.0f; break;
    case VK_DOWN: keyPitch += 5.0f; break;
    default: break;
  }
}

void IFlyController::SampleMouse(POINT& point) {
  IController::SampleMouse(point);
  const CWnd* window = PortWindow();
  if (wrapCursor && window) {
    const RECT client = window->GetClientRect();
    const std::int32_t l = client.left + 1, t = client.top + 1, r = client.right - 2, b = client.bottom - 2;
    // One axis at its edge is enough to enter; WrapAxis leaves the other unchanged if it is inside
    // its range.
    if (point.x >= r || point.x <= l || point.y >= b || point.y <= t) {
      WrapAxis(point.x, accumX, l, r);
      WrapAxis(point.y, accumY, t, b);
      const POINT screen = window->ClientToScreen(point);
      SetCursorPos(screen.x, screen.y);
    }
  }
  accumX += point.x - lastX;
  accumY += point.y - lastY;
  dx = accumX - prevAccumX;
  dy = accumY - prevAccumY;
  prevAccumX = accumX;
  prevAccumY = accumY;
  lastX = point.x;
  lastY = point.y;
}

int IFlyController::IsChanged() { return flying; }

void IFlyController::ResetMouse() {
  POINT point{};
  SampleMouse(point);
  lastX = point.x;
  lastY = point.y;
  // Cleared after the sample, so movement made before the reset never reaches dx and dy.
  accumX = accumY = prevAccumX = prevAccumY = dx = dy = 0;
  smoothed[0] = smoothed[1] = smoothed[2] = 0.0f;
  if (TableUsable() && table->Exists(table->nodeStateEntry)) SceneRuntime(table).BeginMotion();
}

void IFlyController::UpdateCursor() {
  HCURSOR cursor = arrowCursor;
  // Horizontal mode wins over local mode when both are on.
  if (flying) cursor = horMov ? leftRightCursor : localMode ? dragCursor : crossCursor;
  SetCursor(cursor);
  TraceMessage("SetCursor %d\n", flying);
}

void IFlyController::PostUndoPoint() {
  bus_.writePath(":TRACK.UNDO.SAVE");
  bus_.putInt(0);
}
