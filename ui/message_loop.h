// The window half of the UI-thread message loop. The reads run the toolkit's waiting
// events first (input becomes queued window messages) and post WM_TIMER for due timers
// when nothing else waits; then they read the one queue of the platform runtime. Without
// a display only the thread posts and the timers feed the queue.
#pragma once

#include <cstdint>

#include "platform/message_queue.h"
#include "platform/win_types.h"

// Peek (PM_NOREMOVE) or take (PM_REMOVE) the next message; false when none waits.
bool PeekUiMessage(MSG& msg, unsigned removeFlags);
// Takes the next message, waiting for one; false for WM_QUIT.
bool GetUiMessage(MSG& msg);
// Characters are posted by the toolkit's own translation; kept for the loop's shape.
bool TranslateMessage(const MSG& msg);
// Hands a message to its window's WindowProc; thread messages (no window) are dropped
// here, as the loop's caller sees them before dispatch.
LRESULT DispatchMessage(const MSG& msg);

// What a modal loop does between the toolkit's events: posts the due timers and
// dispatches every queued message that has a window. Messages to the thread stay in
// the queue for the main loop.
void DispatchWindowMessages();

// Timers: WM_TIMER (wParam = id) posted to `hwnd` every `elapseMs` while the queue is
// otherwise empty, never more than one waiting per timer. A second SetTimer with the
// same window and id restarts it. Returns the id (0 for a zero id without a window).
std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, std::uint32_t elapseMs);
bool KillTimer(HWND hwnd, std::uintptr_t id);
// Drops the timers of a window being destroyed.
void KillWindowTimers(HWND hwnd);
