// Reads TIFF files through libtiff and writes them with the library's own writer.
#pragma once

#include "imaging/image/img_codec.h"

class CTiffCodec : public CImgCodec {
 public:
  explicit CTiffCodec(CImageBuf* image);

  // Grey and palette images load as 1 byte per pixel with a palette (a grey ramp for
  // grey), RGB as 3 bytes and RGBA as 4; 16-bit samples are reduced to 8 bits. 1, or 0
  // for a file libtiff refuses, a layout that cannot be loaded or a read error.
  int Load() override;
  // Writes the image (1, 3 or 4 bytes per pixel), LZW-compressed below quality 100.
  int Save() override;
  // Width, height, dpi and the bytes per pixel Load gives; 1 when the picture can be loaded.
  int ReadHeader() override;

 private:
  void EmptyImage();
};
