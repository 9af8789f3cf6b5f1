// Reads one frame of an AVI clip into the image, and writes an image whose frames are
// stacked vertically as a clip of key frames at 30 frames per second, through the AVI
// file layer over the image's data file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/image/img_codec.h"

class AviDataFileSink;
class AviDataFileSource;
class AviFileReader;
class AviFileWriter;

class CAviCodec : public CImgCodec {
 public:
  explicit CAviCodec(CImageBuf* image);
  ~CAviCodec() override;

  // Reading mode, then SelectFrame(0).
  int Load() override;
  // Writing mode, then the image's frames (frames, 0 counting as 1) are written.
  int Save() override;
  // Reads nothing: 1.
  int ReadHeader() override;
  // Reading mode: frame `frame` of the clip becomes the image (rows top to bottom, R, G,
  // B order, no padding; 8-bit frames with their palette), owned by the codec. Writing
  // mode: the image is written as one more frame. 0 in neither mode or on failure.
  int SelectFrame(int32_t frame) override;

  // Frames in the clip being read; 0 before the first frame was read.
  int32_t ClipLength() const { return clipLength_; }
  // What the last failure was; empty when nothing failed.
  const char* MessageText() const { return message_.c_str(); }

 private:
  enum Mode { kModeNone = 0, kModeReading = 1, kModeWriting = 2 };

  int OpenClip();
  int ReadFrame(int32_t frame);
  int TakeFrame(int32_t frame, const uint8_t* packed, size_t bytes);
  int StartClip(int32_t width, int32_t height);
  int WriteFrames(int32_t count);
  void FillFrameBuffer(int32_t firstRow);
  int Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const char* Path() const;

  int mode_ = kModeNone;
  int32_t framesWritten_ = 0;
  int32_t clipLength_ = 0;
  std::unique_ptr<AviDataFileSource> source_;
  std::unique_ptr<AviFileReader> reader_;
  std::unique_ptr<AviDataFileSink> sink_;
  std::unique_ptr<AviFileWriter> writer_;
  int32_t frameWidth_ = 0;  // padded width, frame height and bytes per pixel of the clip
  int32_t frameHeight_ = 0;
  int32_t frameBpp_ = 0;
  std::vector<uint8_t> frameBuffer_;  // one frame as stored: bottom-up, B, G, R order
  std::string message_;
};
