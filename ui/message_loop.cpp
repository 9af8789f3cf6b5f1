/*
 * Feeds the UI thread's message queue with toolkit input and timer messages, and reads it for the
 * main loop and for modal loops. The timers live in one list: PostDueTimer marks a timer as
 * waiting when it queues its WM_TIMER, and NoteTimerTaken clears the mark when that message is
 * taken out. Code that removes messages must therefore call NoteTimerTaken, or the timer stays
 * silent from then on.
 */
#include "ui/message_loop.h"

#include <algorithm>
#include <vector>

#include "platform/clock.h"
#include "ui/display.h"
#include "ui/input_state.h"
#include "ui/wnd.h"

namespace {

struct Timer {
  HWND hwnd;
  std::uintptr_t id;
  std::uint32_t interval;
  std::uint32_t due;
  bool waiting;  // a WM_TIMER of this timer is in the queue
};

std::vector<Timer>& Timers() {
  static std::vector<Timer> timers;
  return timers;
}

// The signed difference survives the wrap of the 32-bit clock: now = 5 and due = 0xFFFFFFFB differ
// by 10, so the timer is due. This holds for distances below 2^31 ms.
bool Due(const Timer& timer, std::uint32_t now) {
  return static_cast<std::int32_t>(now - timer.due) >= 0;
}

// Posts one WM_TIMER for the first due timer; true when one was posted.
bool PostDueTimer() {
  const std::uint32_t now = TimeMs();
  for (Timer& timer : Timers()) {
    if (timer.waiting || !Due(timer, now)) continue;
    timer.waiting = true;
    // Counted from now, so missed periods are not made up: a 10 ms timer due at 100 but seen at
    // 135 is next due at 145.
    timer.due = now + timer.interval;
    MSG msg{};
    msg.hwnd = timer.hwnd;
    msg.message = WM_TIMER;
    msg.wParam = timer.id;
    msg.time = now;
    PostQueuedMessage(msg);
    return true;
  }
  return false;
}

void NoteTimerTaken(const MSG& msg) {
  if (msg.message != WM_TIMER) return;
  for (Timer& timer : Timers()) {
    if (timer.hwnd == msg.hwnd && timer.id == msg.wParam) timer.waiting = false;
  }
}

// Milliseconds until the next timer is due, or -1 without timers.
int MsUntilNextTimer() {
  const std::uint32_t now = TimeMs();
  int wait = -1;
  for (const Timer& timer : Timers()) {
    // A waiting timer cannot post again until its message is taken, so it must not shorten the
    // wait; if all are waiting, the result is -1 too.
    if (timer.waiting) continue;
    // An overdue timer counts as 0, which keeps -1 free to mean that none was found.
    const int left = std::max(0, static_cast<int>(static_cast<std::int32_t>(timer.due - now)));
    wait = wait < 0 ? left : std::min(wait, left);
  }
  return wait;
}

}  // namespace

bool PeekUiMessage(MSG& msg, unsigned removeFlags) {
  if (GuiStarted()) DispatchGuiEvents();
  // Timers only when nothing else waits, as their WM_TIMER has the lowest priority.
  if (!PeekMessage(msg, removeFlags) && (!PostDueTimer() || !PeekMessage(msg, removeFlags))) {
    return false;
  }
  // A message only peeked at stays queued, so its timer must remain marked and the key state must
  // not move yet.
  if (removeFlags & PM_REMOVE) {
    NoteTimerTaken(msg);
    NoteMessageTaken(msg);
  }
  return true;
}

bool GetUiMessage(MSG& msg) {
  for (;;) {
    if (PeekUiMessage(msg, PM_REMOVE)) return msg.message != WM_QUIT;
    const int untilTimer = MsUntilNextTimer();
    if (GuiStarted()) {
      // The toolkit's wait ends on input; posts from other threads wait at most 10 ms.
      DispatchGuiEvents(untilTimer < 0 ? 10 : std::clamp(untilTimer, 1, 10));
    } else if (untilTimer < 0) {
      // Blocking is possible here because no timer has to be posted in the meantime.
      const bool more = GetMessage(msg);
      NoteTimerTaken(msg);
      return more;
    } else {
      // Short naps let posts from other threads be seen within about 10 ms; the minimum of 1
      // avoids spinning.
      SleepMs(static_cast<std::uint32_t>(std::clamp(untilTimer, 1, 10)));
    }
  }
}

void DispatchWindowMessages() {
  // Ends because each post marks its timer as waiting, so a timer adds at most one message here.
  while (PostDueTimer()) {
  }
  MSG msg{};
  while (TakeWindowMessage(msg)) {
    // Both notes come before the dispatch, so the handler sees the key state of its own message
    // and its timer is already free to post again.
    NoteTimerTaken(msg);
    NoteMessageTaken(msg);
    DispatchMessage(msg);
  }
}

bool TranslateMessage(const MSG& msg) {
  return msg.message >= WM_KEYDOWN && msg.message <= WM_SYSDEADCHAR;
}

LRESULT DispatchMessage(const MSG& msg) {
  CWnd* window = CWnd::FromHandle(msg.hwnd);
  return window ? window->WindowProc(msg.message, msg.wParam, msg.lParam) : 0;
}

std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, std::uint32_t elapseMs) {
  if (!hwnd && id == 0) return 0;
  // With an interval of 0 the timer would be due again at the very moment it posts.
  const std::uint32_t interval = std::max<std::uint32_t>(elapseMs, 1);
  for (Timer& timer : Timers()) {
    if (timer.hwnd == hwnd && timer.id == id) {
      // The waiting mark is kept, so a WM_TIMER already queued still holds back the next one.
      timer.interval = interval;
      timer.due = TimeMs() + interval;
      return id;
    }
  }
  Timers().push_back({hwnd, id, interval, TimeMs() + interval, false});
  return id;
}

bool KillTimer(HWND hwnd, std::uintptr_t id) {
  auto& timers = Timers();
  const auto end = std::remove_if(timers.begin(), timers.end(),
                                  [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  // Compared before the erase, which invalidates the iterator.
  const bool found = end != timers.end();
  timers.erase(end, timers.end());
  return found;
}

// A null handle would match the timers set without a window.
void KillWindowTimers(HWND hwnd) {
  auto& timers = Timers();
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [&](const Timer& t) { return t.hwnd == hwnd; }),
               timers.end());
}
