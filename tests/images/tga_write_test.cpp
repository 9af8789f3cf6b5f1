// Writing TGA files: the header for each kind of image, the run-length packets, the
// extension area and footer, refusals, and loading our own files back.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "imaging/data_file.h"
#include "imaging/image/image_buf.h"
#include "imaging/image/img_codec.h"
#include "imaging/scratch_folder.h"
#include "imaging/tga/tga_format.h"
#include "platform/le_bytes.h"

namespace {

// The run-length test's images carry a palette, so their first packet lies at 18 + 768 = 786,
// behind the header and 256 map entries of 3 bytes.
constexpr size_t kHeader = 18;
constexpr size_t kColorMap = 768;

// An image over buffers owned by the test.
struct TestImage {
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;
  CImageBuf image;

  // `image` borrows pixels.data() and palette.data(), so neither vector may be resized afterwards,
  // or the codec would read through stale pointers.
  TestImage(int32_t width, int32_t height, int32_t bpp, std::vector<uint8_t> bytes, bool withPalette = false)
      : pixels(std::move(bytes)) {
    image.width = width;
    image.height = height;
    image.bytesPerPixel = bpp;
    image.pixels = pixels.data();
    if (withPalette) {
      palette.resize(CImageBuf::kPaletteBytes);
      // Stepping by 7 makes the three bytes of an entry differ, so a swapped colour order shows:
      // entry 0 is 3, 10, 17.
      for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i * 7 + 3);
      image.palette = palette.data();
    }
  }
  ~TestImage() { image.Reset(); }  // codec released, nothing of ours freed
};

