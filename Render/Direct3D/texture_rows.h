// Whole rows of 24-bit R, G, B pixels converted into a texture layout at full speed: the
// common case of texture creation, a picture as large as its texture.
#pragma once

#include <cstdint>

struct TextureFormat;

// Converts width x height R, G, B pixels (srcPitch bytes a row) into opaque dstBytes pixels
// (dstPitch bytes a row): 4 as B, G, R, 255; 2 when `format` is 5:6:5, X1:5:5:5, 1:5:5:5 or
// 4:4:4:4 with red at the top, each channel's upper bits (alpha bits set). False, writing
// nothing, when no conversion here fits; bytes between rows are never written.
bool ConvertRgbRows(std::uint8_t* dst, int width, int height, int dstBytes, int dstPitch, const std::uint8_t* src,
                    int srcPitch, const TextureFormat* format);
