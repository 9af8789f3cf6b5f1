// Resizing and converting scene images into texture layouts, mapping onto a palette and the
// mip filter, checked on small hand-computed images.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Render/Direct3D/texture_formats.h"
#include "Render/Direct3D/texture_pixels.h"
#include "gfx/gfx_world.h"

namespace {

DDPIXELFORMAT Rgb(DWORD bits, DWORD r, DWORD g, DWORD b, DWORD a) {
  DDPIXELFORMAT f{};
  f.dwSize = sizeof f;
  f.dwFlags = DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0);
  f.dwRGBBitCount = bits;
  f.dwRBitMask = r;
  f.dwGBitMask = g;
  f.dwBBitMask = b;
  f.dwRGBAlphaBitMask = a;
  return f;
}

const DDPIXELFORMAT kR5G6B5 = Rgb(16, 0xF800, 0x07E0, 0x001F, 0);
const DDPIXELFORMAT kA4R4G4B4 = Rgb(16, 0x0F00, 0x00F0, 0x000F, 0xF000);

// Makes `format` the only and current texture format.
void UseFormat(const DDPIXELFORMAT& format) {
  g_textureFormats[0] = MakeTextureFormat(format);
  g_textureFormatCount = 1;
  g_currentTextureFormat = 0;
}

std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t pixel) {
  return static_cast<std::uint16_t>(b[2 * pixel] | (b[2 * pixel + 1] << 8));
}

TEST(ResampleImage, PacksEightBitChannelsIntoFiveSixFive) {
  UseFormat(kR5G6B5);
  struct Case {
    std::uint8_t r, g, b;
    std::uint16_t packed;
  };
  const Case cases[] = {
      {255, 255, 255, 0xFFFF}, {0, 0, 0, 0x0000},     {255, 0, 0, 0xF800},
      {0, 255, 0, 0x07E0},     {0, 0, 255, 0x001F},   {0x87, 0x43, 0x0F, (0x87 >> 3) << 11 | (0x43 >> 2) << 5 | 0x0F >> 3},
  };
  for (const Case& c : cases) {
    const std::uint8_t src[3] = {c.r, c.g, c.b};
    std::vector<std::uint8_t> dst(2);
    ASSERT_EQ(ResampleImage(dst.data(), 1, 1, 2, 2, src, 1, 1, 3, 3, nullptr), 0);
    EXPECT_EQ(U16(dst, 0), c.packed) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

TEST(ResampleImage, SameSizeCopiesFiveFiveFiveSourcePixelForPixel) {
  UseFormat(kR5G6B5);
  // 5-5-5 pixels: red 31, green 31, blue 31, and one of 1, 2, 3.
  const std::uint16_t src[4] = {0x7C00, 0x03E0, 0x001F, 1 << 10 | 2 << 5 | 3};
  std::vector<std::uint8_t> dst(8);
  ASSERT_EQ(ResampleImage(dst.data(), 2, 2, 2, 4, reinterpret_cast<const std::uint8_t*>(src), 2, 2, 2, 4, nullptr), 0);
  // Widened by a shift of 3 (31 -> 248), then packed 5:6:5.
  EXPECT_EQ(U16(dst, 0), 0xF800);
  EXPECT_EQ(U16(dst, 1), (248 >> 2) << 5);
  EXPECT_EQ(U16(dst, 2), 0x001F);
  EXPECT_EQ(U16(dst, 3), 1 << 11 | (16 >> 2) << 5 | 3);
}

TEST(ResampleImage, SameSizeRowsMatchEachPixelConvertedAlone) {
  // Rows of 37 pixels (whole blocks of 16 and more) between padded row ends: every
  // pixel as a 1 x 1 picture of it gives, and the padding left as it was.
  const DDPIXELFORMAT formats[] = {kR5G6B5, Rgb(16, 0x7C00, 0x03E0, 0x001F, 0), Rgb(16, 0x7C00, 0x03E0, 0x001F, 0x8000),
                                   kA4R4G4B4, Rgb(16, 0x001F, 0x07E0, 0xF800, 0), gfx::RgbFormat(32)};
  constexpr int kWidth = 37, kHeight = 2, kSrcPitch = kWidth * 3 + 2;
  std::vector<std::uint8_t> src(kSrcPitch * kHeight);
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i * 37 + 11);
  for (const DDPIXELFORMAT& format : formats) {
    SCOPED_TRACE(format.dwRBitMask);
    UseFormat(format);
    const int bytes = static_cast<int>(format.dwRGBBitCount / 8), pitch = kWidth * bytes + 3;
    std::vector<std::uint8_t> dst(pitch * kHeight, 0xAB);
    ASSERT_EQ(ResampleImage(dst.data(), kWidth, kHeight, bytes, pitch, src.data(), kWidth, kHeight, 3, kSrcPitch, nullptr), 0);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        std::uint8_t alone[4] = {};
        ASSERT_EQ(ResampleImage(alone, 1, 1, bytes, 4, &src[y * kSrcPitch + x * 3], 1, 1, 3, 3, nullptr), 0);
        for (int b = 0; b < bytes; ++b) EXPECT_EQ(dst[y * pitch + x * bytes + b], alone[b]) << x << "," << y;
      }
      for (int b = kWidth * bytes; b < pitch; ++b) EXPECT_EQ(dst[y * pitch + b], 0xAB);
    }
  }
}

