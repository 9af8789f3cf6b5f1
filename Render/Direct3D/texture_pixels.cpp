/*
 * Converts pictures into the pixel layouts of textures, resizing them on the way. ResampleImage
 * brings each source pixel to 8-bit channels with ReadSource, copies, blends or averages, and
 * stores the result with WriteDestination. MapToPalette runs it into a temporary 3-byte picture
 * and then looks up the nearest palette entry for each pixel. FilterMipLevel stands apart and
 * halves a 3-byte picture. The two converters return 0 on success and 1 when they refuse; 2-byte
 * output needs a current texture format to be selected first.
 */
#include "Render/Direct3D/texture_pixels.h"

#include <algorithm>
#include <vector>

#include "Render/Direct3D/texture_formats.h"
#include "Render/Direct3D/texture_rows.h"
#include "platform/heap.h"

namespace {

// Channels hold 8-bit values in 32 bits, which leaves room for the weighted sums of the bilinear
// blend.
struct Rgba {
  std::uint32_t r = 0, g = 0, b = 0, a = 0;
};

Rgba ReadSource(const std::uint8_t* p, int bytes, const std::uint8_t* palette) {
  switch (bytes) {
    case 1: {
      // Palette entries are 3 bytes in red, green, blue order.
      const std::uint8_t* c = palette + 3 * p[0];
      return {c[0], c[1], c[2], 255};
    }
    case 2: {
      // The two bytes are low byte first, 5 bits a channel with red highest; the top bit is
      // ignored. Shifting up by 3 leaves the low bits 0, so full intensity 31 becomes 248.
      const std::uint32_t v = static_cast<std::uint32_t>(p[0] | (p[1] << 8));
      return {((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3, 255};
    }
    case 3: return {p[0], p[1], p[2], 255};
    default: return {p[0], p[1], p[2], p[3]};
  }
}

// Fits an 8-bit value into a channel by dropping low bits: 255 in 5 bits at shift 11 becomes 31 <<
// 11 = 0xF800. A channel of no bits adds nothing, and one wider than 8 bits is filled from the
// top.
std::uint32_t PackChannel(std::uint32_t value8, std::int32_t bits, std::int32_t shift) {
  if (bits <= 0) return 0;
  return bits >= 8 ? value8 << (bits - 8) << shift : (value8 >> (8 - bits)) << shift;
}

// Only the 2-byte case reads format, so it may be null for 3 and 4 bytes. Those are stored blue
// first, the reverse of the source order.
void WriteDestination(std::uint8_t* p, int bytes, const TextureFormat* format, const Rgba& c) {
  switch (bytes) {
    case 2: {
      const std::uint32_t v = PackChannel(c.r, format->redBits, format->redShift) |
                              PackChannel(c.g, format->greenBits, format->greenShift) |
                              PackChannel(c.b, format->blueBits, format->blueShift) |
                              PackChannel(c.a, format->alphaBits, format->alphaShift);
      p[0] = static_cast<std::uint8_t>(v);
      p[1] = static_cast<std::uint8_t>(v >> 8);
      return;
    }
    case 3:
      p[0] = static_cast<std::uint8_t>(c.b);
      p[1] = static_cast<std::uint8_t>(c.g);
      p[2] = static_cast<std::uint8_t>(c.r);
      return;
    default:
      p[0] = static_cast<std::uint8_t>(c.b);
      p[1] = static_cast<std::uint8_t>(c.g);
      p[2] = static_cast<std::uint8_t>(c.r);
      p[3] = static_cast<std::uint8_t>(c.a);
  }
}

// The source range of one destination step in 16.16 fixed point: first and last index.
struct Span {
  int first, last;
  std::uint32_t fraction16;  // the accumulator's fraction in sixteenths
};

Span SpanAt(std::uint64_t accumulator, std::uint64_t step, int srcSize, bool sameSize) {
  Span s;
  // Both ends are held to the last source index, because the accumulator plus a step can reach the
  // source size itself.
  s.first = static_cast<int>(std::min<std::uint64_t>(accumulator >> 16, static_cast<std::uint64_t>(srcSize - 1)));
  // The last index is the pixel where the next step begins, so spans share an edge: reducing 4
  // pixels to 2 has step 2.0 and gives 0 to 2, then 2 to 3. At equal size this would draw in a
  // neighbour, hence the single pixel.
  s.last = sameSize ? s.first
                    : static_cast<int>(std::min<std::uint64_t>((accumulator + step) >> 16,
                                                               static_cast<std::uint64_t>(srcSize - 1)));
  // Keeps the top four of the 16 fraction bits. Enlarging 2 pixels to 4 has step 0.5, so the
  // second pixel gets fraction 8.
  s.fraction16 = static_cast<std::uint32_t>((accumulator >> 12) & 15);
  return s;
}

// The picture copied pixel for pixel when both sides have the same size: what the
// resampling gives then (every step one source pixel), without its per-pixel spans.
void CopySameSize(std::uint8_t* dst, int width, int height, int dstBytes, int dstPitch, const std::uint8_t* src,
                  int srcBytes, int srcPitch, const std::uint8_t* palette, const TextureFormat* format) {
  // The row converter is tried first for 3-byte sources; when it returns false, the loop below
  // does the whole picture.
  if (srcBytes == 3 && ConvertRgbRows(dst, width, height, dstBytes, dstPitch, src, srcPitch, format)) return;
  const bool sourceAlpha = srcBytes == 4;
  for (int y = 0; y < height; ++y) {
    // The row number is widened before multiplying, so offsets into large pictures do not overflow
    // an int.
    const std::uint8_t* in = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
    std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
    for (int x = 0; x < width; ++x, in += srcBytes, out += dstBytes) {
      Rgba c = ReadSource(in, srcBytes, palette);
      if (!sourceAlpha) c.a = 255;
      WriteDestination(out, dstBytes, format, c);
    }
  }
}

}  // namespace

int ResampleImage(std::uint8_t* dst, int dstWidth, int dstHeight, int dstBytes, int dstPitch,
                  const std::uint8_t* src, int srcWidth, int srcHeight, int srcBytes, int srcPitch,
                  const std::uint8_t* palette) {
  if (dstBytes < 2 || dstBytes > 4 || srcBytes < 1 || srcBytes > 4) return 1;
  if (srcBytes == 1 && !palette) return 1;
  const TextureFormat* format = CurrentTextureFormat();
  // Without a format there are no channel widths or shifts to pack 2-byte pixels with.
  if (dstBytes == 2 && !format) return 1;
  if (dstWidth <= 0 || dstHeight <= 0 || srcWidth <= 0 || srcHeight <= 0) return 1;

  if (srcWidth == dstWidth && srcHeight == dstHeight) {
    CopySameSize(dst, dstWidth, dstHeight, dstBytes, dstPitch, src, srcBytes, srcPitch, palette, format);
    return 0;
  }
  // Steps are source pixels per destination pixel in 16.16, rounded down: 100 rows to 300 gives
  // 6553600 / 300 = 21845. The shift is done in 64 bits because a size of 65536 or more would
  // overflow 32.
  const std::uint64_t rowStep = (std::uint64_t{static_cast<std::uint32_t>(srcHeight)} << 16) / dstHeight;
  const std::uint64_t colStep = (std::uint64_t{static_cast<std::uint32_t>(srcWidth)} << 16) / dstWidth;
  // Blending applies only when both sides grow. If either side shrinks or stays equal, the spans
  // are averaged so that skipped source pixels still count.
  const bool bilinear = srcWidth < dstWidth && srcHeight < dstHeight;
  const bool sourceAlpha = srcBytes == 4;
  auto pixel = [&](int row, int col) {
    return ReadSource(src + static_cast<std::ptrdiff_t>(row) * srcPitch + static_cast<std::ptrdiff_t>(col) * srcBytes,
                      srcBytes, palette);
  };

  std::uint64_t rowAcc = 0;
  for (int y = 0; y < dstHeight; ++y, rowAcc += rowStep) {
    const Span rows = SpanAt(rowAcc, rowStep, srcHeight, srcHeight == dstHeight);
    std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
    std::uint64_t colAcc = 0;
    for (int x = 0; x < dstWidth; ++x, colAcc += colStep, out += dstBytes) {
      const Span cols = SpanAt(colAcc, colStep, srcWidth, srcWidth == dstWidth);
      Rgba c;
      if (bilinear) {
        // At the last row or column the neighbour is the pixel itself, so the edge is repeated and
        // nothing past the picture is read.
        const int r1 = std::min(rows.first + 1, srcHeight - 1), c1 = std::min(cols.first + 1, srcWidth - 1);
        const std::uint32_t fx = cols.fraction16, fy = rows.fraction16;
        const Rgba p00 = pixel(rows.first, cols.first), p01 = pixel(rows.first, c1);
        const Rgba p10 = pixel(r1, cols.first), p11 = pixel(r1, c1);
        // The four weights add up to 16 x 16 = 256, which the shift by 8 below divides out. With
        // fx 8 and fy 0 they are 128, 128, 0 and 0, an even mix of two columns.
        const std::uint32_t w00 = (16 - fx) * (16 - fy), w01 = fx * (16 - fy), w10 = (16 - fx) * fy, w11 = fx * fy;
        c.r = (p00.r * w00 + p01.r * w01 + p10.r * w10 + p11.r * w11) >> 8;
        c.g = (p00.g * w00 + p01.g * w01 + p10.g * w10 + p11.g * w11) >> 8;
        c.b = (p00.b * w00 + p01.b * w01 + p10.b * w10 + p11.b * w11) >> 8;
        c.a = p11.a;
      } else {
        // The sums are 64-bit because a strong reduction can put a very large number of pixels
        // into one span.
        std::uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
        for (int sy = rows.first; sy <= rows.last; ++sy) {
          for (int sx = cols.first; sx <= cols.last; ++sx) {
            const Rgba p = pixel(sy, sx);
            r += p.r, g += p.g, b += p.b, a += p.a, ++n;
          }
        }
        // Every span holds at least one pixel, so n is never 0, and a single pixel needs no
        // division.
        if (n > 1) r /= n, g /= n, b /= n, a /= n;
        c = {static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(g), static_cast<std::uint32_t>(b),
             static_cast<std::uint32_t>(a)};
      }
      if (!sourceAlpha) c.a = 255;
      WriteDestination(out, dstBytes, format, c);
    }
  }
  return 0;
}

int MapToPalette(std::uint8_t* dst, int dstWidth, int dstHeight, int dstPitch, const std::uint8_t* src,
                 int srcWidth, int srcHeight, int srcBytes, int srcPitch, const std::uint8_t* palette,
                 const PALETTEENTRY* target) {
  // Only the target and the destination size are tested here; ResampleImage tests the source
  // arguments. The target must have 256 entries, as the search may read them all.
  if (!target || dstWidth <= 0 || dstHeight <= 0) return 1;
  std::vector<std::uint8_t> bgr;
  if (!TryResize(bgr, static_cast<std::size_t>(dstWidth) * dstHeight * 3)) return 1;
  // Three bytes a pixel with no row padding gives blue, green, red bytes and needs no current
  // texture format.
  if (ResampleImage(bgr.data(), dstWidth, dstHeight, 3, dstWidth * 3, src, srcWidth, srcHeight, srcBytes, srcPitch,
                    palette) != 0) {
    return 1;
  }
  // A direct-mapped cache of the last colour seen per 15-bit bucket and its nearest index.
  constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  // The empty mark cannot equal a colour, since colours use only the low 24 bits.
  std::vector<std::uint32_t> cachedColour(1u << 15, kEmpty);
  std::vector<std::uint8_t> cachedIndex(1u << 15);
  for (int y = 0; y < dstHeight; ++y) {
    const std::uint8_t* in = bgr.data() + static_cast<std::size_t>(y) * dstWidth * 3;
    std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
    for (int x = 0; x < dstWidth; ++x, in += 3) {
      const int b = in[0], g = in[1], r = in[2];
      const std::uint32_t colour = static_cast<std::uint32_t>(r << 16 | g << 8 | b);
      // The top 5 bits of each channel form the bucket: red 200, green 100, blue 50 gives 25 << 10
      // | 12 << 5 | 6 = 25990.
      const std::uint32_t bucket = static_cast<std::uint32_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
      // The full colour is compared, so two colours that share a bucket replace each other and
      // never borrow each other's index. The cache saves searches without changing the result.
      if (cachedColour[bucket] != colour) {
        int best = 0, bestDistance = 0x7FFFFFFF;
        // The search ends early on an exact match.
        for (int i = 0; i < 256 && bestDistance != 0; ++i) {
          const int dr = r - target[i].peRed, dg = g - target[i].peGreen, db = b - target[i].peBlue;
          const int distance = dr * dr + dg * dg + db * db;
          // The strict comparison keeps the lowest index among equally near entries.
          if (distance < bestDistance) best = i, bestDistance = distance;
        }
        cachedColour[bucket] = colour;
        cachedIndex[bucket] = static_cast<std::uint8_t>(best);
      }
      out[x] = cachedIndex[bucket];
    }
  }
  return 0;
}

// Makes a mip level by weighting the 3 x 3 source pixels around every second one. Both pictures
// are 3 bytes a pixel without row padding, and next must not overlap level, whose pixels are read
// again for later results.
void FilterMipLevel(const std::uint8_t* level, int width, int height, std::uint8_t* next, int nextWidth,
                    int nextHeight) {
  // Used across and down, the weights add up to 4 x 4 = 16, which the final shift by 4 divides
  // out. The result never exceeds 255.
  static constexpr int kWeight[3] = {1, 2, 1};
  for (int y = 0; y < nextHeight; ++y) {
    for (int x = 0; x < nextWidth; ++x) {
      int cx = 2 * x, cy = 2 * y;
      // The first pixel of a level that collapses to one row (else one column) is centred
      // on the far end of the collapsing side.
      if (x == 0 && y == 0) {
        if (nextHeight == 1 && (height == 2 || height == 3)) {
          cx = 0, cy = height - 1;
        } else if (nextWidth == 1 && (width == 2 || width == 3)) {
          cx = width - 1, cy = 0;
        }
      }
      for (int channel = 0; channel < 3; ++channel) {
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          // Clamping repeats the edge: at row 0 the row above is row 0 again, so it carries weight
          // 1 + 2 = 3. In a picture one row high, that row takes all 4.
          const int sy = std::clamp(cy + dy, 0, height - 1);
          for (int dx = -1; dx <= 1; ++dx) {
            const int sx = std::clamp(cx + dx, 0, width - 1);
            sum += kWeight[dy + 1] * kWeight[dx + 1] * level[(static_cast<std::size_t>(sy) * width + sx) * 3 + channel];
          }
        }
        next[(static_cast<std::size_t>(y) * nextWidth + x) * 3 + channel] = static_cast<std::uint8_t>(sum >> 4);
      }
    }
  }
}
