// CJpegCodec against libjpeg-turbo's own tools: files made by cjpeg and exiftool load as
// djpeg decodes them, and files we write decode in djpeg and ImageMagick.
#include <sys/resource.h>

#include <cstring>

#include "images/jpeg_tiff_helpers.h"
#include "imaging/jpeg/jpeg_codec.h"

namespace {

const std::string kData = std::string(VXQ_IMAGES_TEST_DIR) + "/data/jpeg/";

class JpegCodecTest : public ScratchFolder {};

// The first APP1 segment of a file, without its marker bytes (the form the codec keeps).
std::string FirstApp1(const std::string& bytes) {
  const size_t at = bytes.find("\xFF\xE1");
  if (at == std::string::npos) return {};
  // The big-endian length counts its own two bytes but not the marker, so the copy starts at the
  // length field. For 00 0E it takes 14 bytes: 2 of length and 12 of payload.
  const size_t length = (uint8_t(bytes[at + 2]) << 8) | uint8_t(bytes[at + 3]);
  return bytes.substr(at + 2, length);
}

// Each picture passes through cjpeg, exiftool and djpeg in turn, and the codec then loads the same
// file that djpeg decoded.
TEST_F(JpegCodecTest, LoadsBaselineAndProgressiveFilesWithExifAsDjpegDecodesThem) {
  struct Case {
    const char* name;
    int channels;
    const char* cjpegOptions;
  } cases[] = {
      {"rgb_baseline", 3, "-quality 85"},
      {"rgb_progressive", 3, "-quality 85 -progressive"},
      {"grey_progressive", 1, "-quality 70 -progressive -grayscale"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = At(std::string(c.name) + (c.channels == 1 ? ".pgm" : ".ppm"));
    const std::string jpeg = At(std::string(c.name) + ".jpg");
    const std::string reference = At(std::string(c.name) + "_djpeg.pnm");
    WritePnm(source, TestRaster(61, 37, c.channels));
    ASSERT_EQ(Run("cjpeg " + std::string(c.cjpegOptions) + " -outfile " + jpeg + " " + source), 0);
    std::string out;
    // The tags give the file an Exif APP1 segment for the codec to keep. The file is rewritten in
    // place, so this comes before the djpeg run for both decoders to read the same bytes.
    ASSERT_EQ(Run("exiftool -q -overwrite_original -Artist=Tester -Make=Maker " + jpeg, &out), 0) << out;
    ASSERT_EQ(Run("djpeg -outfile " + reference + " " + jpeg), 0);

    CodecRun<CJpegCodec> run(jpeg);
    ASSERT_TRUE(run.opened);
    ASSERT_EQ(run.codec->Load(), 1) << run.codec->MessageText();
    EXPECT_STREQ(run.codec->MessageText(), "");
    // Same library, same default decoding: the pixels must be exactly djpeg's.
    EXPECT_EQ(RasterOf(run.image).bytes, ReadPnm(reference).bytes);
    EXPECT_EQ(run.image.bytesPerPixel, c.channels);
    if (c.channels == 1) {
      ASSERT_NE(run.image.palette, nullptr);
      // A grey picture comes with a grey ramp as palette: entry 200 starts at byte 600, and its
      // second byte must be 200 too.
      EXPECT_EQ(run.image.palette[3 * 200 + 1], 200);
    }
    const std::string app1 = FirstApp1(ReadBytes(jpeg));
    // The length field and the Exif signature take 2 + 6 = 8 bytes, so a longer segment has
    // content and the substr below stays in range.
    ASSERT_GT(app1.size(), 8u);
    ASSERT_NE(run.image.exif, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(run.image.exif), app1.size()), app1);
    EXPECT_EQ(app1.substr(2, 6), std::string("Exif\0\0", 6));
  }
}

TEST_F(JpegCodecTest, ReadHeaderGivesSizeDpiAndThreeBytesEvenForGrey) {
  const std::string grey = At("grey.jpg");
  WritePnm(At("grey.pgm"), TestRaster(20, 10, 1));
  ASSERT_EQ(Run("cjpeg -grayscale -outfile " + grey + " " + At("grey.pgm")), 0);
  CodecRun<CJpegCodec> greyRun(grey);
  ASSERT_EQ(greyRun.codec->ReadHeader(), 1);
  EXPECT_EQ(greyRun.image.width, 20);
  EXPECT_EQ(greyRun.image.height, 10);
  // For a grey file this value holds only until Load, which sets it to 1, so it must not be used
  // to step through the loaded pixels.
  EXPECT_EQ(greyRun.image.bytesPerPixel, 3);
  EXPECT_EQ(greyRun.image.pixels, nullptr);
  // Load goes on from the header already read.
  ASSERT_EQ(greyRun.codec->Load(), 1);
  EXPECT_EQ(greyRun.image.bytesPerPixel, 1);

  CodecRun<CJpegCodec> cm(kData + "density_cm_100.jpg");
  ASSERT_EQ(cm.codec->ReadHeader(), 1);
  // 100 dots per centimetre x 2.54 = 254 dots per inch.
  EXPECT_FLOAT_EQ(cm.image.dpi, 254.0f);
  EXPECT_EQ(cm.image.exif, nullptr);
}

TEST_F(JpegCodecTest, App1SegmentsLastWinsAndLengthBelowTwoIsNotCaptured) {
  CodecRun<CJpegCodec> two(kData + "two_app1.jpg");
  ASSERT_EQ(two.codec->Load(), 1);
  ASSERT_NE(two.image.exif, nullptr);
  // The 14 bytes are 2 of length, 6 of signature and the 6 B's of the later segment. The literal
  // is split because an E right after \x0E would be read as another hex digit.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(two.image.exif), 14),
            std::string("\x00\x0E" "Exif\0\0BBBBBB", 14));

