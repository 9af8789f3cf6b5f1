// Attaching the codec of a format to an image.
#include "imaging/avi/avi_codec.h"
#include "imaging/bmp/bmp_codec.h"
#include "imaging/gif/gif_codec.h"
#include "imaging/image/image_buf.h"
#include "imaging/image/placeholder_codecs.h"
#include "imaging/jpeg/jpeg_codec.h"
#include "imaging/tga/tga_codec.h"
#include "imaging/tiff/tiff_codec.h"

namespace {

CImgCodec* NewCodec(CImageBuf* image, int format) {
  switch (format) {
    case kImageFormatTiff: return new CTiffCodec(image);
    case kImageFormatGif: return new CGifCodec(image);
    case kImageFormatBmp: return new CBmpCodec(image);
    case kImageFormatJpeg: return new CJpegCodec(image);
    case kImageFormatTga: return new CTgaCodec(image);
    case kImageFormatAvi: return new CAviCodec(image);
    case kImageFormatHtml: return new CHtmlCodec(image);
    case kImageFormatVideo: return new CVideoCodec(image);
    default: return nullptr;
  }
}

}  // namespace

// Expects image->codec to be released already, since the pointer is overwritten without a delete.
// On a 0 result image->file still points to `file` and the caller keeps ownership, which is why
// OpenData and SaveInFormat delete their owned target and clear the field.
int CreateCodec(CImageBuf* image, int format, CDataFile* file, int owned) {
  image->file = file;
  CImgCodec* codec = NewCodec(image, format);
  if (codec == nullptr) return 0;
  // Added to the flags the codec already has, so those survive.
  if (owned) codec->SetFlags(codec->Flags() | CImgCodec::kOwnsFile);
  image->codec = codec;
  return 1;
}
