// Copying an image into another pixel layout and size: nearest sampling, or box
// averaging when shrinking, in 16.16 fixed point.
#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/image/image_buf.h"
#include "imaging/image/img_codec.h"
#include "platform/heap.h"

namespace {

// Applied to source and destination alike; positive sizes also keep Step from dividing by zero.
bool ValidLayout(const CImageBuf* image) {
  return image->width > 0 && image->height > 0 && image->bytesPerPixel >= 1 &&
         image->bytesPerPixel <= 4;
}

// Where each output column or row reads its source: (i x step) >> 16, step in 16.16.
int64_t Step(int32_t from, int32_t to) { return (int64_t(from) << 16) / to; }

struct Rgb {
  uint8_t b0, b1, b2;
};

// Brings a source pixel to three bytes; `lookup` is the palette or a grey ramp.
inline Rgb ToThreeBytes(const uint8_t* s, int32_t bpp, const uint8_t* lookup) {
  switch (bpp) {
    case 1: return {lookup[3 * s[0]], lookup[3 * s[0] + 1], lookup[3 * s[0] + 2]};
    case 2: {
      // Little-endian 5:5:5 with b0 in the low five bits. The shift leaves the low three bits of
      // each byte zero, so a full channel of 31 becomes 248, not 255.
      const uint32_t v = uint32_t(s[0]) | (uint32_t(s[1]) << 8);
      return {uint8_t((v & 0x1F) << 3), uint8_t(((v >> 5) & 0x1F) << 3),
              uint8_t(((v >> 10) & 0x1F) << 3)};
    }
    default: return {s[0], s[1], s[2]};
  }
}

// `c` supplies the colour, while `s` is read only for the fourth byte of a 4-byte source. The
// exchange applies to 3- and 4-byte outputs only.
inline void WritePixel(uint8_t* d, int32_t dstBpp, Rgb c, const uint8_t* s, int32_t srcBpp,
                       bool exchange) {
  switch (dstBpp) {
    // The weights add up to 256, so equal channels keep their value: 200, 200, 200 gives 51200 >>
    // 8 = 200.
    case 1: d[0] = uint8_t((77 * c.b0 + 150 * c.b1 + 29 * c.b2) >> 8); break;
    case 2: {
      const uint32_t v = ((c.b2 & 0xF8u) << 7) | ((c.b1 & 0xF8u) << 2) | (c.b0 >> 3);
      d[0] = uint8_t(v);
      d[1] = uint8_t(v >> 8);
      break;
    }
    default:
      d[0] = exchange ? c.b2 : c.b0;
      d[1] = c.b1;
      d[2] = exchange ? c.b0 : c.b2;
      if (dstBpp == 4) d[3] = srcBpp == 4 ? s[3] : 0;
  }
}

void SampleNearest(CImageBuf* dst, const CImageBuf* src, uint32_t flags, const uint8_t* lookup) {
  const bool flip = flags & CImageBuf::kConvertFlip;
  const bool exchange = flags & CImageBuf::kConvertSwapRedBlue;
  const int32_t sb = src->bytesPerPixel, db = dst->bytesPerPixel;
  const int64_t rowStep = Step(src->height, dst->height);
  const int64_t colStep = Step(src->width, dst->width);
  std::vector<size_t> columnOffset(size_t(dst->width));
  // Rounding down keeps each offset inside the row: 5 columns to 2 gives a step of 163840 (2.5),
  // so the outputs read columns 0 and 2.
  for (int32_t x = 0; x < dst->width; ++x) columnOffset[x] = size_t((x * colStep) >> 16) * sb;
  // Raw copying keeps palette indices as indices and the fourth byte as it is.
  const bool copyBytes = sb == db && !exchange;
  const size_t srcStride = size_t(src->width) * sb, dstStride = size_t(dst->width) * db;
  for (int32_t y = 0; y < dst->height; ++y) {
    // Flipping mirrors the output row before scaling, so the same source rows are picked as
    // without the flip, in reverse order.
    const int64_t outRow = flip ? dst->height - 1 - y : y;
    const uint8_t* srcRow = src->pixels + size_t((outRow * rowStep) >> 16) * srcStride;
    uint8_t* d = dst->pixels + size_t(y) * dstStride;
    for (int32_t x = 0; x < dst->width; ++x, d += db) {
      const uint8_t* s = srcRow + columnOffset[x];
      if (copyBytes) {
        std::memcpy(d, s, size_t(db));
      } else {
        WritePixel(d, db, ToThreeBytes(s, sb, lookup), s, sb, exchange);
      }
    }
  }
}

// Box averaging from a source of the destination's bytes per pixel (1, 3 or 4). The
// boxes of neighbouring outputs share their boundary row and column. The channel count
// is a template argument so the inner loops unroll.
template <int32_t bpp>
void AverageBoxesOf(CImageBuf* dst, const CImageBuf* src, bool flip, bool exchange) {
  const int64_t rowStep = Step(src->height, dst->height);
  const int64_t colStep = Step(src->width, dst->width);
  std::vector<int32_t> firstColumn(size_t(dst->width)), lastColumn(size_t(dst->width));
  for (int32_t x = 0; x < dst->width; ++x) {
    firstColumn[x] = int32_t((x * colStep) >> 16);
    // The end column is inclusive, and the clamp matters for the last box: 6 columns to 3 gives
    // 0-2, 2-4 and 4-5, where the last would otherwise reach column 6.
    lastColumn[x] = int32_t(std::min<int64_t>(((x + 1) * colStep) >> 16, src->width - 1));
  }
  const size_t srcStride = size_t(src->width) * bpp, dstStride = size_t(dst->width) * bpp;
  std::vector<uint32_t> sums(size_t(dst->width) * bpp);
  for (int32_t y = 0; y < dst->height; ++y) {
    const int64_t box = flip ? dst->height - 1 - y : y;
    const int32_t firstRow = int32_t((box * rowStep) >> 16);
    const int32_t lastRow = int32_t(std::min<int64_t>(((box + 1) * rowStep) >> 16, src->height - 1));
    std::fill(sums.begin(), sums.end(), 0u);
    for (int32_t r = firstRow; r <= lastRow; ++r) {
      const uint8_t* row = src->pixels + size_t(r) * srcStride;
      uint32_t* sum = sums.data();
      for (int32_t x = 0; x < dst->width; ++x, sum += bpp) {
        const uint8_t* s = row + size_t(firstColumn[x]) * bpp;
        const uint8_t* end = row + size_t(lastColumn[x] + 1) * bpp;
        for (; s < end; s += bpp) {
          for (int32_t c = 0; c < bpp; ++c) sum[c] += s[c];
        }
      }
    }
    uint8_t* d = dst->pixels + size_t(y) * dstStride;
    const uint32_t rows = uint32_t(lastRow - firstRow + 1);
    for (int32_t x = 0; x < dst->width; ++x, d += bpp) {
      // Box sizes differ at the edges, so each divisor is computed: shrinking 6 x 6 to 3 x 3
      // divides the first box by 9 and the last by 4. The quotient is rounded down.
      const uint32_t count = rows * uint32_t(lastColumn[x] - firstColumn[x] + 1);
      const uint32_t* sum = &sums[size_t(x) * bpp];
      for (int32_t c = 0; c < bpp; ++c) d[c] = uint8_t(sum[c] / count);
      if (exchange && bpp >= 3) std::swap(d[0], d[2]);
    }
  }
}

// The default means 4 bytes: ConvertFrom never passes 2-byte pixels, whose 5-bit channels cross
// byte borders and cannot be summed bytewise.
void AverageBoxes(CImageBuf* dst, const CImageBuf* src, bool flip, bool exchange) {
  switch (dst->bytesPerPixel) {
    case 1: AverageBoxesOf<1>(dst, src, flip, exchange); break;
    case 3: AverageBoxesOf<3>(dst, src, flip, exchange); break;
    default: AverageBoxesOf<4>(dst, src, flip, exchange); break;
  }
}

}  // namespace

