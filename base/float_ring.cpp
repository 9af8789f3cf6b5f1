#include "base/float_ring.h"

int FloatRing::Resize(std::int32_t n) {
  (void)n;
  return 0;
}

float FloatRing::Average(float v) {
  (void)v;
  return 0.0f;
}