// A packet starts with count - 1 for literal pixels and with 128 + count - 1 for a run, up to 128
// pixels in either. So A, A, A becomes 130, A, and 300 equal pixels split into 128 + 128 + 44,
// with the headers 255, 255 and 171.
TEST(TgaWriteTest, RowsAreRunLengthEncodedOnTheirOwn) {
  const uint8_t A = 10, B = 11, C = 12, D = 13, E = 14;
  std::vector<uint8_t> long_row(300, E);
  struct Case {
    const char* what;
    std::vector<uint8_t> row;
    std::vector<uint8_t> packets;
  };
  std::vector<uint8_t> three_runs = {255, E, 255, E, 171, E};
  // Pixels 0 to 127 fill one literal packet, header 127. Pixel 128 equals pixel 129, so the two
  // must form the run 129, 128 instead of the first being left as a lone literal.
  std::vector<uint8_t> literal_then_run(129, A);
  for (size_t i = 0; i < 129; ++i) literal_then_run[i] = uint8_t(i);
  literal_then_run.push_back(128);  // pixel 128 starts a stretch with pixel 129
  std::vector<uint8_t> literal_packets = {127};
  for (int i = 0; i < 128; ++i) literal_packets.push_back(uint8_t(i));
  literal_packets.insert(literal_packets.end(), {129, 128});
  const Case cases[] = {
      {"runs around a literal", {A, A, A, B, C, D, D}, {130, A, 1, B, C, 129, D}},
      {"300 equal pixels", long_row, three_runs},
      {"129 single pixels then a pair", literal_then_run, literal_packets},
      {"one pixel", {B}, {0, B}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two rows: the second repeats the first reversed, so packets never join rows.
    const int32_t width = int32_t(c.row.size());
    // Memory holds the top row first, the file the bottom row. The row stored second therefore
    // begins with the pixel that ended the first: with 300 equal pixels, an encoder running on
    // across the border would write 255 as its third header, not 171.
    std::vector<uint8_t> pixels(c.row.rbegin(), c.row.rend());
    pixels.insert(pixels.end(), c.row.begin(), c.row.end());
    TestImage t(width, 2, 1, pixels, true);
    CDataFile memory("");
    ASSERT_TRUE(memory.Reopen(CDataFile::kModeWrite));
    ASSERT_TRUE(CreateCodec(&t.image, kImageFormatTga, &memory, 0));
    ASSERT_EQ(t.image.codec->Save(), 1);
    const uint8_t* data = memory.GetBuffer();
    // The bottom row (c.row) comes first.
    const std::vector<uint8_t> first(data + kHeader + kColorMap, data + kHeader + kColorMap + c.packets.size());
    EXPECT_EQ(first, c.packets);
  }
}

TEST(TgaWriteTest, HeaderExtensionAreaAndFooterFollowTheImage) {
  struct Case {
    int32_t bpp;
    bool palette;
    // Image types 9 and 10 are the run-length forms of colour-mapped and true-colour. Descriptor
    // bit 5 is clear in these cases because rows go bottom first; the low bits count the alpha
    // bits, 8 for 32-bit pixels.
    uint8_t mapType, imageType, mapBits, depth, descriptor, attributes;
    uint16_t mapLength;
  };
  const Case cases[] = {
      {1, true, 1, 9, 24, 8, 0, 0, 256},
      {3, false, 0, 10, 0, 24, 0, 0, 0},
      {4, false, 0, 10, 0, 32, 8, 3, 0},  // straight alpha, declared as such
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpp);
    TestImage t(3, 2, c.bpp, std::vector<uint8_t>(size_t(6 * c.bpp), 9), c.palette);
    CDataFile memory("");
    ASSERT_TRUE(memory.Reopen(CDataFile::kModeWrite));
    ASSERT_TRUE(CreateCodec(&t.image, kImageFormatTga, &memory, 0));
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(t.image.codec->Save(), 1);
    const uint8_t* d = memory.GetBuffer();
    const uint32_t size = memory.GetSize();
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(d[1], c.mapType);
    EXPECT_EQ(d[2], c.imageType);
    EXPECT_EQ(le::Get16(d + 3), 0);
    EXPECT_EQ(le::Get16(d + 5), c.mapLength);
    EXPECT_EQ(d[7], c.mapBits);
    EXPECT_EQ(le::Get16(d + 12), 3);
    EXPECT_EQ(le::Get16(d + 14), 2);
    EXPECT_EQ(d[16], c.depth);
    EXPECT_EQ(d[17], c.descriptor);
    if (c.palette) {
      // Without an ID field the map starts right behind the header. The palette is R, G, B, so the
      // first byte in the file is the blue of entry 0, which is 17.
      EXPECT_EQ(d[18], t.palette[2]);  // colour map as B, G, R
    }

    ASSERT_GT(size, 26u + 495u);
    // The footer is located from the end of the file, and the extension area it points to must sit
    // directly before it.
    const uint8_t* footer = d + size - 26;
    const uint32_t extension = le::Get32(footer);
    EXPECT_EQ(extension, size - 26 - 495);
    EXPECT_EQ(le::Get32(footer + 4), 0u);
    // The explicit length 18 keeps the closing NUL in the comparison.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(footer + 8), 18), std::string("TRUEVISION-XFILE.\0", 18));
    const uint8_t* e = d + extension;
    EXPECT_EQ(le::Get16(e), 495);
    EXPECT_STREQ(reinterpret_cast<const char*>(e + 2), "LM2400 Image Manager");
    EXPECT_STREQ(reinterpret_cast<const char*>(e + 426), "LM2400 Image Manager");
    EXPECT_EQ(le::Get16(e + 467), 1);
    EXPECT_EQ(e[469], ' ');
    EXPECT_EQ(le::Get16(e + 478), 1000);
    EXPECT_EQ(e[494], c.attributes);
    // Stamped with the local time of writing.
    std::tm local{};
    // The clock may move on between `before` and Save, so only year and month are compared here;
    // the test with a fixed time checks the whole stamp.
    localtime_r(&before, &local);
    EXPECT_EQ(le::Get16(e + 371), local.tm_year + 1900);
    EXPECT_EQ(le::Get16(e + 367), local.tm_mon + 1);
  }
}

