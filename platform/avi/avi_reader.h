// Reads RIFF AVI files: the headers, the first video stream and its frames, each frame
// delivered as a packed device-independent bitmap. Tolerant of what writers add or
// leave out: JUNK, INFO and OpenDML chunks are passed over, "db" and "dc" video chunks
// are both frames, idx1 offsets may count from the movi list or the file start, and a
// file without a usable index is read by walking its movi list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/avi/avi_dib.h"

class AviByteSource;

// What the file says about itself.
struct AviFileInfo {
  uint32_t streams = 0;  // streams declared by the main header
  uint32_t width = 0;    // frame size of the first video stream
  uint32_t height = 0;
  uint32_t rate = 0;     // frames per second = rate / scale
  uint32_t scale = 0;
  uint32_t length = 0;   // frames of the first video stream found in the file
};

// Largest packed frame the reader builds; sizes from a file beyond it are refused
// before anything is allocated. Settable so tests and fuzzers can lower it.
size_t AviMaxFrameBytes();
void SetAviMaxFrameBytes(size_t bytes);

class AviFileReader {
 public:
  AviFileReader() = default;
  AviFileReader(const AviFileReader&) = delete;
  AviFileReader& operator=(const AviFileReader&) = delete;

  // Reads the structure of a RIFF "AVI " file from `source`, which must outlive the
  // reader. false when it is not one (no RIFF AVI header, no header list).
  bool Open(AviByteSource* source);
  const AviFileInfo& Info() const { return info_; }
  // Whether the file has a video stream with a usable format.
  bool HasVideo() const { return hasVideo_; }

  // Frame n (0 first) as a packed bitmap: plain rows as stored (8 bits with its colour
  // table, 16, 24 or 32 bits; top-down rows turned bottom-up), Motion-JPEG decoded to
  // 24 bits, any other compressor's data as it is, under its compression id. An empty
  // chunk (a dropped frame) repeats the frame before it. Null when the frame cannot be
  // read; the bytes stay valid until the next call.
  const uint8_t* GetFrame(uint32_t n);
  size_t FrameBytes() const { return frame_.size(); }

 private:
  struct Span {
    uint64_t offset = 0;  // first data byte
    uint64_t size = 0;
  };

  void Reset();
  bool ReadChunkHeader(uint64_t pos, uint64_t end, uint32_t* id, Span* data);
  void ReadHeaderList(Span list);
  void ReadStreamList(uint32_t number, Span list);
  bool ReadVideoFormat(Span strf);
  bool IsVideoChunk(uint32_t id) const;
  bool IndexFrames(Span idx1, Span movi);
  void ScanFrames(Span movi);
  bool PackPlainFrame(const uint8_t* data, size_t size);

  AviByteSource* source_ = nullptr;
  uint64_t sourceSize_ = 0;
  AviFileInfo info_;
  bool hasVideo_ = false;
  uint32_t videoNumber_ = 0;           // stream number in the chunk ids
  avi::InfoHeader format_;             // the video stream's format
  std::vector<uint8_t> colors_;        // its colour table, B, G, R, 0 entries
  std::vector<Span> frames_;           // data of each frame
  std::vector<uint8_t> chunk_;         // the chunk being decoded
  std::vector<uint8_t> frame_;         // the packed frame handed out
};
