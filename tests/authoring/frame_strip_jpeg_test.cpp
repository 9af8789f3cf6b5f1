// A series' frames coded as one strip straight from their block, which it hands back to
// the system as it goes: the very bytes of coding the strip composed in memory first,
// stacked and side by side on pages, though the block's rows go while others are coded.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "authoring/frame_strip_jpeg.h"
#include "imaging/jpeg/jpeg_writer.h"

namespace {

constexpr int kWidth = 300, kHeight = 200, kCount = 4, kQuality = 75;

std::vector<std::uint8_t> Frames() {
  std::vector<std::uint8_t> frames(std::size_t(kWidth) * kHeight * 3 * kCount);
  std::uint32_t x = 7;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    frames[i] = std::uint8_t((i / 3000) * 9 + (x & 31));
  }
  return frames;
}

std::vector<std::uint8_t> Coded(const std::vector<std::uint8_t>& picture, int width, int height) {
  JpegPicture p;
  p.width = width;
  p.height = height;
  p.quality = kQuality;
  p.optimizeCoding = true;
  p.pixels = picture.data();
  std::vector<std::uint8_t> jpeg;
  EXPECT_TRUE(EncodeJpeg(p, &jpeg));
  return jpeg;
}

TEST(FrameStripJpegTest, CodesTheStripAsComposedWhileItsRowsAreReleased) {
  const std::vector<std::uint8_t> original = Frames();
  const std::size_t rowBytes = std::size_t(kWidth) * 3;
  const int pageWidth = kWidth + 81;  // an odd margin: the frame sits one pixel left of centre
  const color page{12, 200, 77};
  std::vector<std::uint8_t> sideBySide(std::size_t(pageWidth) * kCount * kHeight * 3);
  for (std::size_t i = 0; i < sideBySide.size(); i += 3) std::memcpy(&sideBySide[i], &page, 3);
  for (int k = 0; k < kCount; ++k) {
    for (int y = 0; y < kHeight; ++y) {
      std::memcpy(&sideBySide[(std::size_t(y) * pageWidth * kCount + std::size_t(k) * pageWidth + 40) * 3],
                  &original[(std::size_t(k) * kHeight + y) * rowBytes], rowBytes);
    }
  }
  struct Case {
    const char* name;
    bool sideBySide;
    std::vector<std::uint8_t> expected;
  } cases[] = {
      {"stacked", false, Coded(original, kWidth, kHeight * kCount)},
      {"side by side", true, Coded(sideBySide, pageWidth * kCount, kHeight)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> frames = original;
    const FrameStrip strip{frames.data(), kWidth, kHeight, kCount, c.sideBySide, pageWidth, page};
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(EncodeFrameStrip(strip, kQuality, &jpeg));
    EXPECT_EQ(jpeg, c.expected);
  }
}

TEST(FrameStripJpegTest, AStripTallerThanJpegAllowsIsRefused) {
  std::vector<std::uint8_t> frames(std::size_t(2) * 3 * 32760 * 3, 100);
  const FrameStrip strip{frames.data(), 2, 32760, 3, false, 2, {}};
  std::vector<std::uint8_t> jpeg(1);
  EXPECT_FALSE(EncodeFrameStrip(strip, kQuality, &jpeg));
  EXPECT_TRUE(jpeg.empty());
}

}  // namespace
