// Reading and writing pixels of any DDPIXELFORMAT the layer supports (8-bit palettized,
// 16- and 32-bit RGB with or without alpha) as 0xAARRGGBB colours.
#pragma once

#include <cstdint>

#include "gfx/ddraw.h"

namespace gfx {

struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
};

struct PixelLayout {
  int bytesPerPixel = 0;  // 0: a format the layer cannot hold
  bool palettized = false;
  Channel red, green, blue, alpha;
};

PixelLayout LayoutOf(const DDPIXELFORMAT& format);

inline std::uint32_t LoadRaw(const std::uint8_t* p, int bytesPerPixel) {
  switch (bytesPerPixel) {
    case 1: return p[0];
    case 2: return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
    case 3: return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
    default: return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<std::uint32_t>(p[3]) << 24);
  }
}

inline void StoreRaw(std::uint8_t* p, int bytesPerPixel, std::uint32_t value) {
  for (int i = 0; i < bytesPerPixel; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A channel value widened to 8 bits by bit replication (5 bits abcde -> abcdeabc).
inline std::uint32_t Widen(std::uint32_t raw, const Channel& c) {
  if (c.bits == 0) return 255;
  std::uint32_t v = (raw & c.mask) >> c.shift;
  if (c.bits >= 8) return v >> (c.bits - 8);
  std::uint32_t out = 0;
  for (int have = 0; have < 8; have += c.bits) out = (out << c.bits) | v;
  const int total = ((8 + c.bits - 1) / c.bits) * c.bits;
  return out >> (total - 8);
}

// Colour of a raw pixel; palettized pixels look up palette (256 entries, may be null: grey).
std::uint32_t DecodePixel(std::uint32_t raw, const PixelLayout& layout, const PALETTEENTRY* palette);
// DecodePixel of `count` pixels in a row, at the speed of a copy for the 32-bit layouts
// with 8-bit channels in A, R, G, B order and for 5:6:5.
void DecodeRow(const std::uint8_t* row, int count, const PixelLayout& layout, const PALETTEENTRY* palette,
               std::uint32_t* out);
// Raw pixel of a colour (channels truncated to their width); palettized: the index itself.
std::uint32_t EncodePixel(std::uint32_t argb, const PixelLayout& layout);

}  // namespace gfx
