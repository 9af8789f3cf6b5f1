// Packed device-independent bitmaps, the form in which frames enter and leave the AVI
// layer: the 40-byte bitmap header, a colour table for up to 8 bits per pixel, then the
// rows, bottom-up, each padded to 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dib_info_header.h"

namespace avi {

// The compression id of plain rows (BI_RGB); any other id names a compressor.
constexpr uint32_t kCompressionNone = 0;

// The bitmap information header is the video stream format "strf" (a colour table
// follows it for up to 8 bits per pixel) and the head of every packed frame.
using dib::InfoHeader;
using dib::kInfoHeaderBytes;
using dib::ReadInfoHeader;
using dib::RowStride;
using dib::WriteInfoHeader;

// One colour-table entry: B, G, R, reserved.
constexpr size_t kColorEntryBytes = 4;
constexpr uint32_t kMaxColors = 256;

}  // namespace avi
