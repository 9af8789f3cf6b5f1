// The box around an object's vertices is the plain least and greatest of each coordinate,
// bit for bit, whatever the vertices hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "scene/importer/node_records.h"

namespace {

// The box as a loop of std::min and std::max over the vertices, in their order.
VertexBox PlainBox(const std::vector<vector3>& vertices) {
  vector3 lo = vertices[0], hi = vertices[0];
  for (const vector3& v : vertices) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  return {lo, hi};
}

std::vector<std::uint32_t> Bits(const VertexBox& box) {
  return {std::bit_cast<std::uint32_t>(box.lo.x), std::bit_cast<std::uint32_t>(box.lo.y),
          std::bit_cast<std::uint32_t>(box.lo.z), std::bit_cast<std::uint32_t>(box.hi.x),
          std::bit_cast<std::uint32_t>(box.hi.y), std::bit_cast<std::uint32_t>(box.hi.z)};
}

TEST(VertexBox, IsThePlainLeastAndGreatestBitForBit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<std::vector<vector3>> cases = {
      {{1, 2, 3}},
      {{1, -2, 3}, {-4, 5, -6}, {7, -8, 9}},
      // Zeros of both signs compare equal: whichever came first stays.
      {{0.0f, -0.0f, 0.0f}, {-0.0f, 0.0f, -0.0f}},
      {{-0.0f, 1, 1}, {0.0f, -1, -1}, {-0.0f, 2, 2}},
      // A NaN first stays where nothing compares below or above it; a NaN later is skipped.
      {{nan, 1, 2}, {3, nan, 4}, {-5, 6, nan}},
      {{1, 1, 1}, {nan, nan, nan}, {0, 2, 0}},
      {{inf, -inf, 1}, {-inf, inf, 1}, {0, 0, 1}},
  };
  for (const auto& vertices : cases) {
    SCOPED_TRACE(vertices.size());
    EXPECT_EQ(Bits(BoxAround(vertices)), Bits(PlainBox(vertices)));
  }
}

}  // namespace
