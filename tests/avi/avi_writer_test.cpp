// The AVI file layer's writer used directly, for what the codec never asks of it.
#include <gtest/gtest.h>

#include "avi/avi_test_support.h"
#include "imaging/avi/avi_data_file_io.h"
#include "imaging/avi/avi_mjpeg_coder.h"
#include "imaging/data_file.h"
#include "platform/avi/avi_writer.h"

namespace {

class AviWriterTest : public AviClipTest {};

// An 8-bit format may carry fewer than 256 colours; Motion-JPEG coding looks every
// index up, so an index past the table shows black instead of reading past it.
TEST_F(AviWriterTest, MotionJpegOfAShortColourTableShowsIndicesPastItAsBlack) {
  constexpr int32_t kSide = 16;
  std::vector<uint8_t> format(avi::kInfoHeaderBytes + 2 * avi::kColorEntryBytes);
  avi::InfoHeader header;
  header.width = kSide;
  header.height = kSide;
  header.bitCount = 8;
  header.colorsUsed = 2;
  avi::WriteInfoHeader(header, format.data());
  const uint8_t table[] = {0, 0, 255, 0, 0, 255, 0, 0};  // red, green (B, G, R, 0)
  std::copy(std::begin(table), std::end(table), format.begin() + avi::kInfoHeaderBytes);
  // Bottom-up rows: the lower half red (0), the upper half index 255.
  std::vector<uint8_t> bits(size_t(kSide) * kSide, 255);
  std::fill(bits.begin(), bits.begin() + bits.size() / 2, 0);

  const std::string clip = At("short_table.avi");
  {
    CDataFile file;
    ASSERT_TRUE(file.Open(clip.c_str(), CDataFile::kModeWrite));
    AviDataFileSink sink(&file);
    AviFileWriter writer(&sink);
    ASSERT_TRUE(writer.CreateStream(AviStreamInfo{}));
    ASSERT_TRUE(writer.MakeCompressedStream(AviCompressOptions{AviCompressor::kMjpeg, 95, EncodeMjpegFrame}));
    ASSERT_TRUE(writer.SetFormat(format.data(), format.size()));
    ASSERT_TRUE(writer.WriteKeyFrame(0, bits.data(), bits.size()));
    ASSERT_TRUE(writer.Complete());
    ASSERT_EQ(file.Close(), 0);
  }
  const Rgb24 frame = FrameOf(DecodeWithFfmpeg(clip, At("short_table.rgb")), kSide, kSide, 0);
  ASSERT_EQ(frame.bytes.size(), size_t(kSide) * kSide * 3);
  const uint8_t* top = &frame.bytes[(size_t(2) * kSide + kSide / 2) * 3];
  const uint8_t* bottom = &frame.bytes[(size_t(kSide - 3) * kSide + kSide / 2) * 3];
  EXPECT_LT(top[0] + top[1] + top[2], 30);
  EXPECT_GT(bottom[0], 200);
  EXPECT_LT(bottom[1] + bottom[2], 60);
}

// The writer codes no frame itself: Motion-JPEG without its caller's coder is refused
// before any frame, and plain frames can still be chosen.
TEST_F(AviWriterTest, MotionJpegWithoutACoderIsRefused) {
  CDataFile file;
  ASSERT_TRUE(file.Open(At("no_coder.avi").c_str(), CDataFile::kModeWrite));
  AviDataFileSink sink(&file);
  AviFileWriter writer(&sink);
  ASSERT_TRUE(writer.CreateStream(AviStreamInfo{}));
  EXPECT_FALSE(writer.MakeCompressedStream(AviCompressOptions{AviCompressor::kMjpeg, 95}));
  EXPECT_TRUE(writer.MakeCompressedStream(AviCompressOptions{}));
  EXPECT_EQ(file.Close(), 0);
}

}  // namespace
