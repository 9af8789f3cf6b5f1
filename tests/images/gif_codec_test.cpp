// GIF files: our GIF87a files judged by giftopnm and ImageMagick, ImageMagick's
// interlaced and plain files read by us, and broken samples named after their fault.
#include <gtest/gtest.h>

#include "image_buf_support.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class GifCodecTest : public ScratchFolder {
 protected:
  Rgb24 NetpbmView(const std::string& path) {
    std::string report;
    EXPECT_EQ(Run("(giftopnm " + Quote(path) + " > " + Quote(path + ".ppm") + ")", &report), 0) << report;
    return ParsePpm(ReadBytes(path + ".ppm"));
  }
  // A 1-byte picture of `colours` palette entries; noise keeps LZW strings short so the
  // table fills and clear codes follow.
  static OwnedImage Indexed(int32_t width, int32_t height, uint32_t seed, int colours) {
    std::vector<uint8_t> indices(size_t(width) * height), palette;
    uint32_t x = seed * 2654435761u + 1;
    for (auto& i : indices) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      i = uint8_t(x % uint32_t(colours));
    }
    for (int i = 0; i < colours; ++i) palette.insert(palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
    return OwnedImage(width, height, std::move(indices), std::move(palette));
  }
};

TEST_F(GifCodecTest, OurFilesReadBackUnchangedByGiftopnm) {
  struct {
    const char* name;
    OwnedImage picture;
  } cases[] = {
      {"noise256.gif", Indexed(257, 199, 3, 256)},   // many clear codes
      {"noise5.gif", Indexed(64, 3, 4, 5)},
      {"one.gif", Indexed(1, 1, 5, 2)},
      {"flat.gif", OwnedImage(300, 300, std::vector<uint8_t>(90000, 7), std::vector<uint8_t>(768, 9))},
  };
  for (auto& c : cases) {
    CImageBuf& image = c.picture.image;
    ASSERT_EQ(image.SaveToFile(At(c.name).c_str()), 1) << c.name;
    EXPECT_EQ(ReadBytes(At(c.name)).substr(0, 6), "GIF87a");
    EXPECT_EQ(NetpbmView(At(c.name)), RgbOf(image)) << c.name;
    CImageBuf back;
    ASSERT_EQ(back.LoadFromFile(At(c.name).c_str()), 1) << c.name;
    EXPECT_EQ(RgbOf(back), RgbOf(image)) << c.name;
  }
  std::string report;
  EXPECT_EQ(Run("identify " + Quote(At("flat.gif")), &report), 0) << report;
}

TEST_F(GifCodecTest, GreyImageGetsARampAndOtherLayoutsAreRefused) {
  OwnedImage grey(3, 1, {0, 128, 255}, {});
  ASSERT_EQ(grey.image.SaveToFile(At("grey.gif").c_str()), 1);
  EXPECT_EQ(NetpbmView(At("grey.gif")), (Rgb24{3, 1, {0, 0, 0, 128, 128, 128, 255, 255, 255}}));
  OwnedImage rgb(Rgb24{1, 1, {1, 2, 3}});
  EXPECT_EQ(rgb.image.SaveToFile(At("rgb.gif").c_str()), 0);
}

TEST_F(GifCodecTest, ReadsImageMagickInterlacedAndPlainFiles) {
  const Rgb24 picture = TestPicture(45, 29, 7, 6);
  WriteBytes(At("in.ppm"), PpmBytes(picture));
  for (const char* interlace : {"GIF", "None"}) {
    std::string report;
    ASSERT_EQ(Run("cd " + Quote(root_) + " && convert in.ppm -interlace " + interlace + " out.gif", &report), 0)
        << report;
    EXPECT_EQ(ReadBytes(At("out.gif"))[10] & 0x80, 0x80);  // one global table
    CImageBuf image;
    ASSERT_EQ(image.LoadFromFile(At("out.gif").c_str()), 1) << interlace;
    EXPECT_EQ(RgbOf(image), picture) << interlace;
  }
}

TEST(GifSamples, BrokenFilesFailOrStopCleanly) {
  const Rgb24 full{4, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255,  //
                          255, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0,  //
                          0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255}};
  const Rgb24 local{4, 3, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120,  //
                           100, 110, 120, 70, 80, 90, 40, 50, 60, 10, 20, 30,  //
                           40, 50, 60, 40, 50, 60, 70, 80, 90, 70, 80, 90}};
  // Decoding stops at the fault; the rows not reached hold index 0 (red).
  Rgb24 firstPixelOnly{4, 3, {}};
  for (int i = 0; i < 12; ++i) firstPixelOnly.bytes.insert(firstPixelOnly.bytes.end(), {255, 0, 0});
  firstPixelOnly.bytes[0] = 0;  // the one decoded pixel: index 1 (green)
  firstPixelOnly.bytes[1] = 255;
  const struct {
    const char* file;
    bool loads;
    const Rgb24* expected;
  } cases[] = {
      {"comma_inside_extension.gif", true, &full},
      {"local_color_table_only.gif", true, &local},
      {"min_code_size_12.gif", false, nullptr},
      {"no_image.gif", false, nullptr},
      {"code_past_next_free.gif", true, &firstPixelOnly},
  };
  for (const auto& c : cases) {
    CImageBuf image;
    ASSERT_EQ(image.LoadFromFile(SamplePath(std::string("gif/") + c.file).c_str()), c.loads ? 1 : 0) << c.file;
    if (c.expected) {
      EXPECT_EQ(RgbOf(image), *c.expected) << c.file;
    }
  }
}

TEST(GifSamples, TruncatedDataLeavesZeroedRows) {
  // Blocks of the picture's size filled and freed just before: the load is likely handed
  // memory that held other bytes.
  std::vector<void*> dirty;
  for (int i = 0; i < 4; ++i) dirty.push_back(std::memset(std::malloc(32), 0xAB, 32));
  for (void* block : dirty) std::free(block);
  CImageBuf image;
  ASSERT_EQ(image.LoadFromFile(SamplePath("gif/truncated_data.gif").c_str()), 1);
  ASSERT_EQ(image.width * image.height, 12);
  EXPECT_EQ(image.pixels[11], 0);  // never decoded, yet defined
}

TEST(GifSamples, StringsLongerThan1024BytesDecodeWhole) {
  // One run of index 1 coded as ever longer strings, the last 1100 pixels long.
  CImageBuf image;
  ASSERT_EQ(image.LoadFromFile(SamplePath("gif/string_longer_than_1024.gif").c_str()), 1);
  const size_t count = size_t(image.width) * image.height;
  ASSERT_EQ(count, 1100u * 1101u / 2u);
  EXPECT_EQ(std::count(image.pixels, image.pixels + count, 1), std::ptrdiff_t(count));
}

}  // namespace
