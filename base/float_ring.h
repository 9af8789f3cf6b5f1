// A running average over the last few values: a ring of values with a running sum, one
// addition and one subtraction per value.
#pragma once

#include <cstdint>
#include <vector>

class FloatRing {
 public:
  // Empty: no items, sum 0, not yet filled.
  FloatRing() = default;
  explicit FloatRing(std::int32_t n) { Resize(n); }

  // n zeroed items (none for n below 1), not yet filled, sum 0.
  void Resize(std::int32_t n) {
    items.assign(n > 0 ? static_cast<std::size_t>(n) : 0, 0.0f);
    sum = 0.0f;
    pos = -1;
  }
  // Adds a value in place of the oldest one; the first value fills the whole ring.
  void Average(float value) {
    if (items.empty()) return;
    const auto size = static_cast<std::int32_t>(items.size());
    if (pos < 0) {
      for (float& item : items) item = value;
      sum = value * static_cast<float>(size);
      pos = 0;
    }
    pos = (pos + 1) % size;
    sum = sum - items[static_cast<std::size_t>(pos)] + value;
    items[static_cast<std::size_t>(pos)] = value;
  }
  std::int32_t size() const { return static_cast<std::int32_t>(items.size()); }
  // The mean of the items; 0 when the ring has none.
  float Mean() const { return items.empty() ? 0.0f : sum / static_cast<float>(items.size()); }

  std::vector<float> items;
  float sum = 0.0f;
  std::int32_t pos = -1;  // -1: not yet filled
};
