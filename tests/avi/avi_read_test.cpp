// Clips ffmpeg writes, read frame by frame by the AVI codec: plain B, G, R (top-down
// rows), 8-bit paletted and Motion-JPEG, with the index as written, with absolute index
// offsets, and without an index (the movi list is walked). ffmpeg's own decoding of the
// same clip is the reference.
#include <gtest/gtest.h>

#include <cstring>

#include "avi/avi_test_support.h"
#include "imaging/avi/avi_codec.h"
#include "imaging/data_file.h"
#include "imaging/image/img_codec.h"

namespace {

constexpr int32_t kWidth = 14;
constexpr int32_t kHeight = 10;
constexpr int kFrames = 4;

enum class IndexForm { kAsWritten, kAbsolute, kNone };

struct ReadCase {
  const char* name;
  const char* encoder;  // ffmpeg's output options
  int maxDifference;    // against ffmpeg's decoding
  IndexForm index;
};

class AviReadTest : public AviClipTest, public ::testing::WithParamInterface<ReadCase> {};

uint32_t Le32(const std::string& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// The clip with its idx1 offsets counted from the file start, or with the idx1 chunk cut
// off (the file then ends early, as a clip cut short does).
std::string Reindexed(std::string clip, IndexForm form) {
  const size_t idx1 = clip.rfind("idx1");
  const size_t movi = clip.find("movi");
  if (idx1 == std::string::npos || movi == std::string::npos) return {};
  if (form == IndexForm::kNone) return clip.substr(0, idx1);
  if (form == IndexForm::kAbsolute) {
    const uint32_t entries = Le32(clip, idx1 + 4) / 16;
    for (uint32_t i = 0; i < entries; ++i) {
      const size_t at = idx1 + 8 + 16 * i + 8;
      const uint32_t absolute = Le32(clip, at) + uint32_t(movi);
      std::memcpy(clip.data() + at, &absolute, 4);
    }
  }
  return clip;
}

TEST_P(AviReadTest, FramesMatchFfmpegsDecoding) {
  const ReadCase& c = GetParam();
  const Rgb24 picture = StripPicture(kWidth, kHeight, kFrames, 6);
  WriteBytes(At("in.rgb"), std::string(picture.bytes.begin(), picture.bytes.end()));
  std::string log;
  ASSERT_EQ(Run("ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 -s 14x10 -r 30 -i " + Quote(At("in.rgb")) + " " +
                    c.encoder + " " + Quote(At("ffmpeg.avi")), &log), 0) << log;
  const std::string reference = DecodeWithFfmpeg(At("ffmpeg.avi"), At("reference.rgb"));
  const std::string clip = Reindexed(ReadBytes(At("ffmpeg.avi")), c.index);
  ASSERT_FALSE(clip.empty());
  WriteBytes(At("clip.avi"), clip);

  CImageBuf image;
  ASSERT_EQ(image.LoadFromFile(At("clip.avi").c_str()), 1)
      << static_cast<CAviCodec*>(image.codec)->MessageText();
  auto* codec = static_cast<CAviCodec*>(image.codec);
  EXPECT_EQ(codec->ClipLength(), kFrames);
  EXPECT_EQ(image.frames, 1);  // the pixels hold one frame
  for (int k = 0; k < kFrames; ++k) {
    if (k > 0) {
      ASSERT_EQ(codec->SelectFrame(k), 1) << codec->MessageText();
    }
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    EXPECT_LE(MaxDifference(RgbOf(image), FrameOf(reference, kWidth, kHeight, k)), c.maxDifference) << "frame " << k;
    EXPECT_GT(RgbOf(image).bytes[0], 200) << "red stays red";
  }
  EXPECT_EQ(codec->SelectFrame(kFrames), 0);
  EXPECT_STREQ(codec->MessageText(), "AVI:could not retrieve video frame 4!\n");
}

// Motion-JPEG decoders round differently (libjpeg here, ffmpeg's own there).
INSTANTIATE_TEST_SUITE_P(
    Clips, AviReadTest,
    ::testing::Values(ReadCase{"Bgr24", "-c:v rawvideo -pix_fmt bgr24", 0, IndexForm::kAsWritten},
                      ReadCase{"Bgr24Absolute", "-c:v rawvideo -pix_fmt bgr24", 0, IndexForm::kAbsolute},
                      ReadCase{"Bgr24NoIndex", "-c:v rawvideo -pix_fmt bgr24", 0, IndexForm::kNone},
                      ReadCase{"Bgra32", "-c:v rawvideo -pix_fmt bgra", 0, IndexForm::kAsWritten},
                      ReadCase{"Pal8", "-c:v rawvideo -pix_fmt pal8", 0, IndexForm::kAsWritten},
                      ReadCase{"Pal8NoIndex", "-c:v rawvideo -pix_fmt pal8", 0, IndexForm::kNone},
                      ReadCase{"Mjpeg", "-c:v mjpeg -q:v 2", 24, IndexForm::kAsWritten},
                      ReadCase{"MjpegNoIndex", "-c:v mjpeg -q:v 2", 24, IndexForm::kNone}),
    [](const auto& info) { return std::string(info.param.name); });

class AviCodecTest : public AviClipTest {
 protected:
  // A B, G, R clip of `frames` frames made by ffmpeg from the strip `picture`.
  std::string FfmpegClip(const Rgb24& picture, int frames) {
    WriteBytes(At("in.rgb"), std::string(picture.bytes.begin(), picture.bytes.end()));
    const std::string size = std::to_string(picture.width) + "x" + std::to_string(picture.height / frames);
    std::string log;
    EXPECT_EQ(Run("ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 -s " + size + " -r 30 -i " + Quote(At("in.rgb")) +
                      " -c:v rawvideo -pix_fmt bgr24 " + Quote(At("made.avi")), &log), 0) << log;
    return At("made.avi");
  }
};

// A loaded frame is an ordinary image the codec owns: it saves as BMP and again as AVI
// (one frame, the pixels held), and both read back to the same pixels.
TEST_F(AviCodecTest, LoadedFrameSavesAgainAsAnOrdinaryImage) {
  const Rgb24 picture = StripPicture(9, 5, 3);
  CImageBuf image;
  ASSERT_EQ(image.LoadFromFile(FfmpegClip(picture, 3).c_str()), 1);
  EXPECT_TRUE(image.codec->Flags() & CImgCodec::kOwnsPixels);
  const Rgb24 first = RgbOf(image);
  EXPECT_EQ(first, RowsOf(picture, 0, 5));

  ASSERT_EQ(image.SaveToFile(At("frame.bmp").c_str()), 1);
  ASSERT_EQ(image.SaveToFile(At("frame.avi").c_str()), 1);
  EXPECT_EQ(RgbOf(image), first);
  EXPECT_EQ(ProbeVideo(At("frame.avi"))["nb_read_frames"], "1");

  CImageBuf bmp;
  ASSERT_EQ(bmp.LoadFromFile(At("frame.bmp").c_str()), 1);
  EXPECT_EQ(RgbOf(bmp), first);
  const Rgb24 again = FrameOf(DecodeWithFfmpeg(At("frame.avi"), At("frame.rgb")), 12, 5, 0);
  for (int32_t y = 0; y < 5; ++y) {
    EXPECT_EQ(std::string(again.bytes.begin() + y * 36, again.bytes.begin() + y * 36 + 27),
              std::string(first.bytes.begin() + y * 27, first.bytes.begin() + y * 27 + 27));
  }
}

// The clip arrives through a memory file too (format by content).
TEST_F(AviCodecTest, LoadsFromMemory) {
  const Rgb24 picture = StripPicture(6, 4, 2);
  std::string bytes = ReadBytes(FfmpegClip(picture, 2));
  CDataFile memory(reinterpret_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()));
  CImageBuf image;
  ASSERT_EQ(image.LoadFromData(&memory), 1);
  EXPECT_EQ(RgbOf(image), RowsOf(picture, 0, 4));
}

TEST_F(AviCodecTest, ReadHeaderReadsNothing) {
  CImageBuf image;
  ASSERT_EQ(image.Open(At("absent.avi").c_str()), 1);
  EXPECT_EQ(image.codec->ReadHeader(), 1);
  EXPECT_EQ(image.width, 0);
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_EQ(image.codec->SelectFrame(0), 0);  // neither reading nor writing yet
}

TEST_F(AviCodecTest, FailuresNameTheirCause) {
  WriteBytes(At("text.avi"), "this is no clip at all");
  WriteBytes(At("wave.avi"), std::string("RIFF\x04\x00\x00\x00WAVE", 12));
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {At("absent.avi"), "AVI::could not open filename " + At("absent.avi") + "!\n"},
      {At("text.avi"), "AVI:" + At("text.avi") + " does not appear to be an AVI file!\n"},
      {At("wave.avi"), "AVI:" + At("wave.avi") + " does not appear to be an AVI file!\n"},
  };
  for (const auto& c : cases) {
    CImageBuf image;
    EXPECT_EQ(image.LoadFromFile(c.path.c_str()), 0) << c.path;
    ASSERT_NE(image.codec, nullptr);
    EXPECT_EQ(static_cast<CAviCodec*>(image.codec)->MessageText(), c.message);
  }
}

}  // namespace
