// The CONTROL vocabulary: movement fed in, button presses, navigation targets, the
// cursor and the modifier keys.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "app/control/fly_controller.h"
#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "ui/cursor_resources.h"
#include "ui/wnd.h"
#include "vxq/bus_status.h"
#include "vxq/fixed_text.h"
#include "vxq/scene_records.h"

int IFlyController::onMessage() {
  const MessagePath* path = manager ? manager->path : nullptr;
  // A message for another stream is not an error, so it returns 0; an unknown word after the right
  // name gives BUS_E_PATH.
  if (!path || path->view(0, MessagePath::kAbsolute) != name) return 0;
  const std::string e1(path->view(1, MessagePath::kAbsolute));
  const std::string e2(path->view(2, MessagePath::kAbsolute));

  if (e1 == "DMOV") {
    // Each vector counts only when all its 12 bytes are there and every component is a
    // finite number: one NaN would stay in the movement filter for good.
    const auto finite = [](const vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    vector3 move{}, turn{};
    // The payload is read in order, movement first and turn second. Several DMOV messages within
    // one cycle add up, because onCycle is what clears both sums.
    if (manager->read(&move, sizeof move) == 0) {
      if (finite(move)) moveInput = moveInput + move;
      else TraceMessage("IFlyController: DMOV movement not finite, ignored\n");
    }
    if (manager->read(&turn, sizeof turn) == 0) {
      if (finite(turn)) turnInput = turnInput + turn;
      else TraceMessage("IFlyController: DMOV turn not finite, ignored\n");
    }
    return 0;
  }
  if (e1 == "DOWN" || e1 == "UP") {
    const std::int32_t flags = manager->getInt();
    const bool down = e1 == "DOWN";
    // Bit 1 is the left button and bit 2 the right. They run the same handlers as window events,
    // so a DOWN with bit 1 starts or ends a flight.
    if (flags & 1) down ? OnLButtonDown() : OnLButtonUp();
    if (flags & 2) down ? OnRButtonDown() : OnRButtonUp();
    return 0;
  }
  if (e1 == "TARGET") {
    Target(e2);
    return 0;
  }
  if (e1 == "CURSOR") {
    Cursor(e2);
    return 0;
  }
  if (e1 == "MODIFY") {
    const std::int32_t value = manager->getInt();
    if (e2.empty()) {
      // Without a second word the value itself becomes the waiting mouse message. ReportMouse
      // posts nothing for a value it does not know, and the cycle then clears it.
      pendingMouse = value;
    } else if (e2 == "SHIFT") {
      // Zero makes onCycle ignore the key even while it is held; the same holds for the two below.
      shiftOn = value;
    } else if (e2 == "CTRL") {
      ctrlOn = value;
    } else if (e2 == "ALT") {
      altOn = value;
    } else {
      return BUS_E_PATH;
    }
    return 0;
  }
  return BUS_E_PATH;
}

void IFlyController::Target(const std::string& kind) {
  if (!TableUsable()) return;
  const std::string text = manager->getString();
  const std::span<const node> nodes = table->Records<node>(table->nodeEntry);
  std::int32_t found = kNoTarget;
  // Indices from kNoIndex on cannot become the current node.
  const std::size_t named = std::min<std::size_t>(nodes.size(), kNoIndex);
  for (std::size_t i = 0; i < named; ++i) {
    // The first match wins when several nodes share a name.
    if (FixedText(nodes[i].name) == text) {
      found = static_cast<std::int32_t>(i);
      break;
    }
  }
  if (found == kNoTarget) {
    TraceMessage("IFlyController: can't find NODE '%s'\n", text.c_str());
    return;
  }
  TraceMessage("IFlyController: TARGET.%s=%s\n", kind.c_str(), text.c_str());
  if (kind == "MOUSE") {
    // Stored rather than applied: Fly takes one waiting target per flying cycle, so it stays
    // pending while no flight runs. A later message of the same kind replaces it.
    mouseTarget = found;
  } else if (kind == "JOYSTICK") {
    joystickTarget = found;
  } else if (kind == "KEYBOARD") {
    keyboardTarget = found;
  } else {
    // Any other kind takes effect at once, flying or not. The cast keeps the value because the
    // search stopped below kNoIndex.
    table->view.currentNode = static_cast<std::uint16_t>(found);
  }
}

void IFlyController::Cursor(const std::string& which) {
  CWnd* window = PortWindow();
  if (which == "POS") {
    // Braces guarantee left-to-right evaluation, so x is read before y; parentheses of a function
    // call would not.
    POINT point{manager->getInt(), manager->getInt()};
    if (!window) return;
    point = window->ClientToScreen(point);
    SetCursorPos(point.x, point.y);
    return;
  }
  const std::string cursorName = manager->getString();
  if (window) SetCapture(window->GetSafeHwnd());
  // The hand is a system cursor; any other text is looked up as a cursor name. The choice lasts
  // only until something sets the cursor again, such as UpdateCursor.
  SetCursor(cursorName == "HAND" ? LoadCursor(nullptr, IDC_HAND) : LoadCursor(nullptr, cursorName.c_str()));
}
