// Pictures beyond the side cap are shrunk while they are decoded; the result must be the
// pixels of loading the whole picture and capping it afterwards, for every row order
// and sampling the decoders use. The files come from cjpeg and ImageMagick.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "imaging/image/image_buf.h"
#include "imaging/image/image_size_cap.h"
#include "imaging/scratch_folder.h"
#include "jpeg_tiff_helpers.h"

namespace {

struct Pixels {
  int32_t width = 0, height = 0, bytesPerPixel = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const Pixels&) const = default;
};

Pixels PixelsOf(const CImageBuf& image) {
  Pixels p{image.width, image.height, image.bytesPerPixel, {}};
  if (image.pixels)
    p.bytes.assign(image.pixels, image.pixels + size_t(image.width) * image.height * image.bytesPerPixel);
  return p;
}

class CappedLoad : public ScratchFolder {
 protected:
  void TearDown() override {
    OverridePhysicalMemory(0);
    ScratchFolder::TearDown();
  }

  // The picture loaded under a side limit of 1024, shrunk while decoded.
  static Pixels Streamed(const std::string& path) {
    OverridePhysicalMemory(uint64_t{256} << 20);
    CImageBuf image;
    EXPECT_EQ(image.LoadFromFile(path.c_str()), 1) << path;
    return PixelsOf(image);
  }
  // The same picture loaded whole (limit 4096), then capped to 1024 by CapImageSize.
  static Pixels WholeThenCapped(const std::string& path) {
    OverridePhysicalMemory(uint64_t{8} << 30);
    CImageBuf image;
    EXPECT_EQ(image.LoadFromFile(path.c_str()), 1) << path;
    OverridePhysicalMemory(uint64_t{256} << 20);
    EXPECT_EQ(CapImageSize(&image, 1), 1);
    return PixelsOf(image);
  }
};

}  // namespace

TEST_F(CappedLoad, ShrinkingWhileDecodingEqualsCappingTheWholePicture) {
  WritePnm(At("colour.ppm"), TestRaster(1300, 1100, 3));
  WritePnm(At("grey.pgm"), TestRaster(1030, 2100, 1));
  struct Case {
    const char* what;
    std::string command;  // makes the file
    std::string file;
    int32_t width, height, bytesPerPixel;
  };
  const std::vector<Case> cases = {
      {"baseline colour JPEG, boxes averaged", "cjpeg -quality 90 -outfile " + At("colour.jpg") + " " + At("colour.ppm"),
       At("colour.jpg"), 1024 * 1300 / 1100, 1024, 3},
      {"progressive colour JPEG", "cjpeg -progressive -outfile " + At("progressive.jpg") + " " + At("colour.ppm"),
       At("progressive.jpg"), 1024 * 1300 / 1100, 1024, 3},
      {"grey JPEG, a palette image: sampled", "cjpeg -grayscale -outfile " + At("grey.jpg") + " " + At("grey.pgm"),
       At("grey.jpg"), 1024, 1024 * 2100 / 1030, 1},
      {"interlaced GIF, rows out of order", "convert " + At("colour.ppm") + " -interlace GIF " + At("colour.gif"),
       At("colour.gif"), 1024 * 1300 / 1100, 1024, 1},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Run(c.command), 0) << c.command;
    const Pixels streamed = Streamed(c.file);
    EXPECT_EQ(streamed.width, c.width) << c.what;
    EXPECT_EQ(streamed.height, c.height) << c.what;
    EXPECT_EQ(streamed.bytesPerPixel, c.bytesPerPixel) << c.what;
    EXPECT_TRUE(streamed == WholeThenCapped(c.file)) << c.what;
  }
  // A GIF whose data ends in the middle of the picture, and of a row: the rows it reached
  // are kept as far as they got, the others stay zero, as with the whole picture.
  std::string gif = ReadBytes(At("colour.gif"));
  gif.resize(gif.size() * 2 / 3);
  WriteBytes(At("cut.gif"), gif);
  EXPECT_TRUE(Streamed(At("cut.gif")) == WholeThenCapped(At("cut.gif")));
}
