// The EXIF reader against exiftool, in both byte orders, and against damaged blocks;
// header-only opening of camera pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "authoring/exif_info.h"
#include "common/temp_folder.h"
#include "imaging/image/image_buf.h"
#include "imaging/image/img_codec.h"
#include "imaging/scratch_folder.h"

namespace {

class ExifTest : public testing::Test {
 protected:
  std::string At(const std::string& name) const { return folder.Path() + "/" + name; }
  void Run(const std::string& command) {
    std::string out;
    ASSERT_EQ(RunCommand(command, &out), 0) << command << "\n" << out;
  }
  TempFolder folder{"vxq-exif-"};
};

TEST_F(ExifTest, ValuesMatchExiftoolInBothByteOrders) {
  for (const char* order : {"II", "MM"}) {
    const std::string jpeg = At(std::string(order) + ".jpg");
    Run("convert -size 64x48 gradient:red-blue " + Quote(jpeg));
    Run(std::string("exiftool -q -overwrite_original -ExifByteOrder=") + order +
        " -Make=Maker -Model='Model One' -ModifyDate='2004:05:06 07:08:09' -ExposureTime=0.008 -FNumber=5.6"
        " -FocalLength=35 -ISO=200 -EXIF:Flash#=1 -Orientation#=6 -ExifImageWidth=640 " + Quote(jpeg));
    std::string out;
    ASSERT_EQ(RunCommand("exiftool -s3 -n -Make -Model -ModifyDate -ExposureTime -FNumber -FocalLength -ISO -Flash "
                         "-Orientation -ExifImageWidth " + Quote(jpeg),
                         &out),
              0);
    ASSERT_EQ(out, "Maker\nModel One\n2004:05:06 07:08:09\n0.008\n5.6\n35\n200\n1\n6\n640\n");

    CImageBuf image;
    ASSERT_TRUE(image.ReadHeaderOnly(jpeg.c_str()));
    ASSERT_NE(image.exif, nullptr);
    CExifInfo exif(image.exif);
    const struct {
      const char* name;
      const char* value;
    } expected[] = {
        {"make", "\"Maker\""},          {"Model", "\"Model One\""},  {"Dat", "\"2004:05:06 07:08:09\""},
        {"ExposureTime", "0.008 s"},    {"Aperture", "5.6"},         {"FocalLength", "35.0 mm"},
        {"ISO equiv.", "200"},          {"FlashUsed", "Yes"},        {"Orientation", "rotate 90"},
        {"ExifImageWidth", "640"},
    };
    for (const auto& e : expected) {
      const char* value = exif.GetValue(e.name);
      ASSERT_NE(value, nullptr) << order << " " << e.name << "\n" << exif.GetText();
      EXPECT_STREQ(value, e.value) << order << " " << e.name;
    }
    EXPECT_EQ(exif.GetValue("Nothing"), nullptr);
  }
}

TEST_F(ExifTest, ALaterXmpSegmentDoesNotReplaceTheCameraData) {
  const std::string jpeg = At("xmp.jpg");
  Run("convert -size 32x32 xc:gray " + Quote(jpeg));
  Run("exiftool -q -overwrite_original -Make=Maker -XMP:Title=Later " + Quote(jpeg));
  CImageBuf image;
  ASSERT_TRUE(image.ReadHeaderOnly(jpeg.c_str()));
  CExifInfo exif(image.exif);
  ASSERT_NE(exif.GetValue("Make"), nullptr);
  EXPECT_STREQ(exif.GetValue("Make"), "\"Maker\"");
}

TEST_F(ExifTest, HeaderOnlyOpeningOfATwelveMegapixelPhotoAllocatesNoPixels) {
  const std::string jpeg = At("big.jpg");
  Run("convert -size 4000x3000 xc:gray -quality 30 " + Quote(jpeg));
  const std::size_t limit = MaxImageBytes();
  SetMaxImageBytes(4096);  // far below the pixels: only a header read passes
  CImageBuf image;
  const int read = image.ReadHeaderOnly(jpeg.c_str());
  SetMaxImageBytes(limit);
  ASSERT_EQ(read, 1);
  EXPECT_EQ(image.width, 4000);
  EXPECT_EQ(image.height, 3000);
  EXPECT_EQ(image.pixels, nullptr);
}

// An APP1 block as the codec captures it: length, "Exif\0\0", Intel TIFF data.
class Block {
 public:
  Block() { bytes.assign("\0\0Exif\0\0II\x2A\0\x08\0\0\0", 16); }
  Block& u16(int v) { return put(v, 2); }
  Block& u32(std::uint32_t v) { return put(v, 4); }
  Block& entry(int tag, int type, std::uint32_t count, std::uint32_t value) {
    return u16(tag).u16(type).u32(count).u32(value);
  }
  // Sets the segment length to the bytes so far.
  std::string Done(int lengthDelta = 0) {
    const std::size_t length = bytes.size() + lengthDelta;
    bytes[0] = static_cast<char>(length >> 8);
    bytes[1] = static_cast<char>(length);
    return bytes;
  }
  std::string bytes;

