#include "imaging/image/image_buf.h"

#include "imaging/image/img_codec.h"

CImageBuf::CImageBuf() : codec(nullptr) { Reset(); }

CImageBuf::~CImageBuf() { Reset(); }

void CImageBuf::Reset() {
  delete codec;  // frees what the codec owns and detaches file, pixels, palette, EXIF
  codec = nullptr;
  bytesPerPixel = 0;
  width = 0;
  height = 0;
  dpi = 0.0f;
  palette = nullptr;
  pixels = nullptr;
  file = nullptr;
  exif = nullptr;
  quality = 100;
  frames = 1;
}
