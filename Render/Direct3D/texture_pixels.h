// Pixel work of texture creation on plain memory: resizing a scene image into a texture
// surface's layout, mapping it onto an 8-bit palette, and filtering a mip level down.
#pragma once

#include <cstdint>

#include "platform/gdi_types.h"

// Resizes src (srcBytes a pixel: 1 palette index, 2 as 5-5-5, 3 R G B, 4 R G B A) into dst
// (2 bytes in the current texture format, 3 B G R, 4 B G R A): bilinear when enlarging both
// ways, else a box average; equal sizes copy pixel for pixel. A source without alpha gives
// full alpha. palette: 256 R, G, B triples for 1-byte sources. 0 after writing dst; 1 when
// nothing was written (1-byte destinations, a 1-byte source without palette, a 2-byte
// destination without a current format, empty sizes).
int ResampleImage(std::uint8_t* dst, int dstWidth, int dstHeight, int dstBytes, int dstPitch,
                  const std::uint8_t* src, int srcWidth, int srcHeight, int srcBytes, int srcPitch,
                  const std::uint8_t* palette);

// Like ResampleImage into a 1-byte destination: each pixel becomes the index of the colour
// of `target` (256 entries) nearest to it. 0 after writing dst; 1 when nothing was written.
int MapToPalette(std::uint8_t* dst, int dstWidth, int dstHeight, int dstPitch, const std::uint8_t* src,
                 int srcWidth, int srcHeight, int srcBytes, int srcPitch, const std::uint8_t* palette,
                 const PALETTEENTRY* target);

// Filters a level of width x height pixels (3 raw channel values each) into the next level
// (nextWidth x nextHeight): weights 1 2 1 / 2 4 2 / 1 2 1 around level pixel (2x, 2y), edges
// repeated, sum shifted right by 4.
void FilterMipLevel(const std::uint8_t* level, int width, int height, std::uint8_t* next, int nextWidth,
                    int nextHeight);
