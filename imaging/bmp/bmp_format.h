// On-disk layout of Windows BMP files: the file header, the info header (40 bytes, or
// a larger later version whose first 40 bytes are the same) and the colour table.
// Private to the BMP codec.
#pragma once

#include <cstdint>

#include "platform/dib_info_header.h"

namespace bmpfmt {

constexpr uint8_t kSignature[2] = {'B', 'M'};  // first two bytes of every BMP file
constexpr uint32_t kFileHeaderSize = 14;       // bytes of the file header
constexpr uint32_t kInfoHeaderSize = 40;       // bytes of the basic info header
// Largest info header read past: the version 5 header has 124 bytes; anything much
// larger is not a BMP this codec knows.
constexpr uint32_t kLargestInfoHeaderSize = 1024;
constexpr uint32_t kColorEntrySize = 4;   // B, G, R, reserved
constexpr uint32_t kMaxColors = 256;      // entries of an image palette
constexpr uint32_t kCompressionNone = 0;  // BI_RGB: uncompressed rows
constexpr double kMetresPerInch = 0.0254;
constexpr double kInchesPerMetre = 39.370079;

// File header, 14 bytes.
struct FileHeader {
  uint8_t signature[2];  // "BM"
  uint32_t fileSize;     // bytes of the whole file
  uint16_t reserved1;    // 0
  uint16_t reserved2;    // 0
  uint32_t dataOffset;   // where the pixel rows start, from the start of the file
};

// Info header, the first 40 bytes common to all its versions.
using InfoHeader = dib::InfoHeader;

void ParseFileHeader(const uint8_t (&bytes)[kFileHeaderSize], FileHeader& out);
void ParseInfoHeader(const uint8_t (&bytes)[kInfoHeaderSize], InfoHeader& out);
void SerializeFileHeader(const FileHeader& in, uint8_t (&bytes)[kFileHeaderSize]);
void SerializeInfoHeader(const InfoHeader& in, uint8_t (&bytes)[kInfoHeaderSize]);

// Bytes of one stored row: bits per pixel x width rounded up to whole 4-byte words.
using dib::RowStride;

}  // namespace bmpfmt
