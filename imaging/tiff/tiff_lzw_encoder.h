// TIFF LZW (compression 5): codes from 9 to 12 bits packed most significant bit first,
// the code width growing one code early as TIFF readers expect, and the table reset when
// full or when the compression ratio stops improving.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TiffLzwEncoder {
 public:
  TiffLzwEncoder();

  // Encodes one strip as a complete LZW stream (clear code first, end code last) and
  // appends it to `out`.
  void EncodeStrip(const uint8_t* data, size_t count, std::vector<uint8_t>& out);

 private:
  void ClearTable();
  void PutCode(uint32_t code);
  void Restart();

  static constexpr int32_t kHashSize = 5003;

  std::vector<int32_t> hash_;     // (byte << 12) + prefix of each entry, -1 when free
  std::vector<uint16_t> codes_;   // the code assigned to each hash entry
  uint32_t nextCode_ = 0;
  uint32_t width_ = 0;
  uint32_t maxCode_ = 0;
  uint8_t* out_ = nullptr;        // next output byte of the strip being encoded
  uint32_t bits_ = 0;             // accumulator, low `bitCount_` bits pending
  uint32_t bitCount_ = 0;
  uint64_t inputBytes_ = 0;
  uint64_t outputBits_ = 0;
  uint64_t checkpoint_ = 0;
  uint64_t bestRatio_ = 0;
};
