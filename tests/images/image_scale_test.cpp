/*
 * Compares nearest-neighbour scaling of 1-byte and 3-byte pixels with small outputs worked out by
 * hand, so a wrong source row or column, or a wrong pixel stride, changes the result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "imaging/image/image_scale.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ImageScale, Nearest8) {
  struct Case {
    const char* what;
    int sw, sh, dw, dh;
    Bytes source, expected;
  };
  const Case cases[] = {
      {"2 x 2 to 4 x 4 repeats each pixel in a square", 2, 2, 4, 4, {1, 2, 3, 4},
       {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}},
      {"4 x 2 to 2 x 1 takes every other column of row 0", 4, 2, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 3}},
      // xs = 3 x 65536 / 2: column 1 reads source column 1.5 -> 1
      {"3 x 1 to 2 x 1", 3, 1, 2, 1, {7, 8, 9}, {7, 8}},
      {"equal sizes copy", 2, 1, 2, 1, {5, 6}, {5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No expected output contains 0xEE, so a pixel that the scaler leaves unwritten fails the
    // comparison.
    Bytes out(c.expected.size(), 0xEE);
    ScaleNearest8(out.data(), c.source.data(), c.dw, c.dh, c.sw, c.sh, -1, -1);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(ImageScale, Nearest24MovesWholePixels) {
  // xs = 2 x 65536 / 3 = 43690: columns 0, 0, 1.
  const Bytes source = {1, 2, 3, 4, 5, 6};
  // Three destination pixels of three bytes each.
  Bytes out(9);
  ScaleNearest24(out.data(), source.data(), 3, 1, 2, 1, -1, -1);
  EXPECT_EQ(out, (Bytes{1, 2, 3, 1, 2, 3, 4, 5, 6}));
}

}  // namespace
