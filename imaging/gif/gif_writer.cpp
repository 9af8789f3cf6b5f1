/*
 * Turns 8-bit pixels into a complete GIF stream on the data file: headers and palette first, then
 * LZW codes packed into length-prefixed sub-blocks, then the terminator and trailer. The
 * compressor looks up growing strings in a hash table and hands codes to a bit packer, which fills
 * the block buffer and flushes it at 255 bytes. A write error inside the compressed data only sets
 * a sticky flag, which is checked once at the end.
 */
#include "imaging/gif/gif_writer.h"

#include "imaging/data_file.h"
#include "platform/le_bytes.h"

using namespace giffmt;

bool GifWriter::WriteHeader(uint16_t width, uint16_t height, const uint8_t* palette) {
  uint8_t header[kSignatureSize + kScreenDescriptorSize + 768];
  uint8_t* p = header;
  for (uint32_t i = 0; i < kSignatureSize; ++i) *p++ = uint8_t(kSignature87a[i]);
  le::Put16(p, width);
  le::Put16(p + 2, height);
  p[4] = kWrittenScreenPacked;
  p[5] = 0;  // background colour index
  p[6] = 0;  // no pixel aspect ratio
  p += kScreenDescriptorSize;
  for (uint32_t i = 0; i < 768; ++i) p[i] = palette ? palette[i] : uint8_t(i / 3);

  uint8_t descriptor[1 + kImageDescriptorSize + 1];
  descriptor[0] = kImageSeparator;
  le::Put16(descriptor + 1, 0);
  le::Put16(descriptor + 3, 0);
  le::Put16(descriptor + 5, width);
  le::Put16(descriptor + 7, height);
  descriptor[9] = kWrittenImagePacked;
  descriptor[10] = kEncoderCodeSize;
  return file_->Write(header, sizeof header) == sizeof header &&
         file_->Write(descriptor, sizeof descriptor) == sizeof descriptor;
}

void GifWriter::FlushBlock() {
  // An empty block must not go out: its zero count byte would end the image data early.
  if (block_[0] == 0) return;
  const uint32_t bytes = uint32_t(block_[0]) + 1;
  if (file_->Write(block_.data(), bytes) != bytes) failed_ = true;
  block_[0] = 0;
}

void GifWriter::EmitCode(uint32_t code) {
  bitBuffer_ |= code << bitCount_;
  bitCount_ += codeSize_;
  while (bitCount_ >= 8) {
    block_[++block_[0]] = uint8_t(bitBuffer_);
    bitBuffer_ >>= 8;
    bitCount_ -= 8;
    if (block_[0] == kMaxSubBlockSize) FlushBlock();
  }
  // The decoder widens its codes once its next free code reaches 2^size.
  if (nextFree_ >= codeLimit_ && codeSize_ < kMaxCodeBits) {
    // The code just sent still had the old width: when nextFree_ reaches 512 it took 9 bits, and
    // the next one takes 10.
    ++codeSize_;
    codeLimit_ <<= 1;
  }
}

void GifWriter::ClearTable() {
  hash_.fill(kEmpty);
  nextFree_ = endCode_ + 1;
  codeSize_ = kEncoderCodeSize + 1;
  codeLimit_ = 1u << codeSize_;
}

void GifWriter::Compress(const uint8_t* pixels, uint32_t count) {
  clearCode_ = 1u << kEncoderCodeSize;
  endCode_ = clearCode_ + 1;
  ClearTable();
  EmitCode(clearCode_);
  uint32_t prefix = pixels[0];
  for (uint32_t i = 1; i < count; ++i) {
    const uint8_t byte = pixels[i];
    const uint32_t key = (prefix << 8) | byte;
    // For prefix 65 and byte 66 the key is 16706 and the slot (16706 ^ 8) & 8191 = 330; collisions
    // step to the next slot.
    uint32_t slot = (key ^ (key >> 11)) & (kHashSize - 1);
    while (hash_[slot] != kEmpty && (hash_[slot] >> kMaxCodeBits) != key) {
      slot = (slot + 1) & (kHashSize - 1);
    }
    if (hash_[slot] != kEmpty) {
      prefix = hash_[slot] & (kTableSize - 1);
      continue;
    }
    EmitCode(prefix);
    if (nextFree_ < kEncoderCodeLimit) {
      hash_[slot] = (key << kMaxCodeBits) | nextFree_++;
    } else {
      // The clear code goes out before the reset because the decoder still reads it at the current
      // width.
      EmitCode(clearCode_);
      ClearTable();
    }
    prefix = byte;
  }
  EmitCode(prefix);
  EmitCode(endCode_);
  if (bitCount_ > 0) {
    block_[++block_[0]] = uint8_t(bitBuffer_);
    bitBuffer_ = 0;
    bitCount_ = 0;
  }
  FlushBlock();
}

bool GifWriter::Write(const uint8_t* pixels, uint16_t width, uint16_t height, const uint8_t* palette) {
  if (!WriteHeader(width, height, palette)) return false;
  block_[0] = 0;
  Compress(pixels, uint32_t(width) * height);
  const uint8_t tail[2] = {0, kTrailer};  // zero-length block, then the trailer
  return !failed_ && file_->Write(tail, sizeof tail) == sizeof tail;
}
