// The millisecond clock: monotonic, as u32 that wraps like the original multimedia timer.
// Differences of two readings are taken as signed 32-bit values.
#pragma once

#include <cstdint>
#include <functional>

std::uint32_t TimeMs();
// The same clock read at the system tick's resolution (a few milliseconds, never ahead of
// TimeMs), several times cheaper: the time stamp of every posted message.
std::uint32_t TickMs();
void SleepMs(std::uint32_t ms);

// Tests steer time: while a source is set, TimeMs returns its value. An empty function
// restores the real clock.
void SetClockSourceForTesting(std::function<std::uint32_t()> source);
