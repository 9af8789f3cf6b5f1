/*
 * Reads the system's monotonic clocks as wrapping 32-bit milliseconds. A source set by a test
 * replaces both readings, but SleepMs still waits in real time.
 */
#include "platform/clock.h"

#include <cerrno>
#include <ctime>
#include <utility>

namespace {

// Being local to the function, the source is constructed on first use, so static initialisers
// elsewhere can already read the clock.
std::function<std::uint32_t()>& ClockSource() {
  static std::function<std::uint32_t()> source;
  return source;
}

std::uint32_t MonotonicMs(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  // Truncation to 32 bits is the wrap-around every caller expects.
  const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                           static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}

}  // namespace

std::uint32_t TimeMs() {
  const auto& source = ClockSource();
  return source ? source() : MonotonicMs(CLOCK_MONOTONIC);
}

std::uint32_t TickMs() {
  const auto& source = ClockSource();
  return source ? source() : MonotonicMs(CLOCK_MONOTONIC_COARSE);
}

void SleepMs(std::uint32_t ms) {
  // 1500 ms splits into 1 second and 500000000 nanoseconds, as nanosleep rejects a nanosecond part
  // of a full second or more.
  timespec rest{static_cast<time_t>(ms / 1000u), static_cast<long>(ms % 1000u) * 1000000L};
  // A signal interrupts nanosleep; sleep on for what is left.
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

void SetClockSourceForTesting(std::function<std::uint32_t()> source) {
  ClockSource() = std::move(source);
}
