// Encodes a 1-byte image as a "GIF87a" file: one global colour table of 256 entries and
// one non-interlaced image compressed with 8-bit LZW.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/gif/gif_format.h"

class CDataFile;

class GifWriter {
 public:
  explicit GifWriter(CDataFile* file) : file_(file) {}

  // `palette` (768 bytes) or null for a grey ramp. False when a write fails.
  bool Write(const uint8_t* pixels, uint16_t width, uint16_t height, const uint8_t* palette);

 private:
  bool WriteHeader(uint16_t width, uint16_t height, const uint8_t* palette);
  void Compress(const uint8_t* pixels, uint32_t count);
  void EmitCode(uint32_t code);
  void FlushBlock();
  void ClearTable();

  CDataFile* file_;
  bool failed_ = false;

  // LZW state.
  uint32_t clearCode_ = 0;
  uint32_t endCode_ = 0;
  uint32_t nextFree_ = 0;
  uint32_t codeSize_ = 0;
  uint32_t codeLimit_ = 0;  // 2^codeSize_
  uint32_t bitBuffer_ = 0;
  uint32_t bitCount_ = 0;
  // Count byte and up to 255 data bytes.
  std::array<uint8_t, giffmt::kMaxSubBlockSize + 1> block_{};
  // (prefix, byte) -> code, open addressing; an entry is key << 12 | code, kEmpty unused.
  static constexpr uint32_t kHashSize = 8192;
  static constexpr uint32_t kEmpty = 0xFFFFFFFF;
  std::array<uint32_t, kHashSize> hash_{};
};
