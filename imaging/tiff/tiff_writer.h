// Writes an image as a little-endian TIFF file with one fixed directory, strips of at
// most 16 KB and, below quality 100, LZW compression.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/tiff/tiff_lzw_encoder.h"

class CDataFile;
class CImageBuf;

class TiffWriter {
 public:
  // Writes 1-byte (palette or grey), 3-byte RGB and 4-byte RGBA images; 2-byte images and
  // rows longer than a strip are refused. Returns 1, or 0 when refused or when a write
  // fails (a partly written file then starts with "INVALID").
  int Write(const CImageBuf& image, CDataFile* file);

 private:
  bool Plan(const CImageBuf& image);
  std::vector<uint8_t> Directory(const CImageBuf& image, const std::vector<uint32_t>& offsets,
                                 const std::vector<uint32_t>& byteCounts) const;
  bool WriteStrips(const CImageBuf& image, CDataFile* file, std::vector<uint32_t>& offsets,
                   std::vector<uint32_t>& byteCounts);

  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t bytesPerPixel_ = 0;
  uint32_t rowsPerStrip_ = 0;
  uint32_t strips_ = 0;
  bool lzw_ = false;
  bool palette_ = false;
  uint32_t dataStart_ = 0;  // where the first strip begins
  std::vector<uint8_t> strip_;
  TiffLzwEncoder encoder_;
};
