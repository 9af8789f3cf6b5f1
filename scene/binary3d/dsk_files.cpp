/*
 * Implements the streams on top of CDataFile, and the record framing on top of the streams. The
 * framing functions know only CDskFileBase, so the same reading code serves disk, archive and
 * memory. After ReadRecordHead the caller must consume exactly the announced length, by Read or
 * SkipBytes, or the next head is read from the wrong place.
 */
#include "scene/binary3d/dsk_files.h"

#include <algorithm>
#include <string>

#include "platform/le_bytes.h"

using le::Get16;
using le::Get32;
using le::Put16;
using le::Put32;

CDskMemoryFile::CDskMemoryFile() { file_.Reopen(CDataFile::kModeWrite); }

CDskMemoryFile::CDskMemoryFile(const std::uint8_t* data, std::uint32_t n)
    : file_(const_cast<std::uint8_t*>(data), n) {}

std::uint32_t CDskMemoryFile::Read(void* dst, std::uint32_t n) { return file_.Read(dst, n); }

bool CDskMemoryFile::Write(const void* src, std::uint32_t n) { return n == 0 || file_.Write(src, n) == n; }

std::uint64_t CDskMemoryFile::Remaining() const {
  const std::int32_t at = file_.Tell();
  const std::uint32_t size = file_.GetSize();
  // A failed or past-the-end position counts as nothing left; subtracting 120 from a size of 100
  // would wrap to almost 4 GB.
  return at < 0 || std::uint32_t(at) >= size ? 0 : size - std::uint32_t(at);
}

int CDskFile::OpenRead(const char* path) {
  file_ = std::make_unique<CDataFile>(path);
  if (file_->Open(path, CDataFile::kModeRead)) return 1;
  Close();
  return 0;
}

int CDskFile::OpenWrite(const char*) {
  file_ = std::make_unique<CDataFile>(nullptr);
  return file_->Reopen(CDataFile::kModeWrite);
}

std::uint32_t CDskFile::Read(void* dst, std::uint32_t n) { return file_ ? file_->Read(dst, n) : 0; }

bool CDskFile::Write(const void* src, std::uint32_t n) { return n == 0 || (file_ && file_->Write(src, n) == n); }

std::uint64_t CDskFile::Remaining() const {
  if (!file_) return 0;
  const std::int32_t at = file_->Tell();
  const std::uint32_t size = file_->GetSize();
  return at < 0 || std::uint32_t(at) >= size ? 0 : size - std::uint32_t(at);
}

int CDskArchiveFile::OpenRead(const char* path) {
  const std::string member = std::string(path) + "/.3d";
  // For "a.zip" this tries "a.zip/.3d" first; a failed try closes its file, and the second call
  // starts with a new one.
  return CDskFile::OpenRead(member.c_str()) || CDskFile::OpenRead(path);
}

// With null data the head still announces the full length, so the caller has to write the body
// itself.
bool WriteRecord(CDskFileBase& file, std::uint16_t code, const void* data, std::uint32_t length) {
  std::uint8_t head[6];
  Put16(head, code);
  Put32(head + 2, length);
  return file.Write(head, sizeof head) && (!data || file.Write(data, length));
}

bool ReadRecordHead(CDskFileBase& file, DskRecordHead& head) {
  std::uint8_t bytes[6];
  if (file.Read(bytes, sizeof bytes) != sizeof bytes) return false;
  head.code = Get16(bytes);
  head.length = Get32(bytes + 2);
  return true;
}

bool SkipBytes(CDskFileBase& file, std::uint64_t n) {
  // Checked up front, so a length beyond the stream fails without consuming anything.
  if (n > file.Remaining()) return false;
  std::uint8_t scratch[4096];
  while (n > 0) {
    const std::uint32_t step = std::uint32_t(std::min<std::uint64_t>(n, sizeof scratch));
    if (file.Read(scratch, step) != step) return false;
    n -= step;
  }
  return true;
}
