// Device-independent bitmaps as toolkit images: a rectangle of the rows (bottom-up for
// a positive height), uncompressed, of 1, 4 or 8 bits through a colour table of B, G,
// R, 0 entries, of 16 bits (5:5:5), or of 24 or 32 bits (B, G, R[, A]).
#pragma once

#include <cstddef>
#include <cstdint>

#include <wx/image.h>

#include "platform/dib_info_header.h"

// The source rectangle (from the top-left corner) as an RGB image; an invalid image for
// a compressed bitmap, another bit count, an indexed one without `colors`, or a
// rectangle outside the bitmap. `colors` holds `header.colorsUsed` entries (0: all of
// the bit count); indices beyond them show black.
wxImage ImageFromDib(const void* bits, const dib::InfoHeader& header, const std::uint8_t* colors,
                     int xSrc, int ySrc, int widthSrc, int heightSrc);

// A packed bitmap (header, colour table, rows) of `bytes` bytes as a whole image; an
// invalid image when it is short or refused as above.
wxImage ImageFromPackedDib(const std::uint8_t* packed, std::size_t bytes);
