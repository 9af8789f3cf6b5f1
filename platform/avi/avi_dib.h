// Packed device-independent bitmaps, the form in which frames enter and leave the AVI
// layer: the 40-byte bitmap header, a colour table for up to 8 bits per pixel, then the
// rows, bottom-up, each padded to 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace avi {

// The compression id of plain rows (BI_RGB); any other id names a compressor.
constexpr uint32_t kCompressionNone = 0;

// Bitmap information header, the video stream format "strf" (a colour table follows
// it for up to 8 bits per pixel) and the head of every packed frame.
struct BitmapHeader {
  uint32_t size = 40;          // 0: bytes of this header (larger in newer variants)
  int32_t width = 0;           // 4: pixels
  int32_t height = 0;          // 8: rows; negative for top-down rows
  uint16_t planes = 1;         // 12: always 1
  uint16_t bitCount = 0;       // 14: bits per pixel
  uint32_t compression = 0;    // 16: kCompressionNone or a compressor id
  uint32_t sizeImage = 0;      // 20: bytes of the pixel data
  int32_t xPelsPerMeter = 0;   // 24
  int32_t yPelsPerMeter = 0;   // 28
  uint32_t colorsUsed = 0;     // 32: colour-table entries, 0 meaning 2^bitCount up to 8 bits
  uint32_t colorsImportant = 0;  // 36
};
constexpr size_t kBitmapHeaderBytes = 40;
// One colour-table entry: B, G, R, reserved.
constexpr size_t kColorEntryBytes = 4;
constexpr uint32_t kMaxColors = 256;

// The header from and to its 40 little-endian bytes.
BitmapHeader ReadBitmapHeader(const uint8_t* p);
void WriteBitmapHeader(const BitmapHeader& h, uint8_t* p);

// Bytes of one row of pixels: `bitCount` bits per pixel, padded to 4 bytes.
constexpr uint64_t RowStride(int64_t width, uint32_t bitCount) {
  return (uint64_t(width) * bitCount + 31) / 32 * 4;
}

}  // namespace avi
