/*
 * Draws a scene in a port and hands the port's mouse and key input to a controller. Init needs the
 * window and the index, sets up the viewports first, then the scene, and attaches the controller
 * last. A controller that has changed is what makes IsChanged ask for a frame, and Render lets it
 * update before the scene is drawn. The scene and the controller belong to the bus, so Fini has
 * them deleted there.
 */
#include "app/ports/port_3d.h"

#include <algorithm>
#include <vector>

#include "app/control/fly_controller.h"
#include "app/view_app.h"
#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "platform/window_messages.h"
#include "scene/bridge/scene_bridge.h"
#include "scene/table/view_layouts.h"
#include "ui/key_mapping.h"

namespace {

// DDERR_SURFACELOST: the render surface was lost and must be restored.
constexpr std::int32_t kSurfaceLost = static_cast<std::int32_t>(0x887601C2u);

// "<line>" followed by "\n" and `detail` when that is not empty.
std::string WithDetail(const char* line, const std::string& detail) {
  return detail.empty() ? std::string(line) : std::string(line) + "\n" + detail;
}

}  // namespace

C3DPort::C3DPort() {
  AddMessage(WM_LBUTTONUP, [this](WPARAM, LPARAM) { return OnLButtonUp(), LRESULT{0}; });
  AddMessage(WM_LBUTTONDOWN, [this](WPARAM, LPARAM) { return OnLButtonDown(), LRESULT{0}; });
  AddMessage(WM_RBUTTONUP, [this](WPARAM, LPARAM) { return OnRButtonUp(), LRESULT{0}; });
  AddMessage(WM_RBUTTONDOWN, [this](WPARAM, LPARAM) { return OnRButtonDown(), LRESULT{0}; });
  AddMessage(WM_MOUSEMOVE, [this](WPARAM, LPARAM) { return OnMouseMove(), LRESULT{0}; });
  AddMessage(WM_MOUSEWHEEL, [this](WPARAM wParam, LPARAM lParam) {
    OnMouseWheel(static_cast<std::int16_t>(HIWORD(wParam)));
    // The wheel message also goes on to default handling, which passes it to the parent window.
    return DefWindowProc(WM_MOUSEWHEEL, wParam, lParam);
  });
  AddMessage(WM_KEYDOWN, [this](WPARAM wParam, LPARAM lParam) {
    OnKeyDown(static_cast<unsigned>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
              HIWORD(static_cast<std::uintptr_t>(lParam)));
    return LRESULT{0};
  });
  AddMessage(WM_LBUTTONDBLCLK, [this](WPARAM, LPARAM) { return OnLButtonDblClk(), LRESULT{0}; });
}

// The base destructor just destroys the window, so the renderer set-up and the streams have to be
// ended here, while the window still exists.
C3DPort::~C3DPort() { C3DPort::Fini(); }

int C3DPort::Fini() {
  // The base test is used because a port with a scene that is not ready can still have viewports
  // to end. Clearing `render` keeps a second call from ending them twice.
  if (CPort::IsReady() && render) {
    if (scene) scene->Fini();
    render->FiniViewports(index);
    render = nullptr;
  }
  // Both are streams of the bus, which deletes them as they leave it.
  if (g_manager) {
    if (scene) g_manager->deleteStream(scene);
    if (controller) g_manager->deleteStream(controller);
  }
  scene = nullptr;
  controller = nullptr;
  return CPort::Fini();
}

CResult C3DPort::Init(CDskTbl* table) {
  if (index < 0 || !GetSafeHwnd()) return CauseFailure(kRenderNotInitialized);
  if (!render) return Outcome(0);
  render->InitGroup(index, table);

  // One viewport per view layout, layout 0 covering the whole port; the renderer keeps
  // at most kMaxViewportsPerGroup per group, so later layouts get none.
  EnsureDefaultViewItem(g_viewItems);
  // A null table falls back to the one the scene already holds, so camera names can still be
  // resolved.
  const CDskTbl* cameras = table ? table : (scene ? scene->table : nullptr);
  const CFRect port{left, top, right, bottom};
  std::vector<CFRect> rects;
  for (CViewItem& item : g_viewItems) {
    if (rects.size() == kMaxViewportsPerGroup) break;
    // Just layouts with a camera name and no index yet are looked up; an index that is already set
    // stays.
    if (item.cameraIndex < 0 && item.camera[0] != '\0' && cameras) ResolveViewCamera(item, *cameras);
    const CFRect rect = ViewItemRect(item, port);
    TraceMessage("C3DPort::Init rect %0.3f,%0.3f,%0.3f,%0.3f\n", rect.left, rect.top, rect.right, rect.bottom);
    rects.push_back(rect);
  }
  if (render->InitViewports(index, rects.data(), static_cast<std::uint16_t>(rects.size())) < 0)
    return RendererFailure("Can't init Viewports\n");

  if (scene) {
    const CResult result = scene->Init(index, render, render2, table);
    if (result.code != 0) return Outcome(result.code, WithDetail("InitScene failed", result.text));
    // The scene may not draw into more viewports than were made above, so its count is cut to the
    // number of rectangles.
    scene->viewportCount = std::min<std::uint32_t>(scene->viewportCount, static_cast<std::uint32_t>(rects.size()));
  } else {
    TraceMessage("Port '%s': No Scene Attached!\n", name.c_str());
  }
  if (controller) controller->Attach(this, table ? table : scene ? scene->table : nullptr);
  return Outcome(0);
}

CResult C3DPort::Render() {
  if (!IsReady() || !render) return Outcome(0);
  // Updating first lets the movement show in this frame instead of the next.
  if (controller && controller->IsChanged()) controller->Update();
  CResult result = scene->Render(nullptr, nullptr);
  // A lost surface is restored and the scene drawn once more. There is no further retry: a second
  // failure is reported like any other.
  if (result.code == kSurfaceLost) {
    const long restored = render->Restore();
    if (restored != 0) {
      const CResult cause(static_cast<std::int32_t>(restored));
      return Outcome(cause.code, WithDetail("Render Scene failed", cause.text));
    }
    result = scene->Render(nullptr, nullptr);
  }
  if (result.code != 0) return Outcome(result.code, WithDetail("Render Scene failed", result.text));
  return Outcome(0);
}

// Render uses `scene` without a null test of its own and relies on this check.
int C3DPort::IsReady() { return CPort::IsReady() && scene && scene->IsReady() ? 1 : 0; }

int C3DPort::IsChanged() { return controller && controller->IsChanged() ? 1 : 0; }

void C3DPort::OnLButtonUp() {
  if (controller) controller->OnLButtonUp();
}

void C3DPort::OnLButtonDown() {
  if (controller) controller->OnLButtonDown();
  // Taking the focus on a click is what directs the following key messages to this port.
  SetFocus();
}

void C3DPort::OnRButtonUp() {
  if (controller) controller->OnRButtonUp();
}

void C3DPort::OnRButtonDown() {
  if (controller) controller->OnRButtonDown();
}

void C3DPort::OnMouseMove() {
  if (controller) controller->OnMouseMove();
}

void C3DPort::OnMouseWheel(std::int16_t delta) {
  if (controller) controller->OnMouseWheel(delta);
}

void C3DPort::OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags) {
  if (controller) controller->OnKeyDown(key, repeatCount, flags);
}

// The counter starts at 100 and rises with each double click, so the first port gets 100 and the
// next 101, which puts it above those raised earlier.
void C3DPort::OnLButtonDblClk() { SetOrder(g_nextOrderKey++); }
