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
  // The string table: open addressing over a power of two of slots, at most half of them
  // used. A slot holds (byte << 24 | prefix << 12 | code) of one entry, 0 when free (no
  // entry's code is 0).
  static constexpr uint32_t kSlotBits = 13;
  static constexpr uint32_t kSlots = 1u << kSlotBits;

  std::vector<uint32_t> slots_;
};
