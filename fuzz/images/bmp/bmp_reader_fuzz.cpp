// Feeds arbitrary bytes to the BMP reader: header only, then header and pixels.
#include <cstddef>
#include <cstdint>

#include "imaging/data_file.h"
#include "imaging/image/image_buf.h"
#include "imaging/image/img_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetMaxImageBytes(size_t{64} << 20);  // forged sizes beyond this are refused unallocated
  if (size > UINT32_MAX) return 0;
  for (int pass = 0; pass < 2; ++pass) {
    CDataFile file(const_cast<uint8_t*>(data), uint32_t(size));
    CImageBuf image;
    if (!CreateCodec(&image, kImageFormatBmp, &file, 0)) return 0;
    if (pass == 0) {
      image.codec->ReadHeader();
    } else if (image.codec->Load() && image.pixels != nullptr) {
      // Touch every pixel so the sanitizers see a buffer smaller than width x height.
      volatile uint8_t sum = 0;
      const size_t count = size_t(image.width) * size_t(image.height) * size_t(image.bytesPerPixel);
      for (size_t i = 0; i < count; ++i) sum = uint8_t(sum + image.pixels[i]);
    }
  }
  return 0;
}
