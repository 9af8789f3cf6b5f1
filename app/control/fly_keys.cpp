// The controller's keys offered by the bus: navigation mode, horizontal and local mode,
// cursor visibility, mouse sensitivity and inertia.
#include "app/control/fly_controller.h"

#include <algorithm>

#include "base/settings.h"

namespace {

// A sensitivity or inertia factor times 2 or 0.5. Halving to exactly 0 gives the
// smallest factor; doubling stops at the largest, so that the flight's products (mouse
// movement times sensitivity, smoothed input times inertia) stay finite. A factor the
// settings file made larger is left as it is.
float Scaled(float factor, float by) {
  float result = factor * by;
  if (result == 0.0f) result = IFlyController::kSmallestFactor;
  if (by > 1.0f && result > IFlyController::kLargestFactor) result = std::max(factor, IFlyController::kLargestFactor);
  return result;
}

}  // namespace

int IFlyController::systemMessage(MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN || GetKeyState(VK_CONTROL) != 0) return 0;
  switch (msg->wParam) {
    case VK_TAB:
      mode = mode >= 2 ? 0 : mode + 1;
      return 1;
    case 'H':
      horMov = horMov ? 0 : 1;
      UpdateCursor();
      return 1;
    case 'L':
      localMode = localMode ? 0 : 1;
      UpdateCursor();
      return 1;
    case 'M':
      mouseVisib = mouseVisib ? 0 : 1;
      if (mouseVisib) UpdateCursor();
      ShowPointer(mouseVisib != 0);
      return 1;
    case VK_NUMPAD8: mouseSens = Scaled(mouseSens, 2.0f); return 1;
    case VK_NUMPAD2: mouseSens = Scaled(mouseSens, 0.5f); return 1;
    case VK_NUMPAD6: inertia = Scaled(inertia, 2.0f); return 1;
    case VK_NUMPAD4: inertia = Scaled(inertia, 0.5f); return 1;
    default: return 0;
  }
}
