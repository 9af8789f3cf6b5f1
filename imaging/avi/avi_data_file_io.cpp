/*
 * Turns reads and writes at an offset into a seek and a transfer on the data file, so each call
 * that passes the range check moves the file's one position.
 */
#include "imaging/avi/avi_data_file_io.h"

#include <cstdint>

#include "imaging/data_file.h"

namespace {

// Data files address their bytes with 32-bit signed positions and counts.
bool Reachable(uint64_t offset, size_t n) { return offset <= INT32_MAX && n <= INT32_MAX; }

}  // namespace

uint64_t AviDataFileSource::Size() { return file_->GetSize(); }

bool AviDataFileSource::ReadAt(uint64_t offset, void* dst, size_t n) {
  // The range check must come first, since the casts would cut larger values.
  if (!Reachable(offset, n) || file_->Seek(int32_t(offset), 0) != int32_t(offset)) return false;
  return n == 0 || file_->Read(dst, uint32_t(n)) == n;
}

bool AviDataFileSink::WriteAt(uint64_t offset, const void* src, size_t n) {
  if (!Reachable(offset, n) || file_->Seek(int32_t(offset), 0) != int32_t(offset)) return false;
  return n == 0 || file_->Write(src, uint32_t(n)) == n;
}
