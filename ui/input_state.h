// Input state that windows and the renderer ask for: keys and buttons held (recorded as
// input messages are posted), the mouse capture, the cursor position and its visibility
// counter, the wait cursor.
#pragma once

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
