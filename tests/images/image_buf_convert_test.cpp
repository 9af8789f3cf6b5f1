// Converting between pixel layouts and sizes, and the memory-dependent size cap.
#include <gtest/gtest.h>

#include "image_buf_support.h"
#include "imaging/image/image_size_cap.h"
#include "imaging/image/img_codec.h"
#include "platform/heap.h"

namespace {

// A destination whose converted pixels (and palette) come from the heap and are freed here.
struct Converted {
  CImageBuf image;
  // Set to false when the pixels belong to another image or none were made, so the destructor
  // frees nothing.
  bool owns = true;
  // Zero for a size or for bpp makes ConvertFrom take the source's value.
  Converted(int32_t width, int32_t height, int32_t bpp) {
    image.width = width;
    image.height = height;
    image.bytesPerPixel = bpp;
  }
  ~Converted() {
    if (owns) {
      HeapFree(image.pixels);
      HeapFree(image.palette);
    }
    // Cleared in both cases: image is destroyed after this body and must not find pointers already
    // freed or owned elsewhere.
    image.pixels = nullptr;
    image.palette = nullptr;
  }
  std::vector<uint8_t> Bytes() const {
    return {image.pixels, image.pixels + size_t(image.width) * image.height * image.bytesPerPixel};
  }
};

TEST(ConvertFrom, PixelLayoutsFollowTheWeights) {
  OwnedImage rgb(Rgb24{2, 1, {255, 0, 0, 255, 128, 0}});
  Converted grey(0, 0, 1);
  ASSERT_EQ(CImageBuf::ConvertFrom(&grey.image, &rgb.image, 0), 1);
  // Shifting right by 8 drops the fraction: 77 * 255 = 19635 gives 76, and 38835 gives 151.
  EXPECT_EQ(grey.Bytes(), (std::vector<uint8_t>{76, (77 * 255 + 150 * 128) >> 8}));
  EXPECT_EQ(grey.image.width, 2);  // zero size taken from the source

  Converted rgb555(0, 0, 2);
  ASSERT_EQ(CImageBuf::ConvertFrom(&rgb555.image, &rgb.image, 0), 1);
  // Red sits in the low five bits: 255 becomes 31 and green 128 becomes 16, so 16 << 5 | 31 =
  // 0x21F.
  EXPECT_EQ(rgb555.Bytes()[2] | (rgb555.Bytes()[3] << 8), 0x021F);

  Converted rgba(0, 0, 4);
  ASSERT_EQ(CImageBuf::ConvertFrom(&rgba.image, &rgb555.image, CImageBuf::kConvertSwapRedBlue), 1);
  // The five bits return as the high bits of a byte, 31 << 3 = 248, so the lost low bits stay
  // zero; the swap puts red third, and the fourth byte is 0.
  EXPECT_EQ(rgba.Bytes(), (std::vector<uint8_t>{0, 0, 248, 0, 0, 128, 248, 0}));
}

TEST(ConvertFrom, SharesWithFlagsZeroAndCopiesOtherwise) {
  OwnedImage rgb(Rgb24{2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}});
  Converted view(0, 0, 0);
  view.owns = false;
  ASSERT_EQ(CImageBuf::ConvertFrom(&view.image, &rgb.image, 0), 1);
  EXPECT_EQ(view.image.pixels, rgb.image.pixels);

  Converted swapped(0, 0, 0);
  ASSERT_EQ(CImageBuf::ConvertFrom(&swapped.image, &rgb.image, CImageBuf::kConvertSwapRedBlue), 1);
  EXPECT_NE(swapped.image.pixels, rgb.image.pixels);
  EXPECT_EQ(swapped.Bytes(), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));

  Converted flipped(0, 0, 0);
  ASSERT_EQ(CImageBuf::ConvertFrom(&flipped.image, &rgb.image, CImageBuf::kConvertFlip), 1);
  EXPECT_EQ(flipped.Bytes(), (std::vector<uint8_t>{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));

  CImageBuf empty;
  Converted none(0, 0, 0);
  none.owns = false;
  EXPECT_EQ(CImageBuf::ConvertFrom(&none.image, &empty, 0), 0);
}

TEST(ConvertFrom, PalettedSourceGivesPaletteCopyOrColours) {
  OwnedImage indexed(2, 1, {0, 1}, {10, 20, 30, 40, 50, 60});
  Converted copy(0, 0, 0);
  // With a single row the flip changes no pixel order, but the non-zero flag still gives a copy
  // instead of a shared buffer.
  ASSERT_EQ(CImageBuf::ConvertFrom(&copy.image, &indexed.image, CImageBuf::kConvertFlip), 1);
  ASSERT_NE(copy.image.palette, nullptr);
  EXPECT_NE(copy.image.palette, indexed.image.palette);
  EXPECT_EQ(copy.image.palette[3], 40);

  Converted colours(4, 1, 3);  // enlarging: nearest sampling, no averaging
  ASSERT_EQ(CImageBuf::ConvertFrom(&colours.image, &indexed.image, CImageBuf::kConvertBoxAverage), 1);
  EXPECT_EQ(colours.Bytes(), (std::vector<uint8_t>{10, 20, 30, 10, 20, 30, 40, 50, 60, 40, 50, 60}));
  EXPECT_EQ(colours.image.palette, nullptr);
}

