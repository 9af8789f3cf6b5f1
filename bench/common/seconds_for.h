// Wall-clock seconds of `repeats` calls, for ratios against a reference measured in the
// same run.
#pragma once

#include <chrono>

template <typename F>
double SecondsFor(int repeats, F f) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
