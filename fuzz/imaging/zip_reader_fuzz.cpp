// Feeds arbitrary bytes to the zip reader as an archive: the directory is parsed, every
// entry is looked up by its own name and read to its end in fixed-size pieces. The
// member budget is 16 MiB, so that small inputs reach it (deflate_bomb.zip claims 32).
#include <cstdint>
#include <cstdio>
#include <vector>

#include "imaging/zip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetMaxMemberBytes(uint64_t{16} << 20);
  if (size == 0) return 0;
  FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!stream) return 0;
  {
    ZipReader reader;
    if (reader.Open(stream)) {
      std::vector<uint8_t> piece(65536);
      for (size_t i = 0; i < reader.Entries().size(); ++i) {
        reader.Find(reader.Entries()[i].name);
        if (reader.OpenEntry(int(i)) != 1) continue;
        while (reader.Read(piece.data(), uint32_t(piece.size())) > 0) {
        }
      }
    }
  }
  std::fclose(stream);
  return 0;
}
