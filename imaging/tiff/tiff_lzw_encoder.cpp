#include "imaging/tiff/tiff_lzw_encoder.h"

#include <algorithm>
#include <cstring>

#include "imaging/tiff/tiff_format.h"

namespace {

// The ratio is checked every this many input bytes.
constexpr uint64_t kCheckGap = 10000;
// From this many input bytes on the ratio is computed so that it cannot overflow.
constexpr uint64_t kLargeInput = 8388608;

// The codes written so far, packed most significant bit first; the state of one strip,
// kept in locals of the encoding loop so that it stays in registers.
struct BitWriter {
  uint8_t* out;
  uint64_t bits = 0;   // low `pending` bits not yet written
  uint32_t pending = 0;
  uint64_t written = 0;  // bits put so far

  void Put(uint32_t code, uint32_t width) {
    bits = (bits << width) | code;
    pending += width;
    written += width;
    if (pending >= 32) {
      pending -= 32;
      const uint32_t word = uint32_t(bits >> pending);
      out[0] = uint8_t(word >> 24);
      out[1] = uint8_t(word >> 16);
      out[2] = uint8_t(word >> 8);
      out[3] = uint8_t(word);
      out += 4;
    }
  }
  // The pending bits, the last byte padded with zero bits.
  void Flush() {
    while (pending >= 8) {
      pending -= 8;
      *out++ = uint8_t(bits >> pending);
    }
    if (pending > 0) *out++ = uint8_t(bits << (8 - pending));
    pending = 0;
  }
};

}  // namespace

TiffLzwEncoder::TiffLzwEncoder() : slots_(kSlots, 0) {}

void TiffLzwEncoder::EncodeStrip(const uint8_t* data, size_t count, std::vector<uint8_t>& out) {
  // Every input byte yields at most one code of at most 12 bits; clear codes come at
  // most once per 256 new codes, and the first clear, last prefix and end code add three.
  const size_t start = out.size();
  out.resize(start + count * 2 + 16);
  BitWriter writer{out.data() + start};
  uint32_t* const slots = slots_.data();
  uint32_t nextCode = 0, width = 0, maxCode = 0;
  const auto clearTable = [&] {
    std::memset(slots, 0, kSlots * sizeof *slots);
    nextCode = tiff::kLzwFirstFreeCode;
    width = tiff::kLzwMinBits;
    maxCode = (1u << width) - 1;
  };
  const auto restart = [&] {
    writer.Put(tiff::kLzwClearCode, width);  // still at the old width
    clearTable();
  };
  clearTable();
  writer.Put(tiff::kLzwClearCode, width);
  if (count > 0) {
    uint64_t checkpoint = kCheckGap, bestRatio = 0;
    uint32_t prefix = data[0];
    for (size_t i = 1; i < count; ++i) {
      const uint32_t c = data[i];
      const uint32_t key = (c << 24) | (prefix << 12);
      // Fibonacci hashing spreads the near-consecutive codes of a strip over the table.
      uint32_t h = (key * 2654435761u) >> (32 - kSlotBits);
      uint32_t slot;
      while ((slot = slots[h]) != 0 && (slot & ~0xFFFu) != key) h = (h + 1) & (kSlots - 1);
      if (slot != 0) {
        prefix = slot & 0xFFFu;
        continue;
      }
      writer.Put(prefix, width);
      prefix = c;
      slots[h] = key | nextCode++;
      if (nextCode == tiff::kLzwTableFull) {
        restart();
        continue;
      }
      const uint64_t inputBytes = i + 1;
      if (inputBytes >= checkpoint) {
        checkpoint = inputBytes + kCheckGap;
        const uint64_t ratio = inputBytes < kLargeInput ? (inputBytes << 8) / writer.written
                                                        : inputBytes / std::max<uint64_t>(writer.written >> 8, 1);
        if (ratio > bestRatio) {
          bestRatio = ratio;
        } else {
          restart();
          continue;
        }
      }
      if (nextCode > maxCode) {
        ++width;
        maxCode = (1u << width) - 1;
      }
    }
    writer.Put(prefix, width);
    // The reader adds a table entry for this last code too; the end code must follow at
    // the width (or after the reset) that entry brings.
    const uint32_t readerNextCode = nextCode + 1;
    if (readerNextCode == tiff::kLzwTableFull) {
      restart();
    } else if (readerNextCode > maxCode) {
      ++width;
    }
  }
  writer.Put(tiff::kLzwEndCode, width);
  writer.Flush();
  out.resize(size_t(writer.out - out.data()));
}
