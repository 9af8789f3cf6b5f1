// Clips the AVI codec writes, judged by ffprobe and ffmpeg: frame count, frame size
// (width padded to 4 pixels), codec, 30 frames per second, and the pixels ffmpeg decodes.
#include <gtest/gtest.h>

#include "avi/avi_test_support.h"
#include "imaging/avi/avi_codec.h"
#include "imaging/data_file.h"
#include "platform/profile.h"

namespace {

constexpr int32_t kWidth = 10;  // stored as 12
constexpr int32_t kPadded = 12;
constexpr int32_t kFrameHeight = 8;
constexpr int kFrames = 3;

struct WriteCase {
  const char* name;
  int32_t bytesPerPixel;
  bool palette;         // 1 byte per pixel: with a palette, or grey without
  const char* compressor;
  const char* codec;    // as ffprobe names it
  bool exact;           // pixels match exactly (else: Motion-JPEG, close)
};

class AviWriteTest : public AviClipTest, public ::testing::WithParamInterface<WriteCase> {};

// The image to save and the frames (padded to 12 pixels) ffmpeg should decode from it.
struct Source {
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;
  Rgb24 expected;  // all frames, 12 pixels wide
};

Source MakeSource(const WriteCase& c) {
  const Rgb24 picture = StripPicture(kWidth, kFrameHeight, kFrames, c.bytesPerPixel == 1 ? 6 : 32, !c.exact);
  Source s;
  s.expected = Rgb24{kPadded, picture.height, {}};
  if (c.bytesPerPixel == 1 && c.palette) {
    // Entry 0 is a colour no pixel uses: the padding bytes (index 0) show it.
    s.palette = {1, 2, 3};
    for (int i = 0; i < 216; ++i) {
      s.palette.insert(s.palette.end(), {uint8_t(i / 36 * 51), uint8_t(i / 6 % 6 * 51), uint8_t(i % 6 * 51)});
    }
    s.palette.resize(CImageBuf::kPaletteBytes);
  }
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < kPadded; ++x) {
      const uint8_t* rgb = &picture.bytes[(size_t(y) * kWidth + std::min(x, kWidth - 1)) * 3];
      uint8_t shown[3] = {rgb[0], rgb[1], rgb[2]};
      if (x < kWidth) {
        switch (c.bytesPerPixel) {
          case 1: {
            const uint8_t index = c.palette ? uint8_t(1 + rgb[0] / 51 * 36 + rgb[1] / 51 * 6 + rgb[2] / 51) : rgb[1];
            s.pixels.push_back(index);
            if (!c.palette) shown[0] = shown[2] = shown[1];
            break;
          }
          case 2: {
            const uint16_t v = uint16_t(rgb[0] >> 3 | (rgb[1] >> 3) << 5 | (rgb[2] >> 3) << 10);
            s.pixels.insert(s.pixels.end(), {uint8_t(v), uint8_t(v >> 8)});
            break;
          }
          default:
            s.pixels.insert(s.pixels.end(), rgb, rgb + 3);
            if (c.bytesPerPixel == 4) s.pixels.push_back(uint8_t(x * 20));
        }
      } else if (c.bytesPerPixel == 1) {
        // Padding bytes are zero: palette entry 0, or black without a palette.
        shown[0] = c.palette ? 1 : 0;
        shown[1] = c.palette ? 2 : 0;
        shown[2] = c.palette ? 3 : 0;
      } else if (c.bytesPerPixel == 2) {
        shown[0] = shown[1] = shown[2] = 0;
      }
      s.expected.bytes.insert(s.expected.bytes.end(), shown, shown + 3);
    }
  }
  return s;
}

