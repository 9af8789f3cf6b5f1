// Reading the TGA samples in data/tga: the layouts the codec reads, with the pixels they
// must give, and broken files named after the fault they carry, which must be refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "imaging/data_file.h"
#include "imaging/image/image_buf.h"
#include "imaging/image/img_codec.h"

namespace {

std::string TgaSample(const std::string& name) { return VXQ_IMAGES_TEST_DIR "/data/tga/" + name; }

struct Sample {
  const char* file;
  int32_t width, height, bytesPerPixel;  // bytesPerPixel 0: the file is refused
  std::vector<uint8_t> pixels;           // image bytes, rows top to bottom
  std::vector<uint8_t> palette;          // the first palette entries, for 1-byte images
};

const Sample kSamples[] = {
    // Rows are stored bottom row first unless the descriptor's bit 5 says otherwise.
    {"bgr24_bottom_up.tga", 2, 2, 3, {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}, {}},
    {"bgr24_top_down_0x28.tga", 2, 2, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}},
    // Without footer the attributes type is 4: 32-bit pixels are only reordered.
    {"bgra32_no_footer.tga", 2, 1, 4, {10, 20, 30, 128, 0, 0, 0, 0}, {}},
    // Attributes type 0: the alpha bytes hold nothing, the pixels are opaque.
    {"bgra32_attributes_no_alpha.tga", 2, 1, 4, {10, 20, 30, 255, 0, 0, 0, 255}, {}},
    // Straight alpha is kept as it is: the image holds straight R, G, B, A.
    {"bgra32_rle_straight_alpha.tga", 3, 1, 4, {1, 2, 3, 64, 1, 2, 3, 64, 4, 5, 6, 0}, {}},
    // 16 bits without attribute bits: bit 15 is not alpha, every pixel is opaque.
    {"rgb555_no_alpha_bits.tga", 2, 1, 4, {248, 0, 0, 255, 0, 248, 0, 255}, {}},
    {"rgb555_one_alpha_bit.tga", 2, 1, 4, {248, 0, 0, 0, 0, 248, 0, 255}, {}},
    {"colormap24_rle.tga", 4, 1, 1, {2, 2, 2, 0}, {255, 0, 0, 0, 255, 0, 0, 0, 255}},
    {"colormap16.tga", 2, 1, 1, {1, 0}, {0, 0, 248, 0, 248, 0}},
    {"colormap32.tga", 2, 1, 4, {7, 6, 5, 8, 3, 2, 1, 4}, {}},
    {"grey_rle.tga", 3, 1, 3, {0, 0, 0, 128, 128, 128, 255, 255, 255}, {}},
    // A run of 128 pixels in a 4-pixel image: the image is filled, nothing more.
    {"rle_run_past_image.tga", 2, 2, 3, {3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1}, {}},
    {"colormap_longer_than_256.tga", 0, 0, 0, {}, {}},
    {"colormap_empty.tga", 0, 0, 0, {}, {}},
    {"colormapped_top_down.tga", 0, 0, 0, {}, {}},
    {"rows_truncated.tga", 0, 0, 0, {}, {}},
    {"rle_truncated.tga", 0, 0, 0, {}, {}},
    {"size_beyond_data.tga", 0, 0, 0, {}, {}},
    {"shorter_than_footer.tga", 0, 0, 0, {}, {}},
    {"truecolor24_in_grey_type.tga", 0, 0, 0, {}, {}},
};

TEST(TgaReadTest, SamplesLoadAsExpectedOrAreRefused) {
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.file);
    CImageBuf image;
    const int loaded = image.LoadFromFile(TgaSample(s.file).c_str());
    ASSERT_EQ(loaded, s.bytesPerPixel != 0 ? 1 : 0);
    if (!loaded) {
      EXPECT_EQ(image.pixels, nullptr);
      continue;
    }
    EXPECT_EQ(image.width, s.width);
    EXPECT_EQ(image.height, s.height);
    ASSERT_EQ(image.bytesPerPixel, s.bytesPerPixel);
    EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + s.pixels.size()), s.pixels);
    if (s.bytesPerPixel == 1) {
      ASSERT_NE(image.palette, nullptr);
      EXPECT_EQ(std::vector<uint8_t>(image.palette, image.palette + s.palette.size()), s.palette);
    } else {
      EXPECT_EQ(image.palette, nullptr);
    }
  }
}

TEST(TgaReadTest, HeaderOnlyAgreesWithLoadOnTheLayout) {
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.file);
    CImageBuf image;
    ASSERT_EQ(image.Open(TgaSample(s.file).c_str()), 1);
    const int read = image.codec->ReadHeader();
    // Truncated data is found only by loading; the layout is known from the header.
    const std::string name = s.file;
    const bool layoutOnly = name == "rows_truncated.tga" || name == "rle_truncated.tga" || name == "size_beyond_data.tga";
    EXPECT_EQ(read, s.bytesPerPixel != 0 || layoutOnly ? 1 : 0);
    if (s.bytesPerPixel != 0) {
      EXPECT_EQ(image.width, s.width);
      EXPECT_EQ(image.height, s.height);
      EXPECT_EQ(image.bytesPerPixel, s.bytesPerPixel);
      EXPECT_EQ(image.pixels, nullptr);
    }
  }
}

TEST(TgaReadTest, ClaimedSizeAboveTheLimitIsRefusedBeforeReading) {
  // A well-formed 64 x 64 RGB file, found by its footer, refused once the pixel limit
  // is below its 12 KiB.
  std::vector<uint8_t> file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 64, 0, 24, 0};
  file.resize(file.size() + 64 * 64 * 3 + 8, 0x55);
  std::fill(file.end() - 8, file.end(), 0);
  const std::string signature = "TRUEVISION-XFILE.";
  file.insert(file.end(), signature.begin(), signature.end());
  file.push_back(0);
  CDataFile data(file.data(), uint32_t(file.size()));
  CImageBuf image;
  ASSERT_TRUE(image.OpenData(&data, "x.tga"));
  const size_t limit = MaxImageBytes();
  SetMaxImageBytes(64 * 64 * 3 - 1);
  EXPECT_EQ(image.codec->Load(), 0);
  SetMaxImageBytes(limit);
  EXPECT_EQ(image.codec->Load(), 1);
}

}  // namespace