 private:
  Block& put(std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes += static_cast<char>(v >> (8 * i));
    return *this;
  }
};

const char* TextOf(const std::string& block) {
  static std::string kept;
  kept = block;
  static std::unique_ptr<CExifInfo> exif;
  exif = std::make_unique<CExifInfo>(reinterpret_cast<const std::uint8_t*>(kept.data()), kept.size());
  return exif->GetText();
}

TEST(ExifBlocks, DamagedBlocksGiveFewerLinesOrNoText) {
  // Too short to hold a TIFF header.
  EXPECT_EQ(TextOf(std::string("\0\x0E" "Exif\0\0II\x2A\0\x08\0", 14)), nullptr);
  // Every entry of a directory links back to it: walked once, at once.
  Block loop;
  loop.u16(200);
  for (int i = 0; i < 200; ++i) loop.entry(0x8769, 4, 1, 8);
  loop.u32(8);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_NE(TextOf(loop.Done()), nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  // A value whose offset and size pass 2^32 is skipped, and so is one past the data.
  Block wrap;
  wrap.u16(2).entry(0x10F, 2, 0x20, 0xFFFFFFF0u).entry(0x110, 2, 8, 200).u32(0);
  const char* text = TextOf(wrap.Done());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::strstr(text, "Make"), nullptr);
  EXPECT_EQ(std::strstr(text, "Model"), nullptr);
  // The TIFF data ends 8 bytes into the segment's length: a value in the last two
  // bytes the length counts lies outside it.
  Block edge;
  edge.u16(1).entry(0x10F, 2, 6, 26).u32(0);
  edge.bytes += "Maker";
  EXPECT_EQ(std::strstr(TextOf(edge.Done(-1) + '\0'), "Make"), nullptr);
  EXPECT_NE(std::strstr(TextOf(edge.Done(1) + '\0'), "Make  = \"Maker\""), nullptr);
}

TEST(ExifBlocks, OrientationIsoAndRationalEdges) {
  Block values;
  values.u16(4)
      .entry(274, 3, 1, 3)         // rotate 180
      .entry(34855, 3, 1, 2)       // ISO 2: x 200
      .entry(33434, 5, 1, 62)      // exposure time n / 0
      .entry(282, 5, 1, 62)        // XResolution n / 0, printed as the quotient
      .u32(0)
      .u32(1).u32(0);              // the rational at 62
  const std::string text = TextOf(values.Done());
  EXPECT_NE(text.find("Orientation  = rotate 180\n"), std::string::npos) << text;
  EXPECT_NE(text.find("ISO equiv.   = 400\n"), std::string::npos);
  EXPECT_EQ(text.find("ExposureTime"), std::string::npos);
  EXPECT_NE(text.find("XResolution  = inf\n"), std::string::npos);
}

}  // namespace
