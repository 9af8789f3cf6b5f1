// Feeds arbitrary bytes to the BMP reader: header only, then header and pixels.
#include "../image_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzImageReader(kImageFormatBmp, data, size);
}
