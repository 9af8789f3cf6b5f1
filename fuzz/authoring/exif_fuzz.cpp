// Raw APP1 blocks of any content through the EXIF reader: the text stays bounded and
// every value asked for comes back or is missing.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "authoring/exif_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy, so reading one byte too far is caught.
  std::vector<std::uint8_t> block(data, data + size);
  CExifInfo exif(block.empty() ? nullptr : block.data(), block.size());
  if (const char* text = exif.GetText()) {
    if (std::strlen(text) > CExifInfo::kMaxText) std::abort();
  }
  for (const char* name : {"Make", "Date", "ExifImageWidth", "FlashUsed", "Comment"}) {
    if (const char* value = exif.GetValue(name); value && std::strlen(value) > 255) std::abort();
  }
  return 0;
}
