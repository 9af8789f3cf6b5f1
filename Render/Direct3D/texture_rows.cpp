#include "Render/Direct3D/texture_rows.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "Render/Direct3D/texture_formats.h"
#include "platform/avx2.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define VXQ_ROWS_WITH_AVX2 1
#endif

namespace {

// Each layout converts one pixel, and where the processor has AVX2 a block of 16 pixels:
// their 48 bytes loaded as two pairs of 16-byte halves and shuffled within each half.
constexpr int kBlock = 16;

#if VXQ_ROWS_WITH_AVX2
// The 16 bytes at `low` in the lower half, those at `high` in the upper.
VXQ_AVX2 inline __m256i LoadHalves(const std::uint8_t* low, const std::uint8_t* high) {
  const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low));
  const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(high));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(l), h, 1);
}
VXQ_AVX2 inline void Store32(std::uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
#endif

// Opaque B, G, R, A bytes (X8R8G8B8 / A8R8G8B8 in memory).
struct Argb32 {
  using Out = std::uint32_t;
  static Out Pixel(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }
#if VXQ_ROWS_WITH_AVX2
  VXQ_AVX2 static void Block(const std::uint8_t* in, std::uint8_t* out) {
    // Four pixels of 3 bytes from byte `first` into four of 4, the fourth byte 255. The
    // last four are read from byte 32 (not 36) so nothing past the block is read.
    constexpr char z = -128;
    const __m256i order = _mm256_setr_epi8(2, 1, 0, z, 5, 4, 3, z, 8, 7, 6, z, 11, 10, 9, z,  //
                                           2, 1, 0, z, 5, 4, 3, z, 8, 7, 6, z, 11, 10, 9, z);
    const __m256i lastOrder = _mm256_setr_epi8(2, 1, 0, z, 5, 4, 3, z, 8, 7, 6, z, 11, 10, 9, z,  //
                                               6, 5, 4, z, 9, 8, 7, z, 12, 11, 10, z, 15, 14, 13, z);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    Store32(out, _mm256_or_si256(_mm256_shuffle_epi8(LoadHalves(in, in + 12), order), alpha));
    Store32(out + 32, _mm256_or_si256(_mm256_shuffle_epi8(LoadHalves(in + 24, in + 32), lastOrder), alpha));
  }
#endif
};

// A 16-bit layout of RB, GB, BB, AB bits at shifts RS, GS, BS, AS: each channel's upper
// bits, alpha all ones. Red lies above green, blue at the bottom.
template <int RB, int GB, int BB, int AB, int RS, int GS, int BS, int AS>
struct Packed16 {
  static_assert(RS + RB <= 16 && RS >= GS + GB && GS + GB >= 8 && GS >= BB && BS == 0);
  using Out = std::uint16_t;
  static constexpr std::uint32_t kOpaque = AB > 0 ? (255u >> (8 - AB)) << AS : 0;
  static Out Pixel(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return static_cast<Out>((r >> (8 - RB)) << RS | (g >> (8 - GB)) << GS | (b >> (8 - BB)) << BS | kOpaque);
  }
#if VXQ_ROWS_WITH_AVX2
  // Each half holds eight pixels: the first five in the 16 bytes from the first pixel
  // (`low`), the last three in the 16 bytes 8 further on (`high`). They are gathered into
  // 16-bit lanes, red above green, and blue alone (index -128 gives 0).
  VXQ_AVX2 static __m256i Gather(__m256i low, __m256i high, bool redGreen) {
    constexpr char z = -128;
    const __m256i firstFive = redGreen ? _mm256_setr_epi8(1, 0, 4, 3, 7, 6, 10, 9, 13, 12, z, z, z, z, z, z,  //
                                                          1, 0, 4, 3, 7, 6, 10, 9, 13, 12, z, z, z, z, z, z)
                                       : _mm256_setr_epi8(2, z, 5, z, 8, z, 11, z, 14, z, z, z, z, z, z, z,  //
                                                          2, z, 5, z, 8, z, 11, z, 14, z, z, z, z, z, z, z);
    const __m256i lastThree = redGreen ? _mm256_setr_epi8(z, z, z, z, z, z, z, z, z, z, 8, 7, 11, 10, 14, 13,  //
                                                          z, z, z, z, z, z, z, z, z, z, 8, 7, 11, 10, 14, 13)
                                       : _mm256_setr_epi8(z, z, z, z, z, z, z, z, z, z, 9, z, 12, z, 15, z,  //
                                                          z, z, z, z, z, z, z, z, z, z, 9, z, 12, z, 15, z);
    return _mm256_or_si256(_mm256_shuffle_epi8(low, firstFive), _mm256_shuffle_epi8(high, lastThree));
  }
  VXQ_AVX2 static void Block(const std::uint8_t* in, std::uint8_t* out) {
    const __m256i low = LoadHalves(in, in + 24), high = LoadHalves(in + 8, in + 32);
    const __m256i redGreen = Gather(low, high, true), blue = Gather(low, high, false);
    constexpr int redTop = (0xFF00 << (8 - RB)) & 0xFF00, greenTop = (0xFF << (8 - GB)) & 0xFF;
    // Red's upper bits moved down from the high byte, green's up from the low byte.
    __m256i v = _mm256_srli_epi16(_mm256_and_si256(redGreen, _mm256_set1_epi16(static_cast<short>(redTop))),
                                  16 - RS - RB);
    v = _mm256_or_si256(v, _mm256_slli_epi16(_mm256_and_si256(redGreen, _mm256_set1_epi16(greenTop)), GS + GB - 8));
    v = _mm256_or_si256(v, _mm256_srli_epi16(blue, 8 - BB));
    Store32(out, _mm256_or_si256(v, _mm256_set1_epi16(static_cast<short>(kOpaque))));
  }
#endif
};

template <class Layout>
void ConvertPixels(const std::uint8_t* in, std::uint8_t* out, int count) {
  for (int x = 0; x < count; ++x, in += 3, out += sizeof(typename Layout::Out)) {
    const typename Layout::Out v = Layout::Pixel(in[0], in[1], in[2]);
    std::memcpy(out, &v, sizeof v);
  }
}

#if VXQ_ROWS_WITH_AVX2
template <class Layout>
VXQ_AVX2 void ConvertRowsInBlocks(std::uint8_t* dst, int width, int height, int dstPitch, const std::uint8_t* src,
                                  int srcPitch) {
  constexpr int outBytes = sizeof(typename Layout::Out);
  const int blocks = width / kBlock;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
    std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
    for (int i = 0; i < blocks; ++i, in += 3 * kBlock, out += outBytes * kBlock) Layout::Block(in, out);
    ConvertPixels<Layout>(in, out, width - blocks * kBlock);
  }
}
#endif

