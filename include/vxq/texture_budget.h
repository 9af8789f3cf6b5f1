// How large the renderer keeps textures: the largest side it uses, what a texel costs it
// (the system copy and the device surface together), and the rule by which it halves
// that side until all of a scene's textures fit its video memory. The authoring plug-in
// makes its preview textures no larger than what this rule keeps.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kLargestTextureSide = 2048;
inline constexpr std::uint32_t kTextureBytesPerTexel = 6;

// The largest side, halved up to ten times, at which the textures fit `totalMegabytes`.
// `bytesAtSide(side)` gives the bytes they take when no texture side exceeds `side`.
template <typename BytesAtSide>
std::uint32_t TextureSideWithinBudget(std::uint64_t totalMegabytes, BytesAtSide bytesAtSide) {
  std::uint32_t side = kLargestTextureSide;
  for (int pass = 0; pass < 10; ++pass) {
    if (bytesAtSide(side) / 1048576 < totalMegabytes) return side;
    side /= 2;
  }
  return side;  // 2 after ten halvings
}