TEST(TgaWriteTest, ExtensionAreaStampsTheTimeOfWriting) {
  std::tm written{};
  // std::tm counts years from 1900 and months from 0, so 109 and 2 must come out as 2009 and 3.
  written.tm_year = 2009 - 1900;
  written.tm_mon = 2;
  written.tm_mday = 5;
  written.tm_hour = 14;
  written.tm_min = 7;
  written.tm_sec = 9;
  uint8_t area[tgafmt::kExtensionSize];
  tgafmt::SerializeExtension(tgafmt::WriterExtension(written, 0), area);
  const uint16_t expected[6] = {3, 5, 2009, 14, 7, 9};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(le::Get16(area + 367 + 2 * i), expected[i]) << i;
  EXPECT_EQ(le::Get16(area + 474), 1);
  EXPECT_EQ(le::Get16(area + 476), 1);
}

TEST(TgaWriteTest, RefusesImagesItCannotStore) {
  struct Case {
    const char* what;
    int32_t width, height, bpp;
    bool palette;
  };
  const Case cases[] = {
      {"1 byte without palette", 2, 2, 1, false},
      {"2 bytes per pixel", 2, 2, 2, false},
      {"wider than 65535", 65536, 1, 3, false},
      {"no rows", 2, 0, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestImage t(c.width, c.height, c.bpp, std::vector<uint8_t>(size_t(c.width) * 4 + 8), c.palette);
    CDataFile memory("");
    ASSERT_TRUE(memory.Reopen(CDataFile::kModeWrite));
    ASSERT_TRUE(CreateCodec(&t.image, kImageFormatTga, &memory, 0));
    EXPECT_EQ(t.image.codec->Save(), 0);
    // CreateCodec accepts these images and Save refuses them. The empty file shows that it does so
    // before writing a first byte.
    EXPECT_EQ(memory.GetSize(), 0u);
  }
}

class TgaFileTest : public ScratchFolder {};

TEST_F(TgaFileTest, OurFilesLoadBackUnchanged) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < 40 * 3; ++i) {
    const uint8_t v = uint8_t(i < 60 ? 200 : i * 37);  // a long run, then varied pixels
    // The third byte counts i, so neighbouring rgb and rgba pixels differ. The run of 60 equal
    // pixels exists only in `indices`, where the 40-pixel rows cut it into 40 and 20.
    rgba.insert(rgba.end(), {v, uint8_t(v ^ 0x5A), uint8_t(i), uint8_t(i * 11)});
  }
  std::vector<uint8_t> rgb, indices;
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgb.insert(rgb.end(), rgba.begin() + long(i), rgba.begin() + long(i) + 3);
    indices.push_back(rgba[i]);
  }
  struct Case {
    int32_t bpp;
    std::vector<uint8_t>* bytes;
  };
  for (const Case& c : {Case{1, &indices}, Case{3, &rgb}, Case{4, &rgba}}) {
    SCOPED_TRACE(c.bpp);
    TestImage t(40, 3, c.bpp, *c.bytes, c.bpp == 1);
    const std::string path = At("round.tga");
    ASSERT_EQ(t.image.SaveToFile(path.c_str()), 1);
    CImageBuf loaded;
    ASSERT_EQ(loaded.LoadFromFile(path.c_str()), 1);
    ASSERT_EQ(loaded.bytesPerPixel, c.bpp);
    EXPECT_EQ(std::vector<uint8_t>(loaded.pixels, loaded.pixels + c.bytes->size()), *c.bytes);
    if (c.bpp == 1) {
      EXPECT_EQ(std::vector<uint8_t>(loaded.palette, loaded.palette + 768), t.palette);
    }
  }
}

// The old bytes and the single directory entry show that a refused save neither truncates its
// target nor leaves a temporary file beside it.
TEST_F(TgaFileTest, FailedSaveLeavesTheOldFileAlone) {
  const std::string path = At("keep.tga");
  WriteBytes(path, "the old picture");
  TestImage t(2, 2, 1, {1, 2, 3, 4});  // 1 byte per pixel without palette: refused
  EXPECT_EQ(t.image.SaveToFile(path.c_str()), 0);
  EXPECT_EQ(ReadBytes(path), "the old picture");
  EXPECT_EQ(Listing(), std::vector<std::string>{"keep.tga"});
}

}  // namespace
