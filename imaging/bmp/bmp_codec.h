// Reads and writes Windows BMP files: 4-, 8-, 24- and 32-bit uncompressed rows in, 8-bit
// paletted or 24-bit files out.
#pragma once

#include "imaging/image/img_codec.h"

class CBmpCodec : public CImgCodec {
 public:
  using CImgCodec::CImgCodec;

  // 1-byte (4 and 8 bits, with palette) or 3-byte image; 0 for another bit count, a
  // compressed file, sizes out of range or rows that cannot be read.
  int Load() override;
  // An 8-bit file from a 1-byte image with palette, a 24-bit file from a 3-byte image
  // without; 0 for anything else or a failed write.
  int Save() override;
  // Width, height and bytes per pixel for 4-, 8- and 24-bit uncompressed files.
  int ReadHeader() override;
};
