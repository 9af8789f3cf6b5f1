// CTiffCodec: files from tiffcp and ImageMagick load pixel for pixel, and the files we
// write pass tiffinfo and tiffdump and decode in ImageMagick unchanged.
#include <cstring>

#include "images/jpeg_tiff_helpers.h"
#include "imaging/tiff/tiff_codec.h"
#include "platform/le_bytes.h"

namespace {

const std::string kData = std::string(VXQ_IMAGES_TEST_DIR) + "/data/tiff/";

// The tests use tiffcp, tiffinfo, tiffdump and ImageMagick's convert as outside judges, so these
// tools must be on the path.
class TiffCodecTest : public ScratchFolder {
 protected:
  // ImageMagick's decoding of `file` as 8-bit PNM of `channels` channels.
  Raster MagickPixels(const std::string& file, int channels) {
    const std::string out = At(channels == 1 ? "magick.pgm" : "magick.ppm");
    // The output name is reused between cases. Without this early return a failed convert would
    // leave the previous case's picture to be read and compared.
    if (Run("convert " + file + " -depth 8 " + (channels == 1 ? "-type grayscale " : "-type truecolor ") + out) != 0)
      return {};
    return ReadPnm(out);
  }
};

TEST_F(TiffCodecTest, LoadsEachCompressionMadeByTiffcp) {
  const Raster rgb = TestRaster(37, 23, 3);
  const Raster grey = TestRaster(37, 23, 1);
  WritePnm(At("rgb.ppm"), rgb);
  WritePnm(At("grey.pgm"), grey);
  // tiffcp reads only TIFF, so the PNM rasters first become uncompressed TIFFs, which it then
  // re-encodes without loss.
  ASSERT_EQ(Run("convert " + At("rgb.ppm") + " -compress none " + At("rgb.tif")), 0);
  ASSERT_EQ(Run("convert " + At("grey.pgm") + " -compress none " + At("grey.tif")), 0);
  // The options vary the layout too: with 23 rows, -r 5 leaves a last strip of 3 rows and -r 3 one
  // of 2, while -p separate stores each colour as its own plane. lzw:2 adds horizontal
  // differencing.
  struct Case {
    const char* options;
    const char* input;
    const Raster* expected;
  } cases[] = {
      {"-c none", "rgb.tif", &rgb},          {"-c lzw:2", "rgb.tif", &rgb},
      {"-c packbits", "rgb.tif", &rgb},      {"-c lzw -p separate -r 5", "rgb.tif", &rgb},
      {"-c lzw:2 -r 3", "grey.tif", &grey},  {"-c packbits", "grey.tif", &grey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.options) + " " + c.input);
    const std::string file = At("made.tif");
    std::string out;
    ASSERT_EQ(Run("tiffcp " + std::string(c.options) + " " + At(c.input) + " " + file, &out), 0) << out;
    CodecRun<CTiffCodec> run(file);
    ASSERT_EQ(run.codec->Load(), 1);
    EXPECT_EQ(RasterOf(run.image).bytes, c.expected->bytes);
    EXPECT_EQ(run.image.bytesPerPixel, c.expected->channels);
  }
}

