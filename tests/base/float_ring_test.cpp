// The ring of the last few values: the first value fills it, later ones replace the
// oldest, and the running sum follows.
#include "base/float_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(FloatRing, TheFirstValueFillsTheRingAndLaterOnesReplaceTheOldest) {
  FloatRing ring;
  ASSERT_EQ(ring.Resize(4), 1);
  EXPECT_EQ(ring.pos, -1);
  EXPECT_FLOAT_EQ(ring.Average(40.0f), 40.0f);
  EXPECT_FLOAT_EQ(ring.sum, 160.0f);
  for (float v : {50.0f, 45.0f, 60.0f, 42.0f}) ring.Average(v);
  std::vector<float> items(ring.items.get(), ring.items.get() + ring.size);
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, (std::vector<float>{42.0f, 45.0f, 50.0f, 60.0f}));
  EXPECT_FLOAT_EQ(ring.sum, 197.0f);
  EXPECT_FLOAT_EQ(ring.Average(42.0f), (45.0f + 60.0f + 42.0f + 42.0f) / 4.0f);

  ASSERT_EQ(ring.Resize(2), 1);
  EXPECT_EQ(ring.pos, -1) << "a resized ring starts unfilled";
  EXPECT_FLOAT_EQ(ring.sum, 0.0f);
  EXPECT_EQ(ring.Resize(0), 0);
  EXPECT_EQ(ring.size, 0);
  EXPECT_FLOAT_EQ(ring.Average(7.0f), 7.0f) << "an empty ring holds nothing";
}

}  // namespace