template <class Layout>
void ConvertRows(std::uint8_t* dst, int width, int height, int dstPitch, const std::uint8_t* src, int srcPitch) {
#if VXQ_ROWS_WITH_AVX2
  if (ProcessorHasAvx2()) {
    ConvertRowsInBlocks<Layout>(dst, width, height, dstPitch, src, srcPitch);
    return;
  }
#endif
  for (int y = 0; y < height; ++y)
    ConvertPixels<Layout>(src + static_cast<std::ptrdiff_t>(y) * srcPitch, dst + static_cast<std::ptrdiff_t>(y) * dstPitch,
                          width);
}

}  // namespace

bool ConvertRgbRows(std::uint8_t* dst, int width, int height, int dstBytes, int dstPitch, const std::uint8_t* src,
                    int srcPitch, const TextureFormat* format) {
  if (dstBytes == 4) {
    ConvertRows<Argb32>(dst, width, height, dstPitch, src, srcPitch);
    return true;
  }
  if (dstBytes != 2 || !format) return false;
  const TextureFormat& f = *format;
  const std::int32_t key[8] = {f.redBits,   f.greenBits,  f.blueBits,  f.alphaBits,
                               f.redShift, f.greenShift, f.blueShift, f.alphaBits > 0 ? f.alphaShift : 0};
  auto is = [&](std::initializer_list<std::int32_t> k) { return std::equal(k.begin(), k.end(), key); };
  if (is({5, 6, 5, 0, 11, 5, 0, 0}))
    ConvertRows<Packed16<5, 6, 5, 0, 11, 5, 0, 0>>(dst, width, height, dstPitch, src, srcPitch);
  else if (is({5, 5, 5, 0, 10, 5, 0, 0}))
    ConvertRows<Packed16<5, 5, 5, 0, 10, 5, 0, 0>>(dst, width, height, dstPitch, src, srcPitch);
  else if (is({5, 5, 5, 1, 10, 5, 0, 15}))
    ConvertRows<Packed16<5, 5, 5, 1, 10, 5, 0, 15>>(dst, width, height, dstPitch, src, srcPitch);
  else if (is({4, 4, 4, 4, 8, 4, 0, 12}))
    ConvertRows<Packed16<4, 4, 4, 4, 8, 4, 0, 12>>(dst, width, height, dstPitch, src, srcPitch);
  else
    return false;
  return true;
}
