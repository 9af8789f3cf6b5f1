// The colour quantizer on small images whose palettes were worked out by hand, its
// palette limits, and nearest-colour mapping.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "scene/importer/color_quantizer.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

std::vector<uint8_t> Pixels(const std::vector<Rgb>& colors) {
  std::vector<uint8_t> bytes;
  for (const Rgb& c : colors) bytes.insert(bytes.end(), c.begin(), c.end());
  return bytes;
}

std::vector<Rgb> Quantized(int maxColors, const std::vector<Rgb>& image) {
  const std::vector<uint8_t> pixels = Pixels(image);
  uint8_t palette[256 * 3] = {};
  const int k = QuantizeRgb(maxColors, pixels.data(), uint32_t(image.size()), palette);
  std::vector<Rgb> colors;
  for (int i = 0; i < k; ++i) colors.push_back({palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]});
  return colors;
}

TEST(ColorQuantizerTest, HandWorkedPalettes) {
  const Rgb black{0, 0, 0}, red{255, 0, 0}, green{0, 255, 0}, yellow{255, 255, 0};
  struct Case {
    const char* what;
    int maxColors;
    std::vector<Rgb> image;
    std::vector<Rgb> palette;
  };
  const Case cases[] = {
      // One colour: box 0 has no error, so nothing is split. 200, 100, 50 are the
      // cells 25, 12, 6, scaled back with rounding.
      {"one colour", 255, {{200, 100, 50}, {200, 100, 50}, {203, 101, 55}}, {{206, 99, 49}}},
      // Two colours far apart in R: one split along R, then no box has an error left.
      {"two colours", 255, {black, red, red, black}, {black, red}},
      // Box 0 splits along R (R and G score the same; the lower axis wins): black and
      // green stay in box 0, red becomes box 1. Box 0 keeps the larger error and splits
      // along G, green becoming box 2.
      {"three colours, first box split twice", 3, {black, red, green}, {black, red, green}},
      // Here the first split leaves black alone in box 0; box 1 (red and yellow) has
      // the larger error and is split next, along G.
      {"three colours, second box split", 3, {black, red, yellow}, {black, red, yellow}},
      // A request for fewer colours than there are stops early: cells 0 and 2 average
      // to cell 1.
      {"limited to one", 1, {black, {16, 0, 0}}, {{8, 0, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Quantized(c.maxColors, c.image), c.palette) << c.what;
}

TEST(ColorQuantizerTest, QuantizeRgbBuildsAtMost255Colours) {
  // Every one of the 32768 cells of the cube once: enough colours for any palette.
  std::vector<uint8_t> pixels;
  for (int r = 0; r < 32; ++r)
    for (int g = 0; g < 32; ++g)
      for (int b = 0; b < 32; ++b) pixels.insert(pixels.end(), {uint8_t(r << 3), uint8_t(g << 3), uint8_t(b << 3)});
  const uint32_t count = uint32_t(pixels.size() / 3);

  std::vector<uint8_t> palette(256 * 3 + 16, 0xAB);
  EXPECT_EQ(QuantizeRgb(300, pixels.data(), count, palette.data()), 255);
  for (size_t i = 255 * 3; i < palette.size(); ++i) ASSERT_EQ(palette[i], 0xAB) << "byte " << i;

  // The quantizer itself goes up to 256 boxes.
  RgbPixelSource source;
  source.SetPixels(pixels.data(), count);
  source.Clear();
  EXPECT_EQ(source.Quantize(300, kQuantizerScale), 256);
  EXPECT_EQ(source.PixelCount(), count);
}

TEST(ColorQuantizerTest, QuantizeRgbRefusesMissingInput) {
  const uint8_t pixel[3] = {1, 2, 3};
  uint8_t palette[768] = {};
  EXPECT_EQ(QuantizeRgb(16, nullptr, 1, palette), 0);
  EXPECT_EQ(QuantizeRgb(16, pixel, 0, palette), 0);
  EXPECT_EQ(QuantizeRgb(16, pixel, 1, nullptr), 0);
  EXPECT_EQ(QuantizeRgb(0, pixel, 1, palette), 0);
}

TEST(ColorQuantizerTest, RgbPixelSourceDeliversEachPixelOnceAs15Bits) {
  const uint8_t pixels[] = {255, 128, 7, 8, 16, 255};
  RgbPixelSource source;
  source.SetPixels(pixels, 2);
  for (int pass = 0; pass < 2; ++pass) {
    source.Reset();
    uint32_t value = 0;
    ASSERT_TRUE(source.Next(&value));
    EXPECT_EQ(value, 31u << 10 | 16u << 5 | 0u);
    ASSERT_TRUE(source.Next(&value));
    EXPECT_EQ(value, 1u << 10 | 2u << 5 | 31u);
    EXPECT_FALSE(source.Next(&value));
  }
}

TEST(MapToPaletteTest, SearchesOnlyTheFilledEntries) {
  // Two filled entries; the rest of the 256 are zero, as a quantized palette leaves them.
  uint8_t palette[256 * 3] = {200, 200, 200, 100, 0, 0};
  const std::vector<uint8_t> pixels = Pixels({{0, 0, 0}, {10, 10, 10}, {190, 190, 190}});
  std::vector<uint8_t> indices(3, 0xEE);
  MapToPalette(indices.data(), pixels.data(), 3, palette, 2);
  EXPECT_EQ(indices, (std::vector<uint8_t>{1, 1, 0}));
}

TEST(MapToPaletteTest, EqualDistancesGoToTheHigherIndex) {
  const uint8_t palette[] = {50, 50, 50, 50, 50, 50, 0, 0, 0, 60, 50, 50, 40, 50, 50};
  const std::vector<uint8_t> pixels = Pixels({{50, 50, 50}, {55, 50, 50}});
  uint8_t indices[2] = {};
  MapToPalette(indices, pixels.data(), 2, palette, 5);
  EXPECT_EQ(indices[0], 1);  // entries 0 and 1 are the same colour
  EXPECT_EQ(indices[1], 3);  // entries 0, 1 and 3 are all 25 away
}

TEST(MapToPaletteTest, AgreesWithAFullSearchOnRandomColours) {
  std::mt19937 random(7);
  std::vector<uint8_t> palette(256 * 3);
  for (auto& v : palette) v = uint8_t(random() >> 24 & 0xF0);  // coarse values: many ties
  std::vector<uint8_t> pixels(3 * 2000);
  for (auto& v : pixels) v = uint8_t(random() >> 24);
  for (int entries : {1, 17, 256, 1000}) {
    std::vector<uint8_t> indices(2000);
    MapToPalette(indices.data(), pixels.data(), 2000, palette.data(), entries);
    const int searched = std::min(entries, 256);
    for (size_t p = 0; p < indices.size(); ++p) {
      int best = 0, bestDistance = INT_MAX;
      for (int j = 0; j < searched; ++j) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d += (pixels[3 * p + c] - palette[3 * j + c]) * (pixels[3 * p + c] - palette[3 * j + c]);
        if (d <= bestDistance) bestDistance = d, best = j;
      }
      ASSERT_EQ(indices[p], best) << "pixel " << p << " with " << entries << " entries";
    }
  }
}

TEST(MapToPaletteTest, MissingInputWritesNothing) {
  const uint8_t palette[3] = {1, 2, 3};
  const uint8_t pixel[3] = {1, 2, 3};
  uint8_t index = 0xEE;
  MapToPalette(&index, nullptr, 1, palette, 1);
  MapToPalette(&index, pixel, 1, nullptr, 1);
  MapToPalette(&index, pixel, 1, palette, 0);
  MapToPalette(nullptr, pixel, 1, palette, 1);
  EXPECT_EQ(index, 0xEE);
}

}  // namespace