TEST(ResampleImage, FourColumnsToTwoShareTheirBoundaryColumn) {
  const std::uint8_t src[12] = {10, 0, 0, 20, 0, 0, 30, 0, 0, 40, 0, 0};
  std::vector<std::uint8_t> dst(6);
  ASSERT_EQ(ResampleImage(dst.data(), 2, 1, 3, 6, src, 4, 1, 3, 12, nullptr), 0);
  EXPECT_EQ(dst[2], (10 + 20 + 30) / 3);  // B G R: red is byte 2
  EXPECT_EQ(dst[5], (30 + 40) / 2);
}

TEST(ResampleImage, EnlargingBothWaysIsBilinearInSixteenths) {
  // 2 x 2 red values 0, 160 / 80, 240 enlarged to 4 x 4: steps of one half.
  const std::uint8_t src[12] = {0, 0, 0, 160, 0, 0, 80, 0, 0, 240, 0, 0};
  std::vector<std::uint8_t> dst(4 * 4 * 4);
  ASSERT_EQ(ResampleImage(dst.data(), 4, 4, 4, 16, src, 2, 2, 3, 6, nullptr), 0);
  auto red = [&](int x, int y) { return dst[y * 16 + x * 4 + 2]; };
  EXPECT_EQ(red(0, 0), 0);
  EXPECT_EQ(red(1, 0), 80);             // halfway along the row
  EXPECT_EQ(red(0, 1), 40);             // halfway down the column
  EXPECT_EQ(red(1, 1), 120);            // the four averaged
  EXPECT_EQ(red(3, 3), 240);            // the last pixel repeats at the edge
}

TEST(ResampleImage, AlphaComesFromTheSourceOrIsFull) {
  struct Case {
    const char* what;
    int srcBytes;
    std::uint8_t srcAlpha;
    int dstBytes;
    DDPIXELFORMAT format;
    std::uint32_t alphaMask;  // of the destination value
    std::uint32_t alpha;
  };
  const Case cases[] = {
      {"24-bit into 32-bit", 3, 0, 4, kR5G6B5, 0xFF000000u, 0xFF000000u},
      {"32-bit keeps its alpha", 4, 7, 4, kR5G6B5, 0xFF000000u, 0x07000000u},
      {"24-bit into A4R4G4B4", 3, 0, 2, kA4R4G4B4, 0xF000, 0xF000},
      {"32-bit into A4R4G4B4", 4, 0x80, 2, kA4R4G4B4, 0xF000, 0x8000},
      {"24-bit into R5G6B5 has no alpha bits", 3, 0, 2, kR5G6B5, 0, 0},
  };
  for (const Case& c : cases) {
    UseFormat(c.format);
    const std::uint8_t src[4] = {1, 2, 3, c.srcAlpha};
    std::uint8_t dst[4] = {};
    ASSERT_EQ(ResampleImage(dst, 1, 1, c.dstBytes, 4, src, 1, 1, c.srcBytes, 4, nullptr), 0) << c.what;
    const std::uint32_t value = static_cast<std::uint32_t>(dst[0] | dst[1] << 8 | dst[2] << 16 | dst[3] << 24);
    EXPECT_EQ(value & c.alphaMask, c.alpha) << c.what;
  }
}

