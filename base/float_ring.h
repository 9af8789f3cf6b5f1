// A ring of the last few values of a measurement and their running sum: the render
// view keeps its frame times in one, the scene's pose glide the intervals between poses.
#pragma once

#include <cstdint>
#include <memory>

class FloatRing {
 public:
  FloatRing() = default;
  explicit FloatRing(std::int32_t n) { Resize(n); }

  // Frees the items and makes `n` zeroed ones, not yet filled; 1 when they were made.
  int Resize(std::int32_t n);
  // Puts `v` in place of the oldest value and keeps `sum` up to date; the first value
  // after Resize fills every item. Answers the running average, sum / size.
  float Average(float v);
  // The mean of the items; 0 when the ring has none.
  float Mean() const { return size > 0 ? sum / static_cast<float>(size) : 0.0f; }

  std::unique_ptr<float[]> items;
  float sum = 0.0f;
  std::int32_t size = 0;
  std::int32_t pos = -1;  // -1: not yet filled
};
