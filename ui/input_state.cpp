/*
 * Keeps the input state the toolkit does not hold in this form: keys, mouse capture and the
 * cursor. One shared InputState backs all the functions. Keys are held twice, once as last
 * reported through SetAsyncKeyState and once as of the messages passed to NoteInputTaken, so a
 * handler sees the modifiers that belonged to its message. Cursor changes go to the window of the
 * innermost CursorRequest, or else to the one under the pointer.
 */
#include "ui/input_state.h"

#include <array>
#include <utility>
#include <unordered_set>

#include <wx/app.h>
#include <wx/cursor.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "ui/display.h"
#include "ui/wnd.h"

namespace {

struct InputState {
  std::array<bool, 256> keys{};
  std::array<bool, 256> keysAsRead{};
  HWND capture = nullptr;
  int cursorCount = 0;
  HCURSOR cursor = nullptr;
  CursorRequest* cursorRequest = nullptr;
  // Windows showing a cursor SetCursor gave them.
  std::unordered_set<const wxWindow*> cursorShown;
};

// Built on first use, so it is ready even for calls made during static initialisation.
InputState& State() {
  static InputState state;
  return state;
}

void ApplyCursorVisibility() {
  if (!GuiStarted()) return;
  // Hiding is counted: two hides give -2, and the cursor returns only after two shows bring the
  // count back to 0.
  const bool visible = State().cursorCount >= 0;
  for (wxWindow* top : wxTopLevelWindows) {
    top->SetCursor(visible ? wxNullCursor : wxCursor(wxCURSOR_BLANK));
  }
}

}  // namespace

std::int16_t GetAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  // Only the top bit is used, which makes the result negative for a key that is down.
  return State().keys[virtualKey] ? static_cast<std::int16_t>(0x8000) : 0;
}

void SetAsyncKeyState(int virtualKey, bool down) {
  if (virtualKey >= 0 && virtualKey <= 255) State().keys[virtualKey] = down;
}

std::int16_t GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  return State().keysAsRead[virtualKey] ? static_cast<std::int16_t>(0x8000) : 0;
}

void NoteInputTaken(const MSG& msg) {
  auto& keys = State().keysAsRead;
  const auto key = [&](std::size_t vk, bool down) {
    if (vk < keys.size()) keys[vk] = down;
  };
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      key(msg.wParam, true);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      key(msg.wParam, false);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE:
      // Mouse messages carry the buttons, Shift and Control in wParam, so these are set again from
      // each one, even if a key message was missed. Alt is not among the flags and keeps its
      // state.
      key(VK_LBUTTON, (msg.wParam & MK_LBUTTON) != 0);
      key(VK_RBUTTON, (msg.wParam & MK_RBUTTON) != 0);
      key(VK_MBUTTON, (msg.wParam & MK_MBUTTON) != 0);
      key(VK_SHIFT, (msg.wParam & MK_SHIFT) != 0);
      key(VK_CONTROL, (msg.wParam & MK_CONTROL) != 0);
      break;
    default:
      break;
  }
}

HWND SetCapture(HWND hwnd) {
  InputState& state = State();
  const HWND previous = state.capture;
  if (previous == hwnd) return previous;
  // Runs before the new handle is stored, so the old window gets WM_CAPTURECHANGED. A null or
  // unknown handle therefore just ends the capture.
  ReleaseCapture();
  CWnd* window = CWnd::FromHandle(hwnd);
  if (!window) return previous;
  state.capture = hwnd;
  wxWindow* host = window->GetHostWx();
  if (host && !host->HasCapture()) host->CaptureMouse();
  return previous;
}

bool ReleaseCapture() {
  InputState& state = State();
  const HWND previous = state.capture;
  // Cleared before the message goes out, so a handler that asks for the capture finds none.
  state.capture = nullptr;
  CWnd* window = CWnd::FromHandle(previous);
  wxWindow* host = window ? window->GetHostWx() : nullptr;
  if (host && host->HasCapture()) host->ReleaseMouse();
  if (window) window->SendMessage(WM_CAPTURECHANGED, 0, 0);
  return true;
}

HWND GetCapture() {
  const HWND capture = State().capture;
  // The stored handle can outlive its window; such a handle is reported as no capture.
  return CWnd::FromHandle(capture) ? capture : nullptr;
}

bool GetCursorPos(POINT& point) {
  if (!GuiStarted()) {
    point = POINT{0, 0};
    return false;
  }
  const wxPoint at = wxGetMousePosition();
  point = POINT{at.x, at.y};
  return true;
}

bool SetCursorPos(int x, int y) {
  if (!GuiStarted() || wxTopLevelWindows.empty()) return false;
  wxWindow* top = wxTopLevelWindows.GetFirst()->GetData();
  // WarpPointer expects client coordinates, so the screen point is converted for the window that
  // does the moving.
  const wxPoint client = top->ScreenToClient(wxPoint(x, y));
  top->WarpPointer(client.x, client.y);
  return true;
}

int ShowCursor(bool show) {
  InputState& state = State();
  state.cursorCount += show ? 1 : -1;
  ApplyCursorVisibility();
  return state.cursorCount;
}

void BeginWaitCursor() {
  if (GuiStarted()) wxBeginBusyCursor();
}

void EndWaitCursor() {
  // The toolkit wants begin and end calls balanced; an end without a begin is ignored here.
  if (GuiStarted() && wxIsBusy()) wxEndBusyCursor();
}

HCURSOR LoadCursor(std::nullptr_t, unsigned id) {
  if (!GuiStarted()) return nullptr;
  // Made once and kept for the life of the process, as the toolkit's stock cursors are.
  static const wxCursor* const arrow = new wxCursor(wxCURSOR_ARROW);
  static const wxCursor* const hand = new wxCursor(wxCURSOR_HAND);
  return id == IDC_ARROW ? arrow : id == IDC_HAND ? hand : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  InputState& state = State();
  const HCURSOR previous = std::exchange(state.cursor, cursor);
  if (!GuiStarted()) return previous;
  wxPoint at;
  wxWindow* window = state.cursorRequest ? state.cursorRequest->window_ : wxFindWindowAtPointer(at);
  // Tells the request's destructor that the cursor was chosen and must stay.
  if (state.cursorRequest) state.cursorRequest->set_ = true;
  if (window) {
    // A null cursor hides the pointer over the window, where wxNullCursor would bring back the
    // default.
    window->SetCursor(cursor ? *cursor : wxCursor(wxCURSOR_BLANK));
    state.cursorShown.insert(window);
  }
  return previous;
}

HCURSOR GetCursor() { return State().cursor; }

// Requests nest: each remembers the one before it and restores it when destroyed, so they must end
// in reverse order.
CursorRequest::CursorRequest(wxWindow* window) : window_(window), outer_(State().cursorRequest) {
  State().cursorRequest = this;
}

CursorRequest::~CursorRequest() {
  InputState& state = State();
  state.cursorRequest = outer_;
  // If nobody set a cursor during the request, one left from an earlier SetCursor is taken off.
  // Erasing the entry limits this to windows that were given one.
  if (!set_ && state.cursorShown.erase(window_) > 0) window_->SetCursor(wxNullCursor);
}