// Works from the cheapest way to the dearest: share the source's buffers, copy them, then average
// or sample. Once src is accepted, zero fields of dst are filled in and stay so even if a later
// step returns 0.
int CImageBuf::ConvertFrom(CImageBuf* dst, const CImageBuf* src, uint32_t flags) {
  if (dst == src) return 1;
  if (src->pixels == nullptr || !ValidLayout(src)) return 0;
  if (dst->width == 0) dst->width = src->width;
  if (dst->height == 0) dst->height = src->height;
  if (dst->bytesPerPixel == 0) dst->bytesPerPixel = src->bytesPerPixel;
  if (!ValidLayout(dst)) return 0;

  // Indices are sampled, never averaged: the mean of entries 10 and 20 would be entry 15, whose
  // colour may be unrelated.
  const bool indexed = src->bytesPerPixel == 1 && src->palette != nullptr;
  const bool shrinks = src->width > dst->width || src->height > dst->height;
  const bool average = (flags & kConvertBoxAverage) && shrinks && dst->bytesPerPixel != 2 && !indexed;
  const bool sameLayout = src->width == dst->width && src->height == dst->height &&
                          src->bytesPerPixel == dst->bytesPerPixel;

  // Needs flags of exactly 0; with kConvertBoxAverage alone an equal layout is copied instead.
  if (flags == 0 && sameLayout && dst->pixels == nullptr && dst->palette == nullptr) {
    dst->pixels = src->pixels;  // a view of src: not copied, not owned by dst
    dst->palette = src->palette;
    return 1;
  }

  // A buffer supplied by the caller must already be large enough for dst's width, height and bytes
  // per pixel.
  if (dst->pixels == nullptr) {
    dst->pixels = CImgCodec::AllocatePixels(dst->width, dst->height, dst->bytesPerPixel);
    if (dst->pixels == nullptr) return 0;
  }
  if (dst->bytesPerPixel != 1) {
    dst->palette = nullptr;
  } else if (indexed && dst->palette == nullptr) {
    dst->palette = static_cast<uint8_t*>(HeapAllocZeroed(kPaletteBytes));
    if (dst->palette == nullptr) return 0;
    std::memcpy(dst->palette, src->palette, kPaletteBytes);
  }

  const uint32_t flipOrExchange = flags & (kConvertFlip | kConvertSwapRedBlue);
  if (sameLayout && flipOrExchange == 0) {
    std::memcpy(dst->pixels, src->pixels, size_t(src->width) * src->height * src->bytesPerPixel);
    return 1;
  }

  if (average) {
    if (src->bytesPerPixel == dst->bytesPerPixel) {
      AverageBoxes(dst, src, flags & kConvertFlip, flags & kConvertSwapRedBlue);
      return 1;
    }
    // Change the layout at full size first (flip and exchange are applied there), then
    // average the result.
    CImageBuf converted;
    converted.width = src->width;
    converted.height = src->height;
    converted.bytesPerPixel = dst->bytesPerPixel;
    // The bytes per pixel differ here, so the nested call cannot return a view of src and
    // allocates pixels of its own.
    const int ok = ConvertFrom(&converted, src, flipOrExchange);
    if (ok) AverageBoxes(dst, &converted, false, false);
    // `converted` has no codec, so its destructor would only clear the pointer, not free the
    // block.
    HeapFree(converted.pixels);
    converted.pixels = nullptr;
    return ok;
  }

  uint8_t ramp[kPaletteBytes];
  const uint8_t* lookup = src->palette;
  // A grey source without a palette reads through a ramp where value n maps to n, n, n.
  if (src->bytesPerPixel == 1 && lookup == nullptr) {
    for (uint32_t i = 0; i < kPaletteBytes; ++i) ramp[i] = uint8_t(i / 3);
    lookup = ramp;
  }
  SampleNearest(dst, src, flags, lookup);
  return 1;
}
