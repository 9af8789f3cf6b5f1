#include "imaging/gif/gif_codec.h"

#include <limits>
#include <memory>

#include "imaging/data_file.h"
#include "imaging/gif/gif_reader.h"
#include "imaging/image/capped_rows.h"
#include "imaging/gif/gif_writer.h"
#include "imaging/image/image_buf.h"
#include "platform/heap.h"

namespace {

// Opens the reader over a fresh zeroed palette that becomes the image's; the codec's
// earlier palette is freed when it owned it.
std::unique_ptr<GifReader> OpenReader(CDataFile* file, CImageBuf* image, uint32_t flags) {
  if (file == nullptr) return nullptr;
  auto* palette = static_cast<uint8_t*>(HeapAllocZeroed(CImageBuf::kPaletteBytes));
  if (palette == nullptr) return nullptr;
  auto reader = std::make_unique<GifReader>(file, palette);
  if (!reader->Open()) {
    HeapFree(palette);
    return nullptr;
  }
  if (flags & CImgCodec::kOwnsPalette) HeapFree(image->palette);
  image->palette = palette;
  image->bytesPerPixel = 1;
  image->width = reader->Width();
  image->height = reader->Height();
  return reader;
}

}  // namespace

int CGifCodec::ReadHeader() {
  return OpenReader(file_, image_, flags_) != nullptr ? 1 : 0;
}

int CGifCodec::Load() {
  const std::unique_ptr<GifReader> reader = OpenReader(file_, image_, flags_);
  if (reader == nullptr) return 0;
  // A picture beyond the side cap is shrunk while it is decoded, never held at full size.
  CappedRows rows;
  if (!rows.Begin(image_->width, image_->height, 1, true)) return 0;
  reader->Decode(rows);
  if (flags_ & kOwnsPixels) HeapFree(image_->pixels);
  image_->pixels = rows.Finish();
  image_->width = rows.Width();
  image_->height = rows.Height();
  return 1;
}

int CGifCodec::Save() {
  const CImageBuf& img = *image_;
  constexpr int32_t kMaxSide = std::numeric_limits<uint16_t>::max();
  if (img.bytesPerPixel != 1 || img.pixels == nullptr || img.width <= 0 || img.height <= 0 ||
      img.width > kMaxSide || img.height > kMaxSide || file_ == nullptr) {
    return 0;
  }
  GifWriter writer(file_);
  return writer.Write(img.pixels, uint16_t(img.width), uint16_t(img.height), img.palette) ? 1 : 0;
}
