// Reads the first image of GIF files (any LZW code size, interlaced or not) and writes
// 1-byte images as "GIF87a" files.
#pragma once

#include "imaging/image/img_codec.h"

class CGifCodec : public CImgCodec {
 public:
  using CImgCodec::CImgCodec;

  // 1-byte image with palette; rows the data does not reach stay 0. 0 for a broken
  // header, a file without image, or sizes out of range.
  int Load() override;
  // Requires a 1-byte image; without palette a grey ramp is written. 0 on failure.
  int Save() override;
  // Width, height, 1 byte per pixel and the palette, without pixels.
  int ReadHeader() override;
};
