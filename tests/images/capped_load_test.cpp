// Pictures beyond the side cap are shrunk while they are decoded; the result must be the
// pixels of loading the whole picture and capping it afterwards, for every row order
// and sampling the decoders use. The files come from cjpeg and ImageMagick.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "imaging/image/capped_rows.h"
#include "imaging/image/image_buf.h"
#include "imaging/image/image_size_cap.h"
#include "imaging/image/picture_rows.h"
#include "imaging/scratch_folder.h"
#include "jpeg_tiff_helpers.h"
#include "platform/heap.h"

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

// Rows kept at a size of the test's choosing.
class RowsAtSize : public CPictureRows {
 public:
  RowsAtSize(int32_t width, int32_t height) : width_(width), height_(height) {}
  bool Begin(int32_t width, int32_t height, int32_t bytesPerPixel, bool indexed) override {
    bytesPerPixel_ = bytesPerPixel;
    return kept_.Begin(width, height, bytesPerPixel, indexed, width_ ? width_ : width, height_ ? height_ : height);
  }
  void Take(int32_t row, const uint8_t* pixels) override { kept_.Take(row, pixels); }
  Pixels Finish() {
    uint8_t* block = kept_.Finish();
    Pixels p{kept_.Width(), kept_.Height(), bytesPerPixel_, {}};
    if (block) p.bytes.assign(block, block + size_t(p.width) * p.height * p.bytesPerPixel);
    HeapFree(block);
    return p;
  }

 private:
  int32_t width_, height_, bytesPerPixel_ = 0;
  CappedRows kept_;
};

}  // namespace

// Rows handed out as they are decoded and scaled to a chosen size give the pixels of
// the whole picture scaled by box averaging; a larger size is refused, formats that
// cannot hand out rows in order say so.
TEST_F(CappedLoad, RowsScaledAsTheyArriveEqualScalingTheWholePicture) {
  OverridePhysicalMemory(uint64_t{8} << 30);
  WritePnm(At("colour.ppm"), TestRaster(1300, 1100, 3));
  ASSERT_EQ(Run("cjpeg -quality 90 -outfile " + At("colour.jpg") + " " + At("colour.ppm")), 0);
  ASSERT_EQ(Run("cjpeg -progressive -outfile " + At("progressive.jpg") + " " + At("colour.ppm")), 0);
  ASSERT_EQ(Run("convert " + At("colour.ppm") + " -colorspace CMYK " + At("cmyk.jpg")), 0);
  struct Case {
    std::string file;
    int32_t width, height;  // 0: the picture's
  };
  const std::vector<Case> cases = {
      {At("colour.jpg"), 420, 315},   {At("colour.jpg"), 1300, 700}, {At("colour.jpg"), 1299, 1099},
      {At("colour.jpg"), 0, 0},       {At("progressive.jpg"), 333, 201}, {At("cmyk.jpg"), 420, 315},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    RowsAtSize rows(c.width, c.height);
    CImageBuf streaming;
    ASSERT_EQ(streaming.LoadRowsFromFile(c.file.c_str(), rows), 1);
    EXPECT_EQ(streaming.pixels, nullptr);
    CImageBuf whole;
    ASSERT_EQ(whole.LoadFromFile(c.file.c_str()), 1);
    CImageBuf scaled;
    scaled.width = c.width;
    scaled.height = c.height;
    scaled.bytesPerPixel = 3;
    ASSERT_EQ(CImageBuf::ConvertFrom(&scaled, &whole, CImageBuf::kConvertBoxAverage), 1);
    const Pixels expected = PixelsOf(scaled);
    if (scaled.pixels != whole.pixels) HeapFree(scaled.pixels);
    scaled.pixels = nullptr;
    EXPECT_TRUE(rows.Finish() == expected);
  }
  RowsAtSize larger(1301, 1100);
  CImageBuf refused;
  EXPECT_EQ(refused.LoadRowsFromFile(At("colour.jpg").c_str(), larger), 0);
  RowsAtSize any(0, 0);
  ASSERT_EQ(Run("convert " + At("colour.ppm") + " " + At("colour.gif")), 0);
  EXPECT_EQ(refused.LoadRowsFromFile(At("colour.gif").c_str(), any), 0);
}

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
