/*
 * Averages the latest values in constant time by correcting a kept sum.
 */
#include "base/float_ring.h"

#include <new>

int FloatRing::Resize(std::int32_t n) {
  items.reset();
  size = 0;
  pos = -1;
  sum = 0.0f;
  if (n <= 0) return 0;
  items.reset(new (std::nothrow) float[static_cast<std::size_t>(n)]());
  if (!items) return 0;
  size = n;
  return 1;
}

float FloatRing::Average(float v) {
  if (size <= 0) return v;
  if (pos < 0) {
    for (std::int32_t i = 0; i < size; ++i) items[i] = v;
    sum = v * static_cast<float>(size);
    pos = 0;
  }
  pos = (pos + 1) % size;
  // With three items of 6, adding 9 gives 18 - 6 + 9 = 21, average 7.
  sum = sum - items[pos] + v;
  items[pos] = v;
  return sum / static_cast<float>(size);
}
