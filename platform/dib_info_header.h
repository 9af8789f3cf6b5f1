// The 40-byte bitmap information header that heads device-independent bitmaps: in BMP
// files, in AVI video stream formats and in packed AVI frames. Header-only, in the
// platform layer, so both the AVI layer and the image codecs use it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/le_bytes.h"

namespace dib {

constexpr std::size_t kInfoHeaderBytes = 40;

// The fields at their byte offsets (little-endian).
struct InfoHeader {
  uint32_t size = kInfoHeaderBytes;  // 0: bytes of this header (40, or larger in later versions)
  int32_t width = 0;                 // 4: pixels per row
  int32_t height = 0;                // 8: rows; positive bottom-up, negative top-down
  uint16_t planes = 1;               // 12: always 1
  uint16_t bitCount = 0;             // 14: bits per pixel: 1, 4, 8, 16, 24, 32
  uint32_t compression = 0;          // 16: 0 for plain rows (BI_RGB), else an RLE, bit-field or compressor id
  uint32_t imageSize = 0;            // 20: bytes of the pixel data (may be 0 for plain rows)
  int32_t xPelsPerMeter = 0;         // 24: horizontal resolution in pixels per metre
  int32_t yPelsPerMeter = 0;         // 28: vertical resolution in pixels per metre
  uint32_t colorsUsed = 0;           // 32: colour-table entries; 0: all for the bit count
  uint32_t colorsImportant = 0;      // 36: entries needed to show the image; 0: all
};

// The header from its first 40 bytes at `p`.
inline InfoHeader ReadInfoHeader(const uint8_t* p) {
  InfoHeader h;
  h.size = le::Get32(p + 0);
  h.width = le::GetI32(p + 4);
  h.height = le::GetI32(p + 8);
  h.planes = le::Get16(p + 12);
  h.bitCount = le::Get16(p + 14);
  h.compression = le::Get32(p + 16);
  h.imageSize = le::Get32(p + 20);
  h.xPelsPerMeter = le::GetI32(p + 24);
  h.yPelsPerMeter = le::GetI32(p + 28);
  h.colorsUsed = le::Get32(p + 32);
  h.colorsImportant = le::Get32(p + 36);
  return h;
}

// The header as its 40 bytes at `p`.
inline void WriteInfoHeader(const InfoHeader& h, uint8_t* p) {
  le::Put32(p + 0, h.size);
  le::Put32(p + 4, uint32_t(h.width));
  le::Put32(p + 8, uint32_t(h.height));
  le::Put16(p + 12, h.planes);
  le::Put16(p + 14, h.bitCount);
  le::Put32(p + 16, h.compression);
  le::Put32(p + 20, h.imageSize);
  le::Put32(p + 24, uint32_t(h.xPelsPerMeter));
  le::Put32(p + 28, uint32_t(h.yPelsPerMeter));
  le::Put32(p + 32, h.colorsUsed);
  le::Put32(p + 36, h.colorsImportant);
}

// Bytes of one stored row: bits per pixel x width rounded up to whole 4-byte words.
constexpr uint64_t RowStride(uint64_t width, uint32_t bitCount) { return (width * bitCount + 31) / 32 * 4; }

}  // namespace dib
