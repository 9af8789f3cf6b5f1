#include "imaging/image/img_codec.h"

#include "imaging/data_file.h"
#include "imaging/image/image_buf.h"
#include "platform/heap.h"

namespace {

// 1 GiB: far above any picture the size cap keeps (4096 x 4096 RGBA is 64 MiB, a long
// strip of 4096 x 60000 RGBA under 1 GiB), far below what a forged header can claim.
std::size_t g_maxImageBytes = std::size_t{1} << 30;

}  // namespace

std::size_t MaxImageBytes() { return g_maxImageBytes; }

void SetMaxImageBytes(std::size_t bytes) { g_maxImageBytes = bytes; }

CImgCodec::CImgCodec(CImageBuf* image) : image_(image), file_(image->file), flags_(0) {
  if (image->pixels == nullptr) flags_ |= kOwnsPixels;
  if (image->palette == nullptr) flags_ |= kOwnsPalette;
  if (image->exif == nullptr) flags_ |= kOwnsExif;
}

CImgCodec::~CImgCodec() {
  if (flags_ & kOwnsFile) delete file_;
  if (image_ == nullptr) return;
  ReleaseBuffers();
  image_->file = nullptr;
  flags_ = 0;
}

void CImgCodec::ReleaseBuffers() {
  if (flags_ & kOwnsPixels) HeapFree(image_->pixels);
  if (flags_ & kOwnsPalette) HeapFree(image_->palette);
  if (flags_ & kOwnsExif) HeapFree(image_->exif);
  image_->pixels = nullptr;
  image_->palette = nullptr;
  image_->exif = nullptr;
  flags_ |= kOwnsBuffers;
}

uint32_t CImgCodec::Detach() {
  const uint32_t held = flags_;
  if ((flags_ & kOwnsFile) && file_ != nullptr) {
    if (image_->file == file_) image_->file = nullptr;
    delete file_;
  }
  file_ = nullptr;
  image_ = nullptr;
  flags_ = 0;
  return held;
}

int CImgCodec::Load() { return 0; }
int CImgCodec::Save() { return 0; }
int CImgCodec::ReadHeader() { return 0; }
int CImgCodec::SelectFrame(int32_t) { return 0; }
int CImgCodec::LoadRows(CPictureRows&) { return 0; }

bool CImgCodec::PixelsFit(int64_t width, int64_t height, int64_t bytesPerPixel) {
  if (width <= 0 || height <= 0 || bytesPerPixel <= 0) return false;
  // Each factor is below 2^31, so the first product cannot overflow 64 bits; the
  // second is checked by division before it is formed.
  const uint64_t row = static_cast<uint64_t>(width) * static_cast<uint64_t>(bytesPerPixel);
  const uint64_t limit = MaxImageBytes();
  return row <= limit && static_cast<uint64_t>(height) <= limit / row;
}

uint8_t* CImgCodec::AllocatePixels(int64_t width, int64_t height, int64_t bytesPerPixel) {
  if (!PixelsFit(width, height, bytesPerPixel)) return nullptr;
  return static_cast<uint8_t*>(HeapAllocZeroed(static_cast<std::size_t>(width * height * bytesPerPixel)));
}

uint8_t* CImgCodec::AllocateUnclearedPixels(int64_t width, int64_t height, int64_t bytesPerPixel) {
  if (!PixelsFit(width, height, bytesPerPixel)) return nullptr;
  return static_cast<uint8_t*>(HeapAllocUncleared(static_cast<std::size_t>(width * height * bytesPerPixel)));
}