  CodecRun<CJpegCodec> bogus(kData + "app1_length_1.jpg");
  ASSERT_EQ(bogus.codec->Load(), 1) << bogus.codec->MessageText();
  // A length of 1 cannot cover even its own two bytes; the segment is dropped, yet the picture
  // still loads.
  EXPECT_EQ(bogus.image.exif, nullptr);
  EXPECT_EQ(bogus.image.width, 16);
}

// A cut file and an empty one end differently: the first still returns 1 with an empty message,
// the second returns 0, sets the message and leaves the pixels null.
TEST_F(JpegCodecTest, TruncatedFileLoadsFromTheSuppliedEndMarkerAndEmptyFileFails) {
  CodecRun<CJpegCodec> cut(kData + "truncated.jpg");
  ASSERT_EQ(cut.codec->Load(), 1) << cut.codec->MessageText();
  EXPECT_STREQ(cut.codec->MessageText(), "");  // the warning is not shown
  EXPECT_EQ(cut.image.width, 16);

  WriteBytes(At("empty.jpg"), "");
  CodecRun<CJpegCodec> empty(At("empty.jpg"));
  EXPECT_EQ(empty.codec->Load(), 0);
  EXPECT_STREQ(empty.codec->MessageText(), "Empty input file");
  EXPECT_EQ(empty.image.pixels, nullptr);
}