TEST(ResampleImage, StepsOfTallImagesDoNotOverflow) {
  // 40000 rows (more than 32768) averaged into one: the step is 40000 x 65536.
  const int rows = 40000;
  std::vector<std::uint8_t> src(rows * 3);
  for (int y = 0; y < rows; ++y) src[y * 3] = y % 2 ? 200 : 0;
  std::uint8_t dst[3] = {};
  ASSERT_EQ(ResampleImage(dst, 1, 1, 3, 3, src.data(), 1, rows, 3, 3, nullptr), 0);
  EXPECT_EQ(dst[2], 100);
}

TEST(ResampleImage, PaletteSourcesAndWhatIsNotWritten) {
  std::vector<std::uint8_t> palette(768);
  palette[3 * 5] = 11, palette[3 * 5 + 1] = 22, palette[3 * 5 + 2] = 33;
  const std::uint8_t src[1] = {5};
  std::uint8_t dst[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(ResampleImage(dst, 1, 1, 1, 1, src, 1, 1, 1, 1, palette.data()), 1);  // 1-byte destination
  EXPECT_EQ(ResampleImage(dst, 1, 1, 4, 4, src, 1, 1, 1, 1, nullptr), 1);         // index without palette
  EXPECT_EQ(dst[0], 0xEE);
  ASSERT_EQ(ResampleImage(dst, 1, 1, 4, 4, src, 1, 1, 1, 1, palette.data()), 0);
  EXPECT_EQ(dst[0], 33);
  EXPECT_EQ(dst[1], 22);
  EXPECT_EQ(dst[2], 11);
  EXPECT_EQ(dst[3], 255);
}

TEST(MapToPalette, EachPixelTakesTheNearestColour) {
  PALETTEENTRY target[256] = {};
  for (auto& e : target) e = {255, 255, 255, 0};
  target[3] = {200, 0, 0, 0};
  target[9] = {0, 0, 200, 0};
  const std::uint8_t src[9] = {180, 10, 0, 10, 20, 250, 240, 250, 230};
  std::uint8_t dst[3] = {};
  ASSERT_EQ(MapToPalette(dst, 3, 1, 3, src, 3, 1, 3, 9, nullptr, target), 0);
  EXPECT_EQ(dst[0], 3);
  EXPECT_EQ(dst[1], 9);
  EXPECT_EQ(dst[2], 0);  // white: the first of the equal entries
}

TEST(FilterMipLevel, TwoByTwoFollowsTheCornerFormula) {
  // p(x, y) per channel; the next level's single pixel is
  // (9 p(0,1) + 3 p(1,1) + 3 p(0,0) + p(1,0)) / 16.
  const std::uint8_t p00[3] = {16, 0, 255}, p10[3] = {32, 100, 0}, p01[3] = {48, 200, 255}, p11[3] = {64, 50, 7};
  std::uint8_t level[12];
  const std::uint8_t* order[4] = {p00, p10, p01, p11};
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 3; ++c) level[i * 3 + c] = order[i][c];
  std::uint8_t next[3] = {};
  FilterMipLevel(level, 2, 2, next, 1, 1);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(next[c], (9 * p01[c] + 3 * p11[c] + 3 * p00[c] + p10[c]) / 16) << c;
  }
}

TEST(FilterMipLevel, InnerPixelsWeighTheirNeighbourhood) {
  // 4 x 4 with one bright pixel at (2, 2): next (1, 1) is centred on it (weight 4/16).
  std::vector<std::uint8_t> level(4 * 4 * 3, 0);
  level[(2 * 4 + 2) * 3] = 160;
  std::vector<std::uint8_t> next(2 * 2 * 3, 0xEE);
  FilterMipLevel(level.data(), 4, 4, next.data(), 2, 2);
  EXPECT_EQ(next[(1 * 2 + 1) * 3], 40);
  EXPECT_EQ(next[(0 * 2 + 1) * 3], 0);  // centred at (2, 0): the bright pixel is two rows off
}

}  // namespace
