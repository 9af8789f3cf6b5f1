// The body every image reader's fuzz target shares: the bytes are read twice through
// the codec factory, once for the header alone and once for header and pixels, and every
// pixel and palette byte is touched so the sanitizers see a buffer shorter than its size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/data_file.h"
#include "imaging/image/image_buf.h"
#include "imaging/image/image_size_cap.h"
#include "imaging/image/img_codec.h"

inline int FuzzImageReader(ImageFormat format, const uint8_t* data, size_t size) {
  // Forged sizes beyond this are refused before anything is allocated; kept small so
  // every run stays fast. The side cap of a 256 MiB machine (1024) lets pictures within
  // that size be shrunk while they are decoded.
  SetMaxImageBytes(size_t{16} << 20);
  OverridePhysicalMemory(uint64_t{256} << 20);
  if (size > UINT32_MAX) return 0;
  for (int pass = 0; pass < 2; ++pass) {
    CDataFile file(const_cast<uint8_t*>(data), uint32_t(size));
    CImageBuf image;
    if (!CreateCodec(&image, format, &file, 0)) return 0;
    if (pass == 0) {
      image.codec->ReadHeader();
    } else if (image.codec->Load() && image.pixels != nullptr) {
      volatile uint8_t sum = 0;
      const size_t count = size_t(image.width) * size_t(image.height) * size_t(image.bytesPerPixel);
      for (size_t i = 0; i < count; ++i) sum = uint8_t(sum + image.pixels[i]);
      for (size_t i = 0; image.palette != nullptr && i < CImageBuf::kPaletteBytes; ++i) {
        sum = uint8_t(sum + image.palette[i]);
      }
    }
  }
  return 0;
}
