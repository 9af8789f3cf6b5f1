// BMP files: our files judged by bmptopnm, ImageMagick's files read by us, and broken
// samples named after the fault they catch.
#include <gtest/gtest.h>

#include "image_buf_support.h"
#include "imaging/image/image_size_cap.h"

namespace {

// Checks the BMP codec in both directions. CImageBuf pictures are saved, their bytes compared with
// the expected layout, and the files converted by bmptopnm and parsed back to RGB through
// NetpbmView; the other way round, files made by convert are loaded and compared with the picture
// they came from. The BmpSamples tests need no scratch folder and load stored samples, where a
// refused file must leave no pixels.
class BmpCodecTest : public ScratchFolder {
 protected:
  // What bmptopnm sees in a file.
  Rgb24 NetpbmView(const std::string& path) {
    std::string report;
    // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(Run("(bmptopnm " + Quote(path) + " > " + Quote(path + ".ppm") + ")", &report), 0) << report;
    return ParsePpm(ReadBytes(path + ".ppm"));
  }
};

TEST_F(BmpCodecTest, RgbFileLayoutAndOutsideReading) {
  OwnedImage small(Rgb24{3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}});
  ASSERT_EQ(small.image.SaveToFile(At("small.bmp").c_str()), 1);
  const std::string bytes = ReadBytes(At("small.bmp"));
  // 54 header bytes and two rows of 12: three pixels take 9 bytes, padded to a multiple of four.
  ASSERT_EQ(bytes.size(), 78u);
  // Bottom row first, B, G, R, padded with three zero bytes.
  EXPECT_EQ(bytes.substr(54, 12), std::string("\x0C\x0B\x0A\x0F\x0E\x0D\x12\x11\x10\0\0\0", 12));
  EXPECT_EQ(NetpbmView(At("small.bmp")), RgbOf(small.image));

  OwnedImage picture(TestPicture(37, 23, 5));
  picture.image.dpi = 300;
  ASSERT_EQ(picture.image.SaveToFile(At("picture.bmp").c_str()), 1);
  EXPECT_EQ(NetpbmView(At("picture.bmp")), RgbOf(picture.image));
  CImageBuf back;
  ASSERT_EQ(back.LoadFromFile(At("picture.bmp").c_str()), 1);
  EXPECT_EQ(RgbOf(back), RgbOf(picture.image));
  // The file stores whole pixels per metre: 300 / 0.0254 = 11811.02 becomes 11811, which reads
  // back as about 299.999.
  EXPECT_NEAR(back.dpi, 300, 0.1);

  // A resolution beyond the 32-bit field (a TIFF may claim any) is written as the
  // largest the field holds, never as a wrapped negative value.
  picture.image.dpi = 1e12f;
  ASSERT_EQ(picture.image.SaveToFile(At("huge_dpi.bmp").c_str()), 1);
  ASSERT_EQ(back.LoadFromFile(At("huge_dpi.bmp").c_str()), 1);
  // A float near 5.5e7 moves in steps of 4, so 54546084.63 becomes 54546084, still within the
  // tolerance of 1.
  EXPECT_NEAR(back.dpi, 2147483647 * 0.0254, 1.0);
}

TEST_F(BmpCodecTest, PalettedFileLayoutAndOutsideReading) {
  OwnedImage indexed(5, 1, {0, 1, 2, 1, 0}, {255, 0, 0, 0, 128, 0, 1, 2, 250});
  ASSERT_EQ(indexed.image.SaveToFile(At("indexed.bmp").c_str()), 1);
  const std::string bytes = ReadBytes(At("indexed.bmp"));
  // 54 header bytes and 256 palette entries of 4 bytes make 1078, though only three colours were
  // given; the row of 5 indices is padded to 8.
  ASSERT_EQ(bytes.size(), 1078u + 8u);
  // Entries are stored B, G, R, 0, so the third colour 1, 2, 250 appears as FA 02 01 00.
  EXPECT_EQ(bytes.substr(54, 12), std::string("\0\0\xFF\0\0\x80\0\0\xFA\x02\x01\0", 12));
  EXPECT_EQ(NetpbmView(At("indexed.bmp")), RgbOf(indexed.image));

  OwnedImage grey(2, 1, {1, 2}, {});  // 1 byte without palette: no BMP form
  EXPECT_EQ(grey.image.SaveToFile(At("grey.bmp").c_str()), 0);
}

