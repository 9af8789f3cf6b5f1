// Nearest-neighbour resizing of pixel blocks in 16.16 fixed point, for background
// pictures and textures that must take another size.
#pragma once

#include <cstdint>

// Scales a block of sw x sh pixels (rows one after another, no padding) to dw x dh:
// output pixel (x, y) is source pixel ((x * xs) >> 16, (y * ys) >> 16) with
// xs = sw * 65536 / dw and ys = sh * 65536 / dh. Equal sizes copy the block. Nothing is
// written when a size is 0 or below. ScaleNearest8 moves 1-byte pixels, ScaleNearest24
// 3-byte pixels. The last two arguments are not used; callers pass -1.
void ScaleNearest8(std::uint8_t* destination, const std::uint8_t* source, std::int32_t dw, std::int32_t dh,
                   std::int32_t sw, std::int32_t sh, std::int32_t, std::int32_t);
void ScaleNearest24(std::uint8_t* destination, const std::uint8_t* source, std::int32_t dw, std::int32_t dh,
                    std::int32_t sw, std::int32_t sh, std::int32_t, std::int32_t);
