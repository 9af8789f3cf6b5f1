// Faces sorted by material keep their order within a material, for every material byte,
// and the sort names exactly the materials the faces use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "scene/importer/node_records.h"

namespace {

// Builds face lists from material bytes, sorts them with SortFacesByMaterial and compares the
// result with std::stable_sort run on a copy. Each face carries its starting position, so a swap
// between two faces of equal material shows up. The returned set is then asked about all 256 byte
// values.
std::vector<face> Faces(const std::vector<std::uint8_t>& materials) {
  std::vector<face> faces(materials.size());
  for (std::size_t i = 0; i < faces.size(); ++i) {
    faces[i].material = materials[i];
    faces[i].vertex[0] = static_cast<std::uint16_t>(i);  // the original position
    faces[i].uv[5] = static_cast<float>(i);
  }
  return faces;
}

TEST(FaceOrder, SortsByMaterialKeepingEachMaterialsOrderAndNamesThem) {
  std::vector<std::uint8_t> mixed;
  std::uint32_t x = 12345;
  for (int i = 0; i < 3000; ++i) {
    // Bit 0 of this generator just alternates and the other low bits repeat soon too, so the
    // material comes from bits 16 to 23.
    x = x * 1103515245u + 12345u;
    mixed.push_back(static_cast<std::uint8_t>(x >> 16));
  }
  const std::vector<std::vector<std::uint8_t>> cases = {
      {}, {7}, {3, 1, 2}, {0, 0, 0}, {255, 0, 255, 0}, {2, 1, 2, 1, 0}, mixed};
  // One scratch serves all cases, so each later sort starts with what the previous one left in it.
  std::vector<face> scratch;
  for (const auto& materials : cases) {
    std::vector<face> faces = Faces(materials);
    std::vector<face> expected = faces;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const face& a, const face& b) { return a.material < b.material; });
    const MaterialSet named = SortFacesByMaterial(faces, scratch);
    for (int m = 0; m < 256; ++m) {
      const bool used = std::find(materials.begin(), materials.end(), m) != materials.end();
      EXPECT_EQ(named.Any([m](std::uint8_t x) { return x == m; }), used) << m;
    }
    ASSERT_EQ(faces.size(), expected.size());
    for (std::size_t i = 0; i < faces.size(); ++i) {
      EXPECT_EQ(+faces[i].material, +expected[i].material) << i;
      EXPECT_EQ(+faces[i].vertex[0], +expected[i].vertex[0]) << i;
      EXPECT_EQ(+faces[i].uv[5], +expected[i].uv[5]) << i;
    }
  }
}

}  // namespace
