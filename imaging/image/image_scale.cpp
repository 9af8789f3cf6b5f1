/*
 * Resizes packed pixel blocks by repeating or skipping whole source pixels; the two public
 * functions differ only in the pixel size they pass to one shared loop.
 */
#include "imaging/image/image_scale.h"

#include <cstddef>
#include <cstring>

namespace {

// The destination must hold dw x dh x bytesPerPixel bytes and must not overlap the source, as
// memcpy moves the pixels.
void ScaleNearest(std::uint8_t* destination, const std::uint8_t* source, std::int32_t dw, std::int32_t dh,
                  std::int32_t sw, std::int32_t sh, std::size_t bytesPerPixel) {
  // Has to precede the divisions by dw and dh.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  if (sw == dw && sh == dh) {
    std::memcpy(destination, source, std::size_t(dw) * std::size_t(dh) * bytesPerPixel);
    return;
  }
  // 64-bit steps: sw x 65536 passes the 32-bit range from 32768 pixels on.
  const std::int64_t xs = (std::int64_t(sw) << 16) / dw;
  // Truncating the step keeps the last index below sh: 5 rows to 3 give ys = 109226, so y = 2
  // reads row 218452 >> 16 = 3.
  const std::int64_t ys = (std::int64_t(sh) << 16) / dh;
  const std::size_t sourceStride = std::size_t(sw) * bytesPerPixel;
  for (std::int32_t y = 0; y < dh; ++y) {
    const std::uint8_t* row = source + std::size_t((y * ys) >> 16) * sourceStride;
    for (std::int32_t x = 0; x < dw; ++x) {
      std::memcpy(destination, row + std::size_t((x * xs) >> 16) * bytesPerPixel, bytesPerPixel);
      destination += bytesPerPixel;
    }
  }
}

}  // namespace

void ScaleNearest8(std::uint8_t* destination, const std::uint8_t* source, std::int32_t dw, std::int32_t dh,
                   std::int32_t sw, std::int32_t sh, std::int32_t, std::int32_t) {
  ScaleNearest(destination, source, dw, dh, sw, sh, 1);
}

void ScaleNearest24(std::uint8_t* destination, const std::uint8_t* source, std::int32_t dw, std::int32_t dh,
                    std::int32_t sw, std::int32_t sh, std::int32_t, std::int32_t) {
  // Each 3-byte pixel moves whole, so channel order does not matter.
  ScaleNearest(destination, source, dw, dh, sw, sh, 3);
}
