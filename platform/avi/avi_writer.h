// Writes RIFF AVI files with one video stream: the headers, the frames as key frames
// (plain rows, or Motion-JPEG through the caller's coder) and an idx1 index. The file is complete, with every RIFF
// and LIST size in place, after each Complete(); frames written later replace the
// index, which the next Complete() writes anew after them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/avi/avi_dib.h"

class AviByteSink;

// The video stream to create.
struct AviStreamInfo {
  uint32_t scale = 1;  // frames per second = rate / scale
  uint32_t rate = 30;
  uint32_t suggestedBufferSize = 0;  // bytes of the largest frame, if known
  int16_t frameLeft = 0;             // frame rectangle
  int16_t frameTop = 0;
  int16_t frameRight = 0;
  int16_t frameBottom = 0;
};

// Codes one frame as a Motion-JPEG image: the frames' format, their colour table (256
// entries for 8 bits), the frame's rows as given to WriteKeyFrame, the quality (1-100).
// false when the frame could not be coded.
using AviFrameCoder = bool (*)(const avi::InfoHeader& format, const uint8_t* colors, const uint8_t* bits,
                               int quality, std::vector<uint8_t>* jpeg);

// How frames are stored.
enum class AviCompressor { kNone, kMjpeg };
struct AviCompressOptions {
  AviCompressor compressor = AviCompressor::kNone;
  int quality = 90;              // Motion-JPEG quality, 1-100
  AviFrameCoder coder = nullptr; // codes Motion-JPEG frames; kMjpeg needs one
};

class AviFileWriter {
 public:
  // Writes into `sink`, which must outlive the writer, from offset 0.
  explicit AviFileWriter(AviByteSink* sink) : sink_(sink) {}
  AviFileWriter(const AviFileWriter&) = delete;
  AviFileWriter& operator=(const AviFileWriter&) = delete;

  // The one video stream. false when a stream exists already or rate or scale is 0.
  bool CreateStream(const AviStreamInfo& info);
  // How the stream's frames are to be stored. false without a stream, after frames, or
  // for Motion-JPEG without a coder.
  bool MakeCompressedStream(const AviCompressOptions& options);
  // The frames to come: a packed bitmap header with its colour table (8 bits, at most
  // 256 entries). Plain rows of 8, 16, 24 or 32 bits. Writes the headers. false
  // without a stream, after frames, for another layout, or when the sink fails.
  bool SetFormat(const uint8_t* format, size_t bytes);
  // Frame `frame` (the next one: 0, 1, ...) from its bottom-up rows, exactly as many
  // bytes as the format's rows take, stored as a key frame. false otherwise or when
  // the sink fails.
  bool WriteKeyFrame(uint32_t frame, const uint8_t* bits, size_t bytes);
  // Writes the headers, the index and every size. false when the sink fails.
  bool Complete();

 private:
  struct Entry {
    uint32_t offset;  // chunk header, from the "movi" type
    uint32_t size;    // data bytes
  };

  bool Put(uint64_t offset, const void* data, size_t n);
  void BuildHeaders(std::vector<uint8_t>* out) const;

  AviByteSink* sink_;
  bool hasStream_ = false;
  AviStreamInfo info_;
  AviCompressOptions options_;
  avi::InfoHeader format_;        // the frames given
  std::vector<uint8_t> colors_;   // their colour table
  avi::InfoHeader stored_;        // the frames as stored
  uint64_t moviList_ = 0;         // where the movi list starts (0: no format yet)
  uint64_t end_ = 0;              // end of the last frame chunk
  uint32_t largest_ = 0;          // largest frame chunk
  std::vector<Entry> index_;
  std::vector<uint8_t> scratch_;  // the coded frame
};