TEST(ConvertFrom, BoxAveragingSharesBoundaryColumns) {
  // 4 -> 2 columns: boxes are columns 0..2 and 2..3, both ends included.
  OwnedImage grey(4, 1, {10, 20, 30, 40}, {});
  Converted half(2, 1, 1);
  ASSERT_EQ(CImageBuf::ConvertFrom(&half.image, &grey.image, CImageBuf::kConvertBoxAverage), 1);
  EXPECT_EQ(half.Bytes(), (std::vector<uint8_t>{20, 35}));

  Converted nearest(2, 1, 1);
  // Without averaging, column x takes the one source column x * 4 / 2, here 0 and 2.
  ASSERT_EQ(CImageBuf::ConvertFrom(&nearest.image, &grey.image, 0), 1);
  EXPECT_EQ(nearest.Bytes(), (std::vector<uint8_t>{10, 30}));

  // Changing the layout while averaging: grey first, then the boxes.
  OwnedImage rgb(Rgb24{3, 1, {255, 0, 0, 0, 255, 0, 0, 0, 255}});
  Converted one(1, 1, 1);
  ASSERT_EQ(CImageBuf::ConvertFrom(&one.image, &rgb.image, CImageBuf::kConvertBoxAverage), 1);
  // The order shows in the result: the truncated greys 76, 149 and 28 average to 84, while
  // averaging the colours first would give 85 per channel and a grey of 85.
  EXPECT_EQ(one.Bytes(), (std::vector<uint8_t>{(76 + 149 + 28) / 3}));
}

class SizeCapTest : public ::testing::Test {
 protected:
  // 256 MiB gives a side limit of 1024, which the expected sizes below rest on; TearDown undoes
  // the override so that it does not reach later tests.
  void SetUp() override { OverridePhysicalMemory(uint64_t{256} << 20); }
  void TearDown() override { OverridePhysicalMemory(0); }
};

TEST_F(SizeCapTest, SideLimitFollowsMemory) {
  const struct {
    uint64_t mebibytes;
    int32_t side;
  } cases[] = {{128, 1024}, {256, 1024}, {257, 1536}, {512, 1536}, {1024, 3072}, {1025, 4096}, {6144, 4096}};
  // Each step includes its upper bound: 256 MiB still gives 1024, 257 already 1536.
  for (const auto& c : cases) EXPECT_EQ(ImageSideForMemory(c.mebibytes << 20), c.side) << c.mebibytes;
  EXPECT_EQ(MaxImageSide(), 1024);
  OverridePhysicalMemory(uint64_t{512} << 20);
  EXPECT_EQ(MaxImageSide(), 1536);
  OverridePhysicalMemory(0);
  EXPECT_GE(MaxImageSide(), 1024);  // the machine's own figure
}

TEST_F(SizeCapTest, ShorterSideIsCapped) {
  const struct {
    int32_t width, height, cappedWidth, cappedHeight;
  } cases[] = {{3000, 2000, 1536, 1024}, {2000, 3000, 1024, 1536}, {1025, 3000, 1024, 2997},
               {1024, 5000, 1024, 5000}, {5000, 5000, 1024, 1024}, {2000000000, 1100, 1861818181, 1024}};
  for (const auto& c : cases) {
    CImageBuf image;
    image.width = c.width;
    image.height = c.height;
    // The longer side is scaled by 1024 / shorter side and truncated: 3000 * 1024 / 1025 = 2997.07
    // gives 2997. 1024x5000 stays as it is, since only the shorter side counts. In the last case
    // 2000000000 * 1024 exceeds 32 bits, so the product needs a wider type.
    EXPECT_EQ(CapImageSize(&image, 1), 1);
    EXPECT_EQ(image.width, c.cappedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(image.height, c.cappedHeight) << c.width << "x" << c.height;
  }
  CImageBuf failed;
  EXPECT_EQ(CapImageSize(&failed, 0), 0);
}

TEST_F(SizeCapTest, PixelsAreAveragedIntoTheCodecsNewBuffer) {
  CImageBuf image;
  ASSERT_EQ(CreateCodec(&image, kImageFormatBmp, nullptr, 0), 1);
  image.width = 2048;
  image.height = 1030;
  image.bytesPerPixel = 1;
  image.pixels = CImgCodec::AllocatePixels(2048, 1030, 1);  // the codec owns it
  // Two flat halves, so away from the seam the averages stay exactly 0 and 200.
  for (int32_t y = 0; y < 1030; ++y) std::fill_n(image.pixels + size_t(y) * 2048, 2048, uint8_t(y < 515 ? 0 : 200));
  ASSERT_EQ(CapImageSize(&image, 1), 1);
  // 2048 * 1024 / 1030 = 2036.07, truncated.
  EXPECT_EQ(image.width, 2036);
  EXPECT_EQ(image.height, 1024);
  EXPECT_EQ(image.pixels[0], 0);
  EXPECT_EQ(image.pixels[size_t(1023) * 2036 + 2035], 200);
  image.Reset();  // the sanitizers see the new buffer freed by the codec
}

}  // namespace
