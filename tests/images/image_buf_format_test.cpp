// Choosing formats by name and by content.
#include <gtest/gtest.h>

#include <string>

#include "image_buf_support.h"
#include "imaging/data_file.h"

namespace {

// Checks both ways of choosing an image format. ImageFormatFromName goes by extension or whole
// name and falls back on the image's frames and bytes per pixel when the name says nothing.
// ImageFormatFromContent goes by leading bytes or a TGA footer, and in some cases needs the
// extension as well; its fixture writes each byte string to a scratch file and opens that for
// reading.
TEST(ImageFormatFromName, ExtensionsWholeNamesAndImageFallback) {
  CImageBuf empty;
  const struct {
    const char* name;
    int format;
  } cases[] = {
      {"photo.jpeg", kImageFormatJpeg}, {"scan.TIFF", kImageFormatTiff}, {"movie.avi", kImageFormatAvi},
      {"page.html", kImageFormatHtml},  {"deck.ppt", kImageFormatHtml},  {"video", kImageFormatVideo},
      {"twain", kImageFormatTwain},     {"a.GIFX", kImageFormatGif},     {"x.bmp", kImageFormatBmp},
      {"t.Tga", kImageFormatTga},       {"dir.gif/noext", kImageFormatNone},
      {"dir/video", kImageFormatNone},  {"", kImageFormatNone},         {"archive.zip/in.jpg", kImageFormatJpeg},
  };
  for (const auto& c : cases) EXPECT_EQ(ImageFormatFromName(&empty, c.name), c.format) << c.name;

  CImageBuf image;
  image.frames = 3;
  EXPECT_EQ(ImageFormatFromName(&image, "clip"), kImageFormatAvi);
  image.frames = 1;
  // Indexed by bytes per pixel: 1 gives GIF, 3 JPEG and 4 TGA, while 0 and 2 give none.
  const int byBytes[] = {kImageFormatNone, kImageFormatGif, kImageFormatNone, kImageFormatJpeg, kImageFormatTga};
  for (int bpp = 0; bpp <= 4; ++bpp) {
    image.bytesPerPixel = bpp;
    EXPECT_EQ(ImageFormatFromName(&image, "noext"), byBytes[bpp]) << bpp;
  }
  EXPECT_EQ(ImageFormatFromName(&image, "x.bmp"), kImageFormatBmp);  // the name wins
}

class ImageFormatFromContentTest : public ScratchFolder {
 protected:
  int Detect(const std::string& name, const std::string& bytes) {
    WriteBytes(At(name), bytes);
    CDataFile file;
    EXPECT_TRUE(file.Open(At(name).c_str(), CDataFile::kModeRead));
    const int format = ImageFormatFromContent(&file);
    EXPECT_EQ(file.Tell(), 0) << name;  // left at the start for the codec
    return format;
  }
};

TEST_F(ImageFormatFromContentTest, SignaturesExtensionsAndTgaFooter) {
  const std::string tgaBody = std::string(18, '\0') + "pixels";
  // Appending the last literal stops at its null, so the string holds 8 + 16 + 1 = 25 bytes; the
  // 26 bytes taken from data() below include the terminator as the footer's last byte.
  const std::string tgaFooter = std::string(8, '\0') + "TRUEVISION-XFILE" + ".\0";
  const struct {
    const char* name;
    std::string bytes;
    int format;
  } cases[] = {
      {"a.dat", std::string("II*\0", 4) + "rest", kImageFormatTiff},
      {"b.dat", std::string("MM\0*", 4) + "rest", kImageFormatNone},
      {"b.tif", std::string("MM\0*", 4) + "rest", kImageFormatTiff},
      {"c.dat", "GIF89a....", kImageFormatGif},
      {"d.dat", "RIFF....AVI", kImageFormatAvi},
      {"e.gif", "BM........", kImageFormatBmp},
      {"f.dat", "\xFF\xD8\xFF\xE0", kImageFormatJpeg},
      {"g.TGA", tgaBody, kImageFormatTga},
      {"h.dat", tgaBody + std::string(tgaFooter.data(), 26), kImageFormatTga},
      {"i.dat", tgaBody, kImageFormatNone},
      {"j.dat", "", kImageFormatNone},
      {"k.dat", "B", kImageFormatNone},
  };
  // Content beats the name where they disagree, as BM in e.gif gives BMP, but the same MM bytes
  // give TIFF as b.tif and none as b.dat.
  for (const auto& c : cases) EXPECT_EQ(Detect(c.name, c.bytes), c.format) << c.name;
}

}  // namespace
