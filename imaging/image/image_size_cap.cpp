// The memory-dependent side limit and the shrink applied after every load.
#include "imaging/image/image_size_cap.h"

#include <unistd.h>

#include <algorithm>

#include "imaging/image/image_buf.h"
#include "imaging/image/img_codec.h"
#include "platform/heap.h"

namespace {

uint64_t g_memoryOverride = 0;
int32_t g_maxSide = 0;  // computed on first use, kept for the process

uint64_t PhysicalMemory() {
  if (g_memoryOverride != 0) return g_memoryOverride;
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return uint64_t(pages) * uint64_t(pageSize);
}

}  // namespace

int32_t ImageSideForMemory(uint64_t bytes) {
  const uint64_t mebibytes = bytes / 1048576;
  if (mebibytes <= 256) return 1024;
  if (mebibytes <= 512) return 1536;
  if (mebibytes <= 1024) return 3072;
  return 4096;
}

void OverridePhysicalMemory(uint64_t bytes) {
  g_memoryOverride = bytes;
  g_maxSide = 0;
}

int32_t MaxImageSide() {
  if (g_maxSide == 0) g_maxSide = ImageSideForMemory(PhysicalMemory());
  return g_maxSide;
}

bool CappedImageSize(int32_t width, int32_t height, int32_t* cappedWidth, int32_t* cappedHeight) {
  *cappedWidth = width;
  *cappedHeight = height;
  const int64_t limit = MaxImageSide();
  const int64_t shorter = std::min(width, height);
  if (shorter <= limit) return false;
  const int64_t longer = std::max(width, height);
  // 64-bit product: limit x longer can exceed 32 bits; the quotient never exceeds longer.
  const int32_t newLonger = int32_t(limit * longer / shorter);
  *cappedWidth = width < height ? int32_t(limit) : newLonger;
  *cappedHeight = width < height ? newLonger : int32_t(limit);
  return true;
}

int CapImageSize(CImageBuf* image, int loadResult) {
  if (!loadResult) return 0;
  int32_t newWidth = 0, newHeight = 0;
  if (!CappedImageSize(image->width, image->height, &newWidth, &newHeight)) return 1;
  if (image->pixels != nullptr) {
    CImageBuf shrunk;
    shrunk.width = newWidth;
    shrunk.height = newHeight;
    shrunk.bytesPerPixel = image->bytesPerPixel;
    shrunk.palette = image->palette;  // kept as it is: no copy for a 1-byte image
    if (!CImageBuf::ConvertFrom(&shrunk, image, CImageBuf::kConvertBoxAverage)) {
      shrunk.palette = nullptr;
      return 0;
    }
    // The old pixels go with whoever owned them; the new ones belong to the codec (an
    // AVI frame handed over unowned thus gets an owner).
    if (image->codec != nullptr) {
      if (image->codec->Flags() & CImgCodec::kOwnsPixels) HeapFree(image->pixels);
      image->codec->SetFlags(image->codec->Flags() | CImgCodec::kOwnsPixels);
    }
    image->pixels = shrunk.pixels;
    shrunk.pixels = nullptr;
    shrunk.palette = nullptr;
  }
  image->width = newWidth;
  image->height = newHeight;
  return 1;
}
