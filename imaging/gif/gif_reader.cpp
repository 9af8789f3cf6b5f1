/*
 * Decodes the first image of a GIF stream in two steps. Open walks the blocks to the image
 * descriptor, fills the palette and prepares the LZW root codes; Decode then rebuilds strings of
 * colour indices from the codes and hands rows to CappedRows. Its codes come from ReadCode, which
 * gathers bits from the sub-blocks that NextDataByte loads one by one. Both steps share the file
 * position, so nothing may move it between a successful Open and Decode.
 */
#include "imaging/gif/gif_reader.h"

#include <algorithm>

#include "imaging/data_file.h"
#include "imaging/image/capped_rows.h"
#include "platform/le_bytes.h"

using namespace giffmt;

// Global and local tables go into the same palette, so a shorter local table leaves the later
// global entries in place. A packed byte of 0x81 announces 4 entries, 12 bytes.
bool GifReader::ReadColorTable(uint8_t packed) {
  if (!(packed & kColorTableFlag)) return true;
  const uint32_t bytes = 3 * ColorTableEntries(packed);  // at most 768
  return file_->Read(palette_, bytes) == bytes;
}

bool GifReader::SkipSubBlocks() {
  uint8_t length = 0;
  uint8_t skipped[kMaxSubBlockSize];
  while (file_->Read(&length, 1) == 1) {
    if (length == 0) return true;
    if (file_->Read(skipped, length) != length) return false;
  }
  return false;
}

bool GifReader::Open() {
  uint8_t head[kSignatureSize + kScreenDescriptorSize];
  if (file_->Seek(0, 0) != 0 || file_->Read(head, sizeof head) != sizeof head) return false;
  if (!ReadColorTable(head[kSignatureSize + 4])) return false;

  // Walk the blocks: extensions are passed over whole, so a 0x2C inside one is no
  // image separator.
  uint8_t introducer = 0;
  for (;;) {
    if (file_->Read(&introducer, 1) != 1) return false;
    if (introducer == kImageSeparator) break;
    uint8_t label = 0;
    if (introducer != kExtensionIntroducer || file_->Read(&label, 1) != 1 || !SkipSubBlocks()) {
      return false;  // the trailer, or bytes that are no block: no image
    }
  }
  uint8_t descriptor[kImageDescriptorSize];
  if (file_->Read(descriptor, sizeof descriptor) != sizeof descriptor) return false;
  const uint8_t packed = descriptor[8];
  if (!ReadColorTable(packed)) return false;
  width_ = le::Get16(descriptor + 4);
  height_ = le::Get16(descriptor + 6);
  interlaced_ = packed & kInterlaceFlag;

  uint8_t minCodeSize = 0;
  if (file_->Read(&minCodeSize, 1) != 1 || minCodeSize < 1 || minCodeSize > kMaxMinCodeSize) {
    return false;
  }
  minCodeSize_ = minCodeSize;
  // A minimum size of 8 gives clear code 256, end code 257 and first free code 258.
  clearCode_ = 1u << minCodeSize_;
  endCode_ = clearCode_ + 1;
  firstFree_ = clearCode_ + 2;
  for (uint32_t code = 0; code < clearCode_; ++code) suffix_[code] = uint8_t(code);
  ResetTable();
  return true;
}

// Old strings stay in the arrays but cannot be reached, since Decode rejects codes above
// nextFree_. With previous_ at -1 the next string must start from a root.
void GifReader::ResetTable() {
  codeSize_ = minCodeSize_ + 1;
  nextFree_ = firstFree_;
  previous_ = -1;
}

int32_t GifReader::NextDataByte() {
  if (blockPos_ == blockSize_) {
    uint8_t length = 0;
    // endOfData_ is tested first, so once the data has ended no later byte is taken for a block
    // length.
    if (endOfData_ || file_->Read(&length, 1) != 1 || length == 0 ||
        file_->Read(block_.data(), length) != length) {
      endOfData_ = true;
      return -1;
    }
    blockSize_ = length;
    blockPos_ = 0;
  }
  return block_[blockPos_++];
}

