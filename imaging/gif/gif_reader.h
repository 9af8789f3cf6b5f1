// Decodes the first image of a GIF file: walks the blocks up to the image descriptor,
// then undoes the LZW compression row by row, interlaced or not.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "imaging/gif/gif_format.h"

class CappedRows;
class CDataFile;

class GifReader {
 public:
  GifReader(CDataFile* file, uint8_t* palette) : file_(file), palette_(palette) {}

  // Reads the header, the colour tables into the palette (768 bytes) and the image
  // descriptor, up to the LZW minimum code size. False for a broken header, data that
  // ends before an image, or a minimum code size above 11.
  bool Open();
  uint16_t Width() const { return width_; }
  uint16_t Height() const { return height_; }
  // Decodes width x height index bytes row by row into `rows` (begun on this size).
  // Data that ends early or turns invalid stops the decoding; rows not reached stay zero.
  void Decode(CappedRows& rows);

 private:
  bool ReadColorTable(uint8_t packed);
  bool SkipSubBlocks();
  // The next code of the current size, or -1 when the data has ended.
  int32_t ReadCode();
  int32_t NextDataByte();
  void ResetTable();

  CDataFile* file_;
  uint8_t* palette_;
  uint16_t width_ = 0;
  uint16_t height_ = 0;
  bool interlaced_ = false;

  // LZW state.
  uint32_t minCodeSize_ = 0;
  uint32_t clearCode_ = 0;
  uint32_t endCode_ = 0;
  uint32_t firstFree_ = 0;
  uint32_t codeSize_ = 0;
  uint32_t nextFree_ = 0;
  int32_t previous_ = -1;       // previous code; -1 right after a clear code
  uint8_t firstChar_ = 0;       // first character of the previous string
  std::array<uint16_t, giffmt::kTableSize> prefix_{};
  std::array<uint8_t, giffmt::kTableSize> suffix_{};
  // Holds the longest string a 12-bit table can describe, so no string is ever cut.
  std::array<uint8_t, giffmt::kTableSize + 1> stack_{};

  // Bits gathered from the data sub-blocks.
  std::array<uint8_t, giffmt::kMaxSubBlockSize> block_{};
  uint32_t blockSize_ = 0;
  uint32_t blockPos_ = 0;
  uint32_t bitBuffer_ = 0;
  uint32_t bitCount_ = 0;
  bool endOfData_ = false;
};