TEST_F(JpegCodecTest, HugeHeaderIsRefusedBeforeAllocating) {
  // Valid 65000 x 65000 headers whose pixels would need 12 GB. A progressive file would
  // make libjpeg allocate buffers of the whole picture as decompression starts.
  WritePnm(At("small.ppm"), TestRaster(16, 16, 3));
  ASSERT_EQ(Run("cjpeg -progressive -outfile " + At("progressive.jpg") + " " + At("small.ppm")), 0);
  const struct {
    std::string source;
    const char* frameMarker;
  } cases[] = {{kData + "two_app1.jpg", "\xFF\xC0"}, {At("progressive.jpg"), "\xFF\xC2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    std::string bytes = ReadBytes(c.source);
    const size_t sof = bytes.find(c.frameMarker);
    ASSERT_NE(sof, std::string::npos);
    // The marker (2 bytes), segment length (2) and precision (1) come first, so the height is at
    // +5 and +6 and the width at +7 and +8, high byte first. FD E8 is 65000.
    bytes[sof + 5] = bytes[sof + 7] = char(0xFD);
    bytes[sof + 6] = bytes[sof + 8] = char(0xE8);
    WriteBytes(At("huge.jpg"), bytes);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    CodecRun<CJpegCodec> run(At("huge.jpg"));
    EXPECT_EQ(run.codec->Load(), 0);
    getrusage(RUSAGE_SELF, &after);
    EXPECT_STREQ(run.codec->MessageText(), "The file could not be saved because of insufficient memory.");
    EXPECT_EQ(run.image.pixels, nullptr);
    // On Linux ru_maxrss is the peak of the process in KB, so the limit is 256 MiB, far below the
    // 12 GB of pixels.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "KB of peak memory grown";
  }
}

// Threshold for our saved files against the source at quality 90: JPEG loses detail, so a
// pixel may be off by up to 64 on the checkerboard edges, but the mean stays below 3.
constexpr int kLargestDifference = 64;
constexpr double kMeanDifference = 3.0;

TEST_F(JpegCodecTest, SavedFilesDecodeInDjpegAndImageMagickWithinThreshold) {
  struct Case {
    const char* name;
    int channels;
    bool palette;
  } cases[] = {{"rgb", 3, false}, {"grey", 1, false}, {"palette", 1, true}, {"rgba", 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Raster source = TestRaster(83, 45, c.channels);
    TestImage image(source, 90);
    Raster expected = source;  // what the file should show, as RGB
    if (c.palette) {
      std::vector<uint8_t> colours(768);
      // Entry i is (255 - i, i / 2, i), for example (55, 100, 200) for 200. The channels differ,
      // so saving the indices as grey or swapping red and blue shows up in the comparison.
      for (int i = 0; i < 256; ++i) colours[3 * i] = uint8_t(255 - i), colours[3 * i + 1] = uint8_t(i / 2), colours[3 * i + 2] = uint8_t(i);
      image.SetPalette(colours);
      expected = RasterOf(image.image, true);
    } else if (c.channels != 3) {
      expected.channels = 3;
      expected.bytes.clear();
      // A grey byte is repeated for R, G and B; a 4-byte pixel gives its first three bytes and
      // loses the fourth.
      for (size_t i = 0; i < source.bytes.size(); i += c.channels)
        for (int k = 0; k < 3; ++k) expected.bytes.push_back(source.bytes[i + (c.channels == 1 ? 0 : k)]);
    }
    // The fraction must be cut off, not rounded: identify has to report 300 below, not 301.
    image.image.dpi = 300.7f;
    const std::string jpeg = At(std::string(c.name) + ".jpg");
    ASSERT_EQ(image.SaveTo<CJpegCodec>(jpeg), 1);

    ASSERT_EQ(Run("djpeg -outfile " + At("djpeg.ppm") + " " + jpeg), 0);
    const Raster decoded = ReadPnm(At("djpeg.ppm"));
    // djpeg writes a grey JPEG as P5, so three channels here mean that 1-byte images are saved as
    // colour JPEGs too.
    ASSERT_EQ(decoded.channels, 3);
    const Difference d = Compare(decoded, expected);
    EXPECT_LE(d.largest, kLargestDifference);
    EXPECT_LE(d.mean, kMeanDifference);
    if (d.mean > kMeanDifference) WritePnm(At("expected.ppm"), expected);

    std::string info;
    ASSERT_EQ(Run("identify -format '%w %h %x %y %U %Q' " + jpeg, &info), 0);
    EXPECT_EQ(info, "83 45 300 300 PixelsPerInch 90");
    // Eight bits a channel give the maxval of 255 that ReadPnm requires; with another it returns
    // an empty raster.
    ASSERT_EQ(Run("convert " + jpeg + " -depth 8 " + At("magick.ppm")), 0);
    EXPECT_EQ(ReadPnm(At("magick.ppm")).bytes, decoded.bytes);
  }
}

// Each case is one pixel over its limit. The last height, 65500, is within the limit for a single
// frame, but 65500 / 3 leaves a remainder of 1, so three equal frames end at 65499.
TEST_F(JpegCodecTest, SaveRefusesSidesBeyondTheFormatInsteadOfSqueezing) {
  struct Case {
    int width, height, frames;
    const char* message;
  } cases[] = {
      {1, 65501, 1, "Maximum supported image dimension is 65500 pixels"},
      {65501, 1, 1, "Maximum supported image dimension is 65500 pixels"},
      // Three frames must stay whole: 3 x 21833 rows at most.
      {2, 65500, 3, "Maximum supported image dimension is 65499 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    TestImage image(Raster{c.width, c.height, 3, std::vector<uint8_t>(size_t(c.width) * c.height * 3)});
    image.image.frames = c.frames;
    CDataFile memory(nullptr, 0);
    ASSERT_EQ(memory.Reopen(CDataFile::kModeWrite), 1);
    image.image.file = &memory;
    CJpegCodec codec(&image.image);
    EXPECT_EQ(codec.Save(), 0);
    EXPECT_STREQ(codec.MessageText(), c.message);
    // The refusal comes before the first byte is written, so no partial file is left.
    EXPECT_EQ(memory.GetSize(), 0u);
    // The pixels belong to the TestImage, so the codec has to let go of them before it is
    // destroyed.
    codec.Detach();
  }
}

}  // namespace
