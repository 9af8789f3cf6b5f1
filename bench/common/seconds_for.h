// Wall-clock timing of the benchmarks' steps, for ratios against a reference measured in
// the same run.
#pragma once

#include <chrono>

// Seconds from `start` until now.
inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds of `repeats` calls.
template <typename F>
double SecondsFor(int repeats, F f) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) f();
  return SecondsSince(start);
}
