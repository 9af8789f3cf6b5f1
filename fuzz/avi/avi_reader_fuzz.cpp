// Fuzz target: the AVI reader over arbitrary bytes, opening the file and fetching the
// first frames (plain and Motion-JPEG).
#include <cstddef>
#include <cstdint>

#include "platform/avi/avi_io.h"
#include "platform/avi/avi_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Frames up to 4 MiB keep each run fast; larger claims are refused like any other.
  SetAviMaxFrameBytes(size_t{4} << 20);
  AviMemorySource source(data, size);
  AviFileReader reader;
  if (!reader.Open(&source)) return 0;
  for (uint32_t n = 0; n < reader.Info().length && n < 4; ++n) reader.GetFrame(n);
  return 0;
}
