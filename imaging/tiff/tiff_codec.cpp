/*
 * Connects the image buffer to the TIFF reader and writer. Load and ReadHeader each open their own
 * reader on the image's file, so neither needs the other first. Load drops the old picture before
 * opening, then allocates from the layout found.
 */
#include "imaging/tiff/tiff_codec.h"

#include <cstring>

#include "imaging/image/image_buf.h"
#include "imaging/tiff/tiff_reader.h"
#include "imaging/tiff/tiff_writer.h"
#include "platform/heap.h"

CTiffCodec::CTiffCodec(CImageBuf* image) : CImgCodec(image) {}

void CTiffCodec::EmptyImage() {
  ReleaseBuffers();
  image_->bytesPerPixel = 3;
  image_->width = 0;
  image_->height = 0;
}

int CTiffCodec::ReadHeader() {
  TiffReader reader(image_->file);
  if (!reader.Open()) return 0;
  const TiffReader::Layout& layout = reader.layout();
  image_->width = int32_t(layout.width);
  image_->height = int32_t(layout.height);
  image_->bytesPerPixel = layout.bytesPerPixel;
  image_->dpi = layout.dpi;
  // Open also succeeds for layouts that cannot be converted; those carry 0 bytes per pixel.
  return layout.bytesPerPixel != 0 ? 1 : 0;
}

int CTiffCodec::Load() {
  EmptyImage();
  TiffReader reader(image_->file);
  if (!reader.Open()) return 0;
  const TiffReader::Layout& layout = reader.layout();
  if (layout.bytesPerPixel == 0) return 0;
  image_->pixels = AllocatePixels(layout.width, layout.height, layout.bytesPerPixel);
  if (image_->pixels == nullptr) return 0;
  image_->width = int32_t(layout.width);
  image_->height = int32_t(layout.height);
  image_->bytesPerPixel = layout.bytesPerPixel;
  image_->dpi = layout.dpi;
  if (layout.bytesPerPixel == 1) {
    // Zeroed because a 4-bit palette file fills only 16 entries; the other 240 stay black.
    image_->palette = static_cast<uint8_t*>(HeapAllocZeroed(CImageBuf::kPaletteBytes));
    if (image_->palette == nullptr) return 0;
    if (layout.photometric != PHOTOMETRIC_PALETTE) {
      // ReadPixels scales short grey samples to 0-255 and inverts white-is-zero ones, so this one
      // ramp fits both.
      for (int i = 0; i < 256; ++i) std::memset(image_->palette + 3 * i, i, 3);
    }
  }
  return reader.ReadPixels(image_->pixels, image_->palette) ? 1 : 0;
}

int CTiffCodec::Save() {
  TiffWriter writer;
  return writer.Write(*image_, image_->file);
}
