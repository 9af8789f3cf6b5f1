// Photo-like pictures for the benchmarks' textures: gradients, a checker of shades and
// some noise, so that coding and decoding them costs what it costs on photos. The same
// seed gives the same picture on every run; other seeds give other tints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// `side` x `side` pixels as rows of R, G, B.
inline std::vector<std::uint8_t> PhotoLikePixels(int side, int seed) {
  std::vector<std::uint8_t> rgb(std::size_t(side) * side * 3);
  std::uint32_t x = 2463534242u + static_cast<std::uint32_t>(seed);
  std::size_t i = 0;
  for (int y = 0; y < side; ++y) {
    for (int c = 0; c < side; ++c) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      const int shade = ((c / 53 + y / 71 + seed) & 1) * 50;
      rgb[i++] = static_cast<std::uint8_t>(c * 150 / side + shade + (x & 15));
      rgb[i++] = static_cast<std::uint8_t>(y * 150 / side + seed * 12 + (x >> 4 & 15));
      rgb[i++] = static_cast<std::uint8_t>(60 + shade + (x >> 8 & 31));
    }
  }
  return rgb;
}
