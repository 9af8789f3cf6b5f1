// Feeds arbitrary bytes to format detection and then to whichever codec it picks.
#include <cstddef>
#include <cstdint>

#include "imaging/data_file.h"
#include "imaging/image/image_buf.h"
#include "imaging/image/image_size_cap.h"
#include "imaging/image/img_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetMaxImageBytes(size_t{64} << 20);
  OverridePhysicalMemory(uint64_t{256} << 20);  // a small side limit exercises the cap
  if (size > UINT32_MAX) return 0;
  CDataFile file(const_cast<uint8_t*>(data), uint32_t(size));
  const int format = ImageFormatFromContent(&file);
  if (format < kImageFormatNone || format > kImageFormatTwain || file.Tell() != 0) __builtin_trap();
  CImageBuf image;
  image.LoadFromData(&file);
  return 0;
}