int32_t GifReader::ReadCode() {
  while (bitCount_ < codeSize_) {
    const int32_t byte = NextDataByte();
    if (byte < 0) return -1;
    // Codes are packed from the lowest bit up: with 9-bit codes, bytes 0x00 and 0x03 give 256 and
    // leave 7 bits over.
    bitBuffer_ |= uint32_t(byte) << bitCount_;
    bitCount_ += 8;
  }
  const int32_t code = int32_t(bitBuffer_ & ((1u << codeSize_) - 1));
  bitBuffer_ >>= codeSize_;
  bitCount_ -= codeSize_;
  return code;
}

void GifReader::Decode(CappedRows& rows) {
  const uint32_t width = width_, height = height_;
  if (width == 0 || height == 0) return;
  // Image row of each stored row: interlaced rows come in passes starting at rows 0, 4,
  // 2 and 1 with steps 8, 8, 4 and 2.
  std::vector<uint32_t> rowOf(height);
  if (interlaced_) {
    static constexpr uint32_t kStart[4] = {0, 4, 2, 1};
    static constexpr uint32_t kStep[4] = {8, 8, 4, 2};
    uint32_t stored = 0;
    // With 10 rows the stored order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    for (int pass = 0; pass < 4; ++pass) {
      for (uint32_t row = kStart[pass]; row < height; row += kStep[pass]) rowOf[stored++] = row;
    }
  } else {
    for (uint32_t row = 0; row < height; ++row) rowOf[row] = row;
  }

  uint32_t storedRow = 0, x = 0;
  uint8_t* out = rows.Row(int32_t(rowOf[0]));
  auto put = [&](uint8_t value) {
    out[x++] = value;
    if (x == width) {
      x = 0;
      rows.RowDone(int32_t(rowOf[storedRow]));
      if (++storedRow < height) out = rows.Row(int32_t(rowOf[storedRow]));
    }
  };
  // A row cut short by the end of the data keeps the pixels it got.
  struct PartialRow {
    CappedRows& rows;
    const uint32_t& x;
    const uint32_t& storedRow;
    const std::vector<uint32_t>& rowOf;
    ~PartialRow() {
      if (x > 0) rows.RowDone(int32_t(rowOf[storedRow]));
    }
  } partial{rows, x, storedRow, rowOf};

  while (storedRow < height) {
    const int32_t read = ReadCode();
    if (read < 0) return;
    const uint32_t code = uint32_t(read);
    if (code == clearCode_) {
      ResetTable();
      continue;
    }
    if (code == endCode_) return;
    if (previous_ < 0) {
      if (code >= clearCode_) return;  // a first code must be a root
      firstChar_ = suffix_[code];
      put(firstChar_);
      previous_ = int32_t(code);
      continue;
    }
    // Unwind the string onto the stack, last character first.
    size_t depth = 0;
    uint32_t walk = code;
    // The code may name the string about to be added. If code 1 is followed by 6 while 6 is the
    // next free code, 6 stands for 1, 1.
    if (code == nextFree_) {
      stack_[depth++] = firstChar_;  // the previous string plus its own first character
      walk = uint32_t(previous_);
    } else if (code > nextFree_) {
      return;  // a code the encoder cannot have assigned yet: corrupt data
    }
    // Ends at a root because each prefix is a lower code than its entry.
    while (walk >= firstFree_) {
      stack_[depth++] = suffix_[walk];
      walk = prefix_[walk];
    }
    stack_[depth++] = suffix_[walk];
    firstChar_ = suffix_[walk];
    while (depth > 0 && storedRow < height) put(stack_[--depth]);

    // A full table takes no more strings but stays in use until a clear code.
    if (nextFree_ < kTableSize) {
      prefix_[nextFree_] = uint16_t(previous_);
      suffix_[nextFree_] = firstChar_;
      ++nextFree_;
      // When nextFree_ reaches 512 at 9 bits, the next code is read with 10; at 12 bits the width
      // stays.
      if (nextFree_ == (1u << codeSize_) && codeSize_ < kMaxCodeBits) ++codeSize_;
    }
    previous_ = int32_t(code);
  }
}