TEST_F(BmpCodecTest, ReadsImageMagickFilesWith40And124ByteHeaders) {
  const Rgb24 rgb = TestPicture(31, 17, 9);
  const Rgb24 few = TestPicture(31, 17, 9, 6);  // 216 colours at most: ImageMagick writes 8 bits
  WriteBytes(At("rgb.ppm"), PpmBytes(rgb));
  WriteBytes(At("few.ppm"), PpmBytes(few));
  const struct {
    const char* command;
    const Rgb24* expected;
    uint8_t headerSize;
    int bytesPerPixel;
  } cases[] = {
      {"convert rgb.ppm -type TrueColor BMP3:out.bmp", &rgb, 40, 3},
      {"convert rgb.ppm -type TrueColor BMP:out.bmp", &rgb, 124, 3},
      {"convert few.ppm -type Palette -compress None BMP3:out.bmp", &few, 40, 1},
      {"convert few.ppm -type Palette -compress None BMP:out.bmp", &few, 124, 1},
  };
  for (const auto& c : cases) {
    std::string report;
    ASSERT_EQ(Run("cd " + Quote(root_) + " && " + c.command, &report), 0) << report;
    const std::string bytes = ReadBytes(At("out.bmp"));
    ASSERT_GT(bytes.size(), 54u);
    // The info header follows the 14-byte file header and starts with its own size; 40 and 124 fit
    // in the low byte.
    EXPECT_EQ(uint8_t(bytes[14]), c.headerSize) << c.command;
    CImageBuf image;
    ASSERT_EQ(image.LoadFromFile(At("out.bmp").c_str()), 1) << c.command;
    EXPECT_EQ(image.bytesPerPixel, c.bytesPerPixel) << c.command;
    EXPECT_EQ(RgbOf(image), *c.expected) << c.command;
  }
}

TEST(BmpSamples, BrokenFilesFailAndOddOnesLoadRight) {
  // The lower row is the upper one mirrored, so rows loaded upside down or red and blue swapped
  // would both show.
  const Rgb24 expected{4, 2, {255, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0,  //
                              255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}};
  const struct {
    const char* file;
    bool loads;
  } cases[] = {
      {"colors_used_over_256.bmp", false}, {"negative_width.bmp", false},
      {"size_overflow.bmp", false},        {"truncated_rows.bmp", false},
      {"rle_compressed.bmp", false},       {"data_offset_inside_header.bmp", false},
      {"top_down_negative_height.bmp", true}, {"header_124_with_gap.bmp", true},
  };
  for (const auto& c : cases) {
    CImageBuf image;
    ASSERT_EQ(image.LoadFromFile(SamplePath(std::string("bmp/") + c.file).c_str()), c.loads ? 1 : 0) << c.file;
    if (c.loads) {
      EXPECT_EQ(RgbOf(image), expected) << c.file;
    } else {
      EXPECT_EQ(image.pixels, nullptr) << c.file;
    }
  }
}

TEST(BmpSamples, ThirtyTwoBitsLoadAsRgbButHaveNoHeaderOnlyForm) {
  CImageBuf image;
  ASSERT_EQ(image.LoadFromFile(SamplePath("bmp/bits32.bmp").c_str()), 1);
  EXPECT_EQ(RgbOf(image), (Rgb24{2, 2, {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0}}));
  CImageBuf header;
  EXPECT_EQ(header.ReadHeaderOnly(SamplePath("bmp/bits32.bmp").c_str()), 0);
  EXPECT_EQ(header.ReadHeaderOnly(SamplePath("bmp/top_down_negative_height.bmp").c_str()), 1);
  // The height is reported positive for a top-down file, whose header holds it negated.
  EXPECT_EQ(header.height, 2);
  EXPECT_EQ(header.pixels, nullptr);
}

}  // namespace