TEST_P(AviWriteTest, FfmpegSeesTheFramesWeWrote) {
  const WriteCase& c = GetParam();
  ASSERT_TRUE(ProfileWriteString("AVI", "Compressor", c.compressor));
  Source source = MakeSource(c);
  CImageBuf image;
  image.width = kWidth;
  image.height = kFrameHeight * kFrames;
  image.bytesPerPixel = c.bytesPerPixel;
  image.frames = kFrames;
  image.pixels = source.pixels.data();
  image.palette = source.palette.empty() ? nullptr : source.palette.data();
  const std::string clip = At("clip.avi");
  ASSERT_EQ(image.SaveToFile(clip.c_str()), 1);
  image.Reset();

  auto facts = ProbeVideo(clip);
  EXPECT_EQ(facts["codec_name"], c.codec);
  EXPECT_EQ(facts["width"], std::to_string(kPadded));
  EXPECT_EQ(facts["height"], std::to_string(kFrameHeight));
  EXPECT_EQ(facts["r_frame_rate"], "30/1");
  EXPECT_EQ(facts["nb_read_frames"], std::to_string(kFrames));

  const std::string decoded = DecodeWithFfmpeg(clip, At("decoded.rgb"));
  for (int k = 0; k < kFrames; ++k) {
    const Rgb24 want = RowsOf(source.expected, k * kFrameHeight, kFrameHeight);
    const Rgb24 got = FrameOf(decoded, kPadded, kFrameHeight, k);
    if (c.exact) {
      // 5-bit channels come back to within their lost low bits.
      EXPECT_LE(MaxDifference(got, want), c.bytesPerPixel == 2 ? 7 : 0) << "frame " << k;
    } else {
      EXPECT_LE(MeanDifference(got, want), 6.0) << "frame " << k;
    }
    // Red stays red.
    ASSERT_EQ(got.bytes.size(), want.bytes.size());
    if (c.bytesPerPixel != 1 || c.palette) {
      EXPECT_GT(got.bytes[0], 200);
      EXPECT_LT(got.bytes[2], 60);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, AviWriteTest,
    ::testing::Values(WriteCase{"Rgb", 3, false, "DIB", "rawvideo", true},
                      WriteCase{"Rgba", 4, false, "DIB", "rawvideo", true},
                      WriteCase{"Rgb555", 2, false, "DIB", "rawvideo", true},
                      WriteCase{"Paletted", 1, true, "DIB", "rawvideo", true},
                      WriteCase{"GreyWithoutPalette", 1, false, "DIB", "rawvideo", true},
                      WriteCase{"MotionJpeg", 3, false, "MJPG", "mjpeg", false},
                      WriteCase{"PalettedMotionJpeg", 1, true, "MJPG", "mjpeg", false}),
    [](const auto& info) { return std::string(info.param.name); });

class AviWriteFlowTest : public AviClipTest {};

// Frames written one by one after Save land in the caller's file, which holds a whole
// clip after every write; a frame of another layout is refused.
TEST_F(AviWriteFlowTest, LaterFramesExtendAClipThatStaysComplete) {
  OwnedImage source(StripPicture(8, 6, 2));
  source.image.frames = 2;  // a memory file takes the format from the image: AVI
  CDataFile memory("");
  ASSERT_EQ(source.image.SaveToData(&memory), 1);
  EXPECT_EQ(source.image.codec->SelectFrame(0), 0);  // 8 x 12 is not the clip's 8 x 6
  source.image.height = 6;
  EXPECT_EQ(source.image.codec->SelectFrame(0), 1);
  WriteBytes(At("grown.avi"), std::string(reinterpret_cast<char*>(memory.GetBuffer()), memory.GetSize()));

  auto facts = ProbeVideo(At("grown.avi"));
  EXPECT_EQ(facts["nb_read_frames"], "3");
  const std::string decoded = DecodeWithFfmpeg(At("grown.avi"), At("grown.rgb"));
  EXPECT_EQ(FrameOf(decoded, 8, 6, 2), RowsOf(RgbOf(source.image), 0, 6));
}

// The settings choose the compressor; one that does not exist fails the save with the
// dialog's failure text, and no clip is written.
TEST_F(AviWriteFlowTest, UnknownCompressorSettingFailsTheSave) {
  ASSERT_TRUE(ProfileWriteString("AVI", "Compressor", "XVID"));
  OwnedImage source(StripPicture(8, 6, 2));
  source.image.frames = 2;
  EXPECT_EQ(source.image.SaveToFile(At("none.avi").c_str()), 0);
  ASSERT_NE(source.image.codec, nullptr);
  EXPECT_STREQ(static_cast<CAviCodec*>(source.image.codec)->MessageText(), "AVI:SaveOptions failed.\n");
  EXPECT_TRUE(Listing().empty());
}

}  // namespace
