// Reads and writes Truevision TGA files: colour-mapped, true-colour and grey images,
// plain or run-length encoded, in; run-length encoded TGA 2.0 files with an extension
// area and footer out.
#pragma once

#include "imaging/image/img_codec.h"

class CTgaCodec : public CImgCodec {
 public:
  using CImgCodec::CImgCodec;

  // Pixels top row first: 1 byte with palette (8-bit colour-mapped with 15-, 16- or
  // 24-bit entries), 3 bytes (24-bit, 8-bit grey), 4 bytes R, G, B, A (32-bit, 16-bit,
  // colour-mapped with 32-bit entries). 0 for another layout, a colour map that is
  // empty or longer than 256 entries, sizes beyond MaxImageBytes() or data that ends
  // before the last row.
  int Load() override;
  // Width, height and bytes per pixel of the layouts that Load accepts.
  int ReadHeader() override;
  // A 1-byte image with palette, a 3- or 4-byte image, at most 65535 pixels each way;
  // 0 for anything else or a failed write.
  int Save() override;
};
