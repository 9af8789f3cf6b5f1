#include "imaging/tiff/tiff_lzw_encoder.h"

#include <algorithm>

#include "imaging/tiff/tiff_format.h"

namespace {

// The ratio is checked every this many input bytes.
constexpr uint64_t kCheckGap = 10000;
// From this many input bytes on the ratio is computed so that it cannot overflow.
constexpr uint64_t kLargeInput = 8388608;

}  // namespace

TiffLzwEncoder::TiffLzwEncoder() : hash_(kHashSize, -1), codes_(kHashSize, 0) {}

void TiffLzwEncoder::ClearTable() {
  std::fill(hash_.begin(), hash_.end(), -1);
  nextCode_ = tiff::kLzwFirstFreeCode;
  width_ = tiff::kLzwMinBits;
  maxCode_ = (1u << width_) - 1;
}

void TiffLzwEncoder::PutCode(uint32_t code) {
  bits_ = (bits_ << width_) | code;
  bitCount_ += width_;
  outputBits_ += width_;
  while (bitCount_ >= 8) {
    bitCount_ -= 8;
    *out_++ = uint8_t(bits_ >> bitCount_);
  }
}

void TiffLzwEncoder::Restart() {
  PutCode(tiff::kLzwClearCode);  // still at the old width
  ClearTable();
}

void TiffLzwEncoder::EncodeStrip(const uint8_t* data, size_t count, std::vector<uint8_t>& out) {
  inputBytes_ = 0;
  outputBits_ = 0;
  bestRatio_ = 0;
  checkpoint_ = kCheckGap;
  bits_ = 0;
  bitCount_ = 0;
  // Every input byte yields at most one code of at most 12 bits; clear codes come at
  // most once per 256 new codes, and the first clear, last prefix and end code add three.
  const size_t start = out.size();
  out.resize(start + count * 2 + 16);
  out_ = out.data() + start;
  ClearTable();
  PutCode(tiff::kLzwClearCode);
  if (count > 0) {
    uint32_t prefix = data[0];
    inputBytes_ = 1;
    for (size_t i = 1; i < count; ++i) {
      const uint32_t c = data[i];
      ++inputBytes_;
      const int32_t key = int32_t((c << tiff::kLzwMaxBits) + prefix);
      // Both operands are below 4096, so the probe start lies inside the table.
      int32_t h = int32_t((c << 4) ^ prefix);
      bool found = hash_[h] == key;
      if (!found && hash_[h] >= 0) {
        const int32_t step = h == 0 ? 1 : kHashSize - h;
        do {
          h -= step;
          if (h < 0) h += kHashSize;
          found = hash_[h] == key;
        } while (!found && hash_[h] >= 0);
      }
      if (found) {
        prefix = codes_[h];
        continue;
      }
      PutCode(prefix);
      prefix = c;
      hash_[h] = key;
      codes_[h] = uint16_t(nextCode_++);
      if (nextCode_ == tiff::kLzwTableFull) {
        Restart();
        continue;
      }
      if (inputBytes_ >= checkpoint_) {
        checkpoint_ = inputBytes_ + kCheckGap;
        const uint64_t ratio = inputBytes_ < kLargeInput
                                   ? (inputBytes_ << 8) / outputBits_
                                   : inputBytes_ / std::max<uint64_t>(outputBits_ >> 8, 1);
        if (ratio > bestRatio_) {
          bestRatio_ = ratio;
        } else {
          Restart();
          continue;
        }
      }
      if (nextCode_ > maxCode_) {
        ++width_;
        maxCode_ = (1u << width_) - 1;
      }
    }
    PutCode(prefix);
    // The reader adds a table entry for this last code too; the end code must follow at
    // the width (or after the reset) that entry brings.
    const uint32_t readerNextCode = nextCode_ + 1;
    if (readerNextCode == tiff::kLzwTableFull) {
      Restart();
    } else if (readerNextCode > maxCode_) {
      ++width_;
    }
  }
  PutCode(tiff::kLzwEndCode);
  if (bitCount_ > 0) *out_++ = uint8_t(bits_ << (8 - bitCount_));
  out.resize(size_t(out_ - out.data()));
  out_ = nullptr;
}
