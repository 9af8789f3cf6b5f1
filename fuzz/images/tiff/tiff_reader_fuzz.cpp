// Feeds arbitrary bytes to the TIFF reader: header only, then header and pixels.
#include <cstdint>
#include <vector>

#include "imaging/data_file.h"
#include "imaging/image/image_buf.h"
#include "imaging/image/img_codec.h"
#include "imaging/tiff/tiff_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  SetMaxImageBytes(size_t{64} << 20);  // forged headers may not exhaust the fuzzer's memory
  std::vector<uint8_t> bytes(data, data + size);
  CDataFile file(bytes.data(), uint32_t(bytes.size()));
  CImageBuf image;
  image.file = &file;
  image.codec = new CTiffCodec(&image);
  image.codec->ReadHeader();
  image.codec->Load();
  return 0;
}
