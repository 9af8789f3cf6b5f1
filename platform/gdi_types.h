// Drawing types that the render interface shares with the window layer: rectangles and
// points in pixels, the device-context handle and a palette entry.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct CRect {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
};
static_assert(sizeof(CRect) == 16);

struct CPoint {
  std::int32_t x;
  std::int32_t y;
};
static_assert(sizeof(CPoint) == 8);

// One colour of a palette; `flags` tells how the display may use the entry.
struct PALETTEENTRY {
  std::uint8_t peRed;
  std::uint8_t peGreen;
  std::uint8_t peBlue;
  std::uint8_t peFlags;
};
static_assert(sizeof(PALETTEENTRY) == 4);
#pragma pack(pop)

using HDC = void*;
