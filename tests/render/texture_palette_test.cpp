// Choosing the colours of an 8-bit texture from a true-colour image.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "Render/Direct3D/texture_palette.h"

namespace {

using Colour = std::tuple<int, int, int>;

std::vector<std::uint8_t> Image(const std::vector<Colour>& pattern, std::size_t pixels) {
  std::vector<std::uint8_t> image;
  for (std::size_t i = 0; i < pixels; ++i) {
    const auto [r, g, b] = pattern[i % pattern.size()];
    image.insert(image.end(), {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)});
  }
  return image;
}

Colour Entry(const std::vector<std::uint8_t>& palette, int i) {
  return {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
}

TEST(CTexturePaletteBuilder, EntriesAreTheMeansOfPureBoxesAndTheRestIsLeft) {
  // Boxes are split at their median until none has an error, so every entry written is one
  // of the image's colours; entries past the boxes keep what they held.
  const Colour untouched{0x77, 0x77, 0x77};
  struct Case {
    const char* what;
    std::vector<Colour> pattern;
    std::size_t pixels;
    std::set<Colour> entries;
  };
  const Case cases[] = {
      {"one colour", {{200, 100, 50}}, 400, {{200, 100, 50}}},
      {"fewer than ten pixels: pixel 0 alone", {{1, 2, 3}, {250, 250, 250}}, 9, {{1, 2, 3}}},
      {"two colours", {{255, 0, 0}, {0, 0, 255}}, 1000, {{255, 0, 0}, {0, 0, 255}}},
  };
  for (const Case& c : cases) {
    const auto image = Image(c.pattern, c.pixels);
    std::vector<std::uint8_t> palette(768, 0x77);
    ASSERT_EQ(CTexturePaletteBuilder().Build(image.data(), static_cast<unsigned>(c.pixels), 255, palette.data()), 1)
        << c.what;
    std::set<Colour> chosen;
    int written = 0;
    while (written < 256 && Entry(palette, written) != untouched) chosen.insert(Entry(palette, written++));
    EXPECT_EQ(chosen, c.entries) << c.what;
    for (int i = written; i < 256; ++i) ASSERT_EQ(Entry(palette, i), untouched) << c.what << " " << i;
  }
  // A single colour gives exactly one entry.
  const auto one = Image({{200, 100, 50}}, 400);
  std::vector<std::uint8_t> palette(768, 0x77);
  ASSERT_EQ(CTexturePaletteBuilder().Build(one.data(), 400, 255, palette.data()), 1);
  EXPECT_EQ(Entry(palette, 1), untouched);
}

TEST(CTexturePaletteBuilder, StopsAtTheColoursAskedForAndSplitsTheWidestChannel) {
  // A green ramp of 64 steps: four colours split it into four green quarters.
  std::vector<Colour> ramp;
  for (int g = 0; g < 256; g += 4) ramp.emplace_back(10, g, 20);
  const auto image = Image(ramp, 64 * 100);
  std::vector<std::uint8_t> palette(768, 0x77);
  ASSERT_EQ(CTexturePaletteBuilder().Build(image.data(), 64 * 100, 4, palette.data()), 1);
  std::vector<int> greens;
  for (int i = 0; i < 4; ++i) {
    const auto [r, g, b] = Entry(palette, i);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(b, 20);
    greens.push_back(g);
  }
  std::sort(greens.begin(), greens.end());
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(greens[i], 32 + 64 * i, 12) << i;
  EXPECT_EQ(Entry(palette, 4), Colour(0x77, 0x77, 0x77));
}

TEST(CTexturePaletteBuilder, NoPixelsLeaveThePaletteAsItWas) {
  std::vector<std::uint8_t> palette(768, 0x77);
  const std::uint8_t pixel[3] = {1, 2, 3};
  EXPECT_EQ(CTexturePaletteBuilder().Build(pixel, 0, 255, palette.data()), 0);
  EXPECT_EQ(palette[0], 0x77);
}

}  // namespace
