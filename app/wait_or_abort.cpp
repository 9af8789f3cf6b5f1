/*
 * Polls the supplied message pump every 100 ms until a deadline, and gives up early on a click, a
 * key press or the end of the message loop.
 */
#include "app/wait_or_abort.h"

#include <cstdint>

#include "platform/clock.h"
#include "platform/message_queue.h"

namespace {

constexpr std::uint32_t kWaitStepMs = 100;

}  // namespace

int WaitOrAbortWith(int seconds, const MessagePump& pump) {
  const std::uint32_t deadline = TimeMs() + static_cast<std::uint32_t>(seconds) * 1000u;
  for (;;) {
    MSG taken{};
    while (pump.waiting()) {
      if (!pump.pump(taken)) {
        // The wait ends, and so must the loop that follows it.
        PostQuitMessage(static_cast<int>(taken.wParam));
        return 0;
      }
      if (taken.message == WM_LBUTTONDOWN || taken.message == WM_RBUTTONDOWN || taken.message == WM_KEYDOWN) {
        return 0;
      }
    }
    if (pump.idle) pump.idle();
    SleepMs(kWaitStepMs);
    // The signed difference keeps the comparison right when the millisecond counter wraps past
    // zero during the wait.
    if (static_cast<std::int32_t>(TimeMs() - deadline) > 0) return 1;
  }
}