TEST_F(TiffCodecTest, LoadsNextThunderscanAndFourBitPaletteSamples) {
  // A 2-bit grey n becomes 85 n and a 4-bit grey n becomes 17 n, so 5 gives 85; palette images
  // keep their indices. 16 pixels at width 8 are 2 rows.
  struct Case {
    const char* file;
    int width;
    std::vector<uint8_t> pixels;
  } cases[] = {
      {"next_2bit.tif", 8, {0, 85, 170, 255, 255, 170, 85, 0, 255, 255, 255, 255, 0, 0, 0, 0}},
      {"thunderscan_4bit.tif", 4, {0, 85, 170, 255, 255, 170, 85, 0}},
      {"palette_4bit.tif", 4, {0, 1, 2, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CodecRun<CTiffCodec> run(kData + c.file);
    ASSERT_EQ(run.codec->Load(), 1);
    EXPECT_EQ(run.image.width, c.width);
    EXPECT_EQ(RasterOf(run.image).bytes, c.pixels);
    // The grey samples must come with a palette as well, not just the colour-mapped one.
    ASSERT_NE(run.image.palette, nullptr);
  }
  // The 16-bit colour map scaled to bytes; entries past the file's 16 stay 0.
  CodecRun<CTiffCodec> palette(kData + "palette_4bit.tif");
  ASSERT_EQ(palette.codec->Load(), 1);
  const uint8_t* p = palette.image.palette;
  // Entry n starts at byte 3 n, so these checks look at entries 1, 15 and 16.
  EXPECT_EQ(std::vector<uint8_t>(p + 3, p + 6), (std::vector<uint8_t>{15, 239, 1}));
  EXPECT_EQ(std::vector<uint8_t>(p + 45, p + 48), (std::vector<uint8_t>{239, 15, 15}));
  EXPECT_EQ(std::vector<uint8_t>(p + 48, p + 51), (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(TiffCodecTest, ConvertsOtherSampleDepthsAsImageMagickDoes) {
  WritePnm(At("rgb.ppm"), TestRaster(29, 17, 3));
  WritePnm(At("grey.pgm"), TestRaster(29, 17, 1));
  struct Case {
    const char* name;
    const char* makeFrom;
    int channels;
    // Set for the palette image: its indices must be turned into colours first, because
    // ImageMagick's output holds colours.
    bool expand;
  } cases[] = {
      {"grey2", "grey.pgm -depth 2", 1, false},
      {"grey4_miniswhite", "grey.pgm -depth 4 -define tiff:photometric=min-is-white", 1, false},
      {"grey16", "grey.pgm -depth 16", 1, false},
      {"rgb16", "rgb.ppm -depth 16", 3, false},
      {"rgba", "rgb.ppm -alpha set -channel A -evaluate set 50% +channel", 3, false},
      {"palette8", "rgb.ppm -colors 200 -type palette", 3, true},
      {"bilevel", "grey.pgm -monochrome", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = At(std::string(c.name) + ".tif");
    ASSERT_EQ(Run("convert " + At(c.makeFrom) + " -compress none " + file), 0);
    CodecRun<CTiffCodec> run(file);
    ASSERT_EQ(run.codec->Load(), 1);
    Raster ours = RasterOf(run.image, c.expand);
    if (run.image.bytesPerPixel == 4) {  // compare the colours; alpha is checked apart
      Raster rgb{ours.width, ours.height, 3, {}};
      for (size_t i = 0; i < ours.bytes.size(); i += 4) {
        rgb.bytes.insert(rgb.bytes.end(), &ours.bytes[i], &ours.bytes[i + 3]);
        // 50% alpha is 127.5 of 255, so rounding either way is accepted.
        EXPECT_NEAR(ours.bytes[i + 3], 128, 1);
      }
      ours = rgb;
    }
    // 16-bit samples keep their high byte where ImageMagick rounds: at most 1 apart.
    const Difference d = Compare(ours, MagickPixels(file, c.channels));
    // A sample of 0x12FF, for instance, is 18 by its high byte and 19 when rounded.
    EXPECT_LE(d.largest, 1);
  }
}

TEST_F(TiffCodecTest, RefusesCcittAndLayoutsItCannotLoad) {
  WritePnm(At("grey.pgm"), TestRaster(16, 8, 1));
  // The g3 and g4 compressions take only bilevel images, so tiffcp needs a 1-bit source.
  ASSERT_EQ(Run("convert " + At("grey.pgm") + " -monochrome -depth 1 -compress none " + At("bw.tif")), 0);
  const std::string cases[] = {"tiffcp -c g3 " + At("bw.tif"), "tiffcp -c g4 " + At("bw.tif"),
                               "convert " + At("grey.pgm") + " -depth 3"};
  for (const std::string& make : cases) {
    SCOPED_TRACE(make);
    ASSERT_EQ(Run(make + " " + At("refused.tif")), 0);
    CodecRun<CTiffCodec> run(At("refused.tif"));
    EXPECT_EQ(run.codec->ReadHeader(), 0);
    // Load runs on the same codec after ReadHeader has failed; it must refuse as well and leave no
    // pixel buffer behind.
    EXPECT_EQ(run.codec->Load(), 0);
    EXPECT_EQ(run.image.pixels, nullptr);
  }
}

// The entry count of the first directory of a file we wrote (at offset 8).
int EntryCount(const std::string& bytes) { return le::Get16(reinterpret_cast<const uint8_t*>(bytes.data()) + 8); }

TEST_F(TiffCodecTest, WrittenFilesPassTiffToolsAndDecodeUnchanged) {
  struct Case {
    const char* name;
    // Quality 100 gives raw strips, the lower values used here give LZW.
    int width, height, channels, quality;
    bool palette;
    const char* compression;  // as tiffinfo names it
  } cases[] = {
      {"rgb_raw", 100, 50, 3, 100, false, "None"},
      {"rgb_lzw", 100, 50, 3, 90, false, "LZW"},
      {"rgba_lzw", 64, 40, 4, 50, false, "LZW"},
      {"grey_lzw", 130, 70, 1, 75, false, "LZW"},
      {"palette_raw", 33, 21, 1, 100, true, "None"},
      {"one_row", 40, 1, 3, 90, false, "LZW"},
      {"one_pixel", 1, 1, 1, 100, false, "None"},
      // Noise large enough for full tables and ratio checks inside a strip.
      {"noise_lzw", 5000, 90, 3, 90, false, "LZW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Raster source = TestRaster(c.width, c.height, c.channels);
    if (std::string(c.name) == "noise_lzw") {
      const std::string noise = NoisyBytes(source.bytes.size(), 3);
      for (size_t i = 0; i < noise.size(); ++i) source.bytes[i] = uint8_t(noise[i] * (i % 7 == 0 ? 4 : 1));
    }
    TestImage image(source, c.quality);
    if (c.palette) {
      std::vector<uint8_t> colours(768);
      for (int i = 0; i < 768; ++i) colours[i] = uint8_t(i * 7);
      image.SetPalette(colours);
    }
    const std::string file = At(std::string(c.name) + ".tif");
    ASSERT_EQ(image.SaveTo<CTiffCodec>(file), 1);

    std::string info;
    // With -D tiffinfo also decompresses the strips, so damaged data is noticed and not only bad
    // tags. Searching for "rror" below catches both "Error" and "error".
    ASSERT_EQ(Run("tiffinfo -D " + file, &info), 0) << info;
    EXPECT_EQ(info.find("rror"), std::string::npos) << info;
    EXPECT_NE(info.find("Compression Scheme: " + std::string(c.compression)), std::string::npos) << info;
    std::string dump;
    ASSERT_EQ(Run("tiffdump " + file, &dump), 0);
    // A palette adds one directory entry, the colour map. A change to the set of tags written has
    // to be matched here.
    EXPECT_EQ(EntryCount(ReadBytes(file)), c.palette ? 18 : 17);

    // ImageMagick returns the colours of a palette image, so it is compared with expanded pixels,
    // while our own reader must give back the untouched indices.
    const Raster expected = c.palette ? RasterOf(image.image, true) : source;
    // PNM has no alpha channel, so RGBA is compared through our reader alone.
    if (c.channels != 4) {
      EXPECT_EQ(MagickPixels(file, expected.channels).bytes, expected.bytes);
    }
    CodecRun<CTiffCodec> back(file);
    ASSERT_EQ(back.codec->Load(), 1);
    EXPECT_EQ(RasterOf(back.image).bytes, source.bytes);
  }
}

// A strip of 8 rows holds 8 x 300 = 2400 bytes; 50 rows need 7 strips, the last with 2 rows.
TEST_F(TiffCodecTest, StripPlanOfAHundredByFiftyImage) {
  TestImage image(TestRaster(100, 50, 3), 90);
  const std::string file = At("plan.tif");
  ASSERT_EQ(image.SaveTo<CTiffCodec>(file), 1);
  std::string dump;
  ASSERT_EQ(Run("tiffdump " + file, &dump), 0);
  EXPECT_NE(dump.find("RowsPerStrip (278) SHORT (3) 1<8>"), std::string::npos) << dump;
  EXPECT_NE(dump.find("StripOffsets (273) LONG (4) 7<"), std::string::npos) << dump;
  // Every strip starts with a 9-bit clear code (256).
  const std::string bytes = ReadBytes(file);
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  // The directory at offset 8 has a 2-byte count, then 12-byte entries. Entry 7, counted from 0,
  // is StripOffsets, with its value field at 10 + 84 + 8 = 102. Seven 4-byte offsets do not fit
  // there, so the field points to their list. A new entry with a tag below 273 would shift this
  // index.
  const uint32_t offsets = le::Get32(p + 10 + 12 * 7 + 8);
  for (int s = 0; s < 7; ++s) {
    const uint32_t at = le::Get32(p + offsets + 4 * s);
    // Codes are packed high bit first: 256 is a 1 and eight zeros, so the strip starts with 0x80
    // and then a 0 bit.
    EXPECT_EQ((p[at] << 1) | (p[at + 1] >> 7), 256);
  }
}

TEST_F(TiffCodecTest, ResolutionRoundTripsIncludingBelowOneDpi) {
  struct Case {
    float dpi;
    const char* tiffinfo;
  } cases[] = {{300.0f, "Resolution: 300, 300"}, {0.5f, "Resolution: 0.5, 0.5"}, {0.0f, "Resolution: 1, 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    TestImage image(TestRaster(8, 8, 3));
    image.image.dpi = c.dpi;
    ASSERT_EQ(image.SaveTo<CTiffCodec>(At("dpi.tif")), 1);
    std::string info;
    ASSERT_EQ(Run("tiffinfo " + At("dpi.tif"), &info), 0);
    EXPECT_NE(info.find(c.tiffinfo), std::string::npos) << info;
    CodecRun<CTiffCodec> back(At("dpi.tif"));
    ASSERT_EQ(back.codec->ReadHeader(), 1);
    // A dpi of 0 is stored as 1 and comes back as 1. ReadHeader alone must set the value, without
    // loading pixels.
    EXPECT_NEAR(back.image.dpi, c.dpi == 0.0f ? 1.0f : c.dpi, 1e-5);
  }
}

TEST_F(TiffCodecTest, SaveRefusesTwoBytePixelsAndOverlongRows) {
  struct Case {
    // A row of 5462 x 3 = 16386 bytes is refused, while the 15000-byte rows of noise_lzw are
    // written, so the limit lies between them.
    int width, channels;
  } cases[] = {{10, 2}, {5462, 3}};
  for (const Case& c : cases) {
    TestImage image(Raster{c.width, 2, c.channels, std::vector<uint8_t>(size_t(c.width) * 2 * c.channels)});
    CDataFile memory(nullptr, 0);
    ASSERT_EQ(memory.Reopen(CDataFile::kModeWrite), 1);
    image.image.file = &memory;
    CTiffCodec codec(&image.image);
    EXPECT_EQ(codec.Save(), 0);
    // The refusal must come before anything is written.
    EXPECT_EQ(memory.GetSize(), 0u);
    codec.Detach();
  }
}

}  // namespace
