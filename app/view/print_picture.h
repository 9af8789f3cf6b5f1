// The picture a bus stream hands the view for printing, and its form for the printer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dib_info_header.h"

class CImageBuf;

// Largest picture printed, in bytes of its 24-bit rows; a larger one is refused.
constexpr std::uint64_t kLargestPrintBytes = 512ull << 20;

// A handed-over picture freed: its pixels and palette are its codec's when it has one,
// else blocks of the common heap; the object itself was made with new. Null is fine.
void FreePrintPicture(CImageBuf* picture);

// The picture (1 byte a pixel through its palette, grey without one; 2 bytes 5:5:5;
// 3 bytes R, G, B; 4 bytes R, G, B and an alpha left out) as a 24-bit device-independent
// bitmap: rows bottom-up, B, G, R, padded to 4 bytes. False, and nothing made, for an
// empty, malformed or too large picture.
bool MakePrintDib(const CImageBuf& picture, dib::InfoHeader& header, std::vector<std::uint8_t>& bits);

// Picture columns on one page: the page's width in picture pixels when the picture's
// height fills the page's height (at least 1); the whole width when the page is unknown.
std::int64_t PrintTileWidth(std::int32_t pictureWidth, std::int32_t pictureHeight, std::int32_t pageWidth,
                            std::int32_t pageHeight);
// Pages that hold picture columns: the last one is the last tile with any.
std::int32_t PrintPageCount(std::int32_t pictureWidth, std::int64_t tileWidth);
