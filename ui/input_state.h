// Input state that windows and the renderer ask for: keys and buttons held (recorded as
// input messages are posted), the mouse capture, the cursor position and its visibility
// counter, the wait cursor, and the cursor's shape.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win_types.h"

// 0x8000 while the key or button is down, else 0.
std::int16_t GetAsyncKeyState(int virtualKey);
// Records a key or button change (the window code calls it as input arrives; tests too).
void SetAsyncKeyState(int virtualKey, bool down);

// 0x8000 while the key or button was down as of the input message read last from the
// queue (the state accelerators and key handlers see), else 0.
std::int16_t GetKeyState(int virtualKey);
// Records the keys and buttons of a key or mouse message taken out of the queue.
void NoteInputTaken(const MSG& msg);
// The loop calls this for every message it takes out of the queue; only key and mouse
// messages change the state, and the others stop here at the cost of a compare.
inline void NoteMessageTaken(const MSG& msg) {
  if ((msg.message >= WM_KEYDOWN && msg.message <= WM_SYSKEYUP) ||
      (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MBUTTONDBLCLK)) {
    NoteInputTaken(msg);
  }
}

// The window that receives all mouse input, null when none.
HWND SetCapture(HWND hwnd);  // returns the previous capture
bool ReleaseCapture();
HWND GetCapture();

// Cursor position in screen coordinates.
bool GetCursorPos(POINT& point);
bool SetCursorPos(int x, int y);
// The display counter: +1 to show, -1 to hide; the cursor shows while it is 0 or more.
// Returns the new count.
int ShowCursor(bool show);

// The cursor's shape. The pointer moving over a window taken over with SubclassDlgItem
// sends it WM_SETCURSOR (wParam: the window, lParam: HTCLIENT | WM_MOUSEMOVE << 16); a
// handler that calls SetCursor shows that cursor over the window, one that ends in
// DefWindowProc leaves the window its own cursor.
class wxCursor;
class wxWindow;
using HCURSOR = const wxCursor*;
constexpr unsigned IDC_ARROW = 32512;
constexpr unsigned IDC_HAND = 32649;
constexpr unsigned HTCLIENT = 1;
// A system cursor (the arrow, the hand); null for another id or before the toolkit runs.
HCURSOR LoadCursor(std::nullptr_t instance, unsigned id);
// Shows `cursor` (null: none) over the window whose WM_SETCURSOR is running, else over
// the window under the pointer; answers the cursor set before.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// The scope of a WM_SETCURSOR sent to `window`: SetCursor inside it shows the cursor over
// `window`; when none was set, a cursor SetCursor gave the window before is taken back.
// Internal to the layer.
class CursorRequest {
 public:
  explicit CursorRequest(wxWindow* window);
  ~CursorRequest();
  CursorRequest(const CursorRequest&) = delete;
  CursorRequest& operator=(const CursorRequest&) = delete;

 private:
  friend HCURSOR SetCursor(HCURSOR cursor);
  wxWindow* window_;
  CursorRequest* outer_;
  bool set_ = false;
};

// The hourglass while long work runs; calls nest.
void BeginWaitCursor();
void EndWaitCursor();

// The hourglass for the length of a scope.
class CWaitCursor {
 public:
  CWaitCursor() { BeginWaitCursor(); }
  ~CWaitCursor() { EndWaitCursor(); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
};
