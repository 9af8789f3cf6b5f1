// The view's keys: trace mode, the current camera's field of view, speed, the overlay's
// status mode and the debug keys.
#include <algorithm>

#include "app/document/view_doc.h"
#include "app/main_window/main_wnd.h"
#include "app/view/view_wnd.h"
#include "app/view_app.h"
#include "base/settings.h"
#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "platform/app_identity.h"
#include "platform/message_box.h"
#include "platform/virtual_keys.h"
#include "platform/window_messages.h"
#include "ui/input_state.h"
#include "vxq/scene_records.h"

namespace {

constexpr unsigned kStartForwardCommand = 205;
constexpr float kWidestFieldOfView = 179.0f;
constexpr float kNarrowestFieldOfView = 1.0f;
constexpr float kHomeFieldOfView = 48.0f;

// Null without a document, so callers must test the answer.
CDskTbl* CurrentTable() { return g_doc ? g_doc->GetCurrentDesk() : nullptr; }

// The current table's current camera record, or null when there is none.
camera* CurrentCamera() {
  CDskTbl* table = CurrentTable();
  if (!table) return nullptr;
  const auto cameras = table->Records<camera>(table->cameraEntry);
  // The index comes from the table and is checked against the record count: with three cameras 0
  // to 2 are valid, and 3 gives null. The pointer leads to the record itself, so the keys below
  // edit the camera in place.
  const std::uint16_t current = table->view.currentCamera;
  return current < cameras.size() ? &cameras[current] : nullptr;
}

void AskForTraceMode(std::uint32_t key) {
  // The digit key's code becomes the mode: '2' - '0' is 2, and 0 switches tracing off.
  const std::int32_t mode = static_cast<std::int32_t>(key - '0');
  const char* text = mode == 0 ? "Switch Off Trace Mode ...\n" : "Switch On Trace Mode ...\n";
  if (ShowMessageBox(nullptr, text, ApplicationTitle(), MB_OKCANCEL) != IDOK || !g_manager) return;
  // The path has to be written before the value, which goes to the path named last.
  g_manager->writePath(":MAIN.TRACE");
  g_manager->putInt(static_cast<std::uint32_t>(mode));
}

}  // namespace

int CViewWnd::OnKeyDown(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || !keyEnabl) return 0;
  const bool ctrl = GetAsyncKeyState(VK_CONTROL) != 0;
  const bool shift = GetAsyncKeyState(VK_SHIFT) != 0;
  const auto key = static_cast<std::uint32_t>(msg.wParam);
  if (key != VK_CONTROL) TraceMessage("CViewWnd::WM_KEYDOWN %d\n", static_cast<int>(key));
  // The digits have no case in the switch, so the key is still answered with 0 after the box has
  // closed.
  if (ctrl && shift && key >= '0' && key <= '2') AskForTraceMode(key);

  switch (key) {
    case VK_RETURN:
      if (g_mainWnd) g_mainWnd->PostMessage(WM_COMMAND, kStartForwardCommand, 0);
      return 1;
    case VK_PRIOR:
      // Steps by one and stops at the limit: 178.5 becomes 179, and further presses change
      // nothing. The key counts as taken even without a camera.
      if (camera* cam = CurrentCamera()) cam->fov = std::min(cam->fov + 1.0f, kWidestFieldOfView);
      return 1;
    case VK_NEXT:
      if (camera* cam = CurrentCamera()) cam->fov = std::max(cam->fov - 1.0f, kNarrowestFieldOfView);
      return 1;
    case VK_HOME:
      if (camera* cam = CurrentCamera()) {
        cam->fov = kHomeFieldOfView;
        // Recorded only when a camera was really changed, and after the new value is in place. The
        // stepping keys above record no undo step.
        SaveUndo();
      }
      return 1;
    case VK_ADD:
      // Doubling here and halving below cancel out: 1 becomes 2 and then 1 again. Without Ctrl the
      // key is swallowed with no effect.
      if (ctrl) veloStep *= 2.0f;
      return 1;
    case VK_SUBTRACT:
      if (ctrl) veloStep /= 2.0f;
      return 1;
    // Adding 4 modulo 3 steps forward (0, 1, 2, 0) and adding 2 steps back (0, 2, 1, 0). Adding
    // instead of subtracting keeps the remainder from going negative. Ctrl wins when both keys are
    // held.
    case VK_OEM_3:
      // The overlay itself is switched by the main window's accelerator for this key
      // (command 4019); the view only steps the status mode.
      if (ctrl)
        overlayMode = (overlayMode + 4) % 3;
      else if (shift)
        overlayMode = (overlayMode + 2) % 3;
      return 1;
    case 'R':
      // Answering 0 leaves the key to others unless debug keys are on and Ctrl is up.
      if (!keyDebug || ctrl) return 0;
      // The undo step must be posted before the reset, so that it precedes the change it is meant
      // to take back.
      SaveUndo();
      if (g_manager) {
        g_manager->writePath(":DATA.RESET");
        g_manager->putInt(0);
      }
      return 1;
    case 'T':
      if (!keyDebug || ctrl) return 0;
      if (CDskTbl* table = CurrentTable()) table->env.rateCheck = table->env.rateCheck ? 0 : 1;
      return 1;
    default:
      return 0;
  }
}
