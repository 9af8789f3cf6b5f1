#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/saturating_int.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Values cut toward zero; beyond the range, infinite or not a number, held at the ends or 0.
TEST(SaturatingInt, CutsTowardZeroAndHoldsTheRangesEnds) {
  struct Case {
    double value;
    std::int64_t asInt32;
    std::int64_t asUint8;
    std::int64_t asUint32;
  };
  const Case cases[] = {
      {kNaN, 0, 0, 0},
      {kInf, INT32_MAX, 255, UINT32_MAX},
      {-kInf, INT32_MIN, 0, 0},
      {2.7, 2, 2, 2},
      {-2.7, -2, 0, 0},
      {-0.9, 0, 0, 0},
      {254.99, 254, 254, 254},
      {255.0, 255, 255, 255},
      {256.5, 256, 255, 256},
      {2147483647.9, INT32_MAX, 255, 2147483647},
      {2147483648.0, INT32_MAX, 255, 2147483648},
      {-2147483648.5, INT32_MIN, 0, 0},
      {4294967295.5, INT32_MAX, 255, UINT32_MAX},
      {1e30, INT32_MAX, 255, UINT32_MAX},
      {-1e30, INT32_MIN, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SaturatingInt<std::int32_t>(c.value), c.asInt32) << c.value;
    EXPECT_EQ(SaturatingInt<std::uint8_t>(c.value), c.asUint8) << c.value;
    EXPECT_EQ(SaturatingInt<std::uint32_t>(c.value), c.asUint32) << c.value;
  }
}

// The 64-bit ends: 2^63 is the first double above INT64_MAX, and the largest double
// below it converts exactly.
TEST(SaturatingInt, SixtyFourBitEnds) {
  EXPECT_EQ(SaturatingInt<std::int64_t>(9223372036854775808.0), INT64_MAX);
  EXPECT_EQ(SaturatingInt<std::int64_t>(std::nextafter(9223372036854775808.0, 0.0)), 9223372036854774784);
  EXPECT_EQ(SaturatingInt<std::int64_t>(-9223372036854775808.0), INT64_MIN);
  EXPECT_EQ(SaturatingInt<std::int64_t>(-1e19), INT64_MIN);
}

}  // namespace
