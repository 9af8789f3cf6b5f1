// Seeded bytes that deflate only a little (to about three quarters of their size), the
// same on every platform: archive members for the tests and the benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline std::string NoisyBytes(std::size_t n, std::uint32_t seed) {
  std::string bytes(n, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = char(x & 0x3F);  // six bits of noise: some compression, no long repeats
  }
  return bytes;
}
