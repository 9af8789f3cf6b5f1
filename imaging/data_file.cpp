/*
 * Gives one read, write and seek interface over two kinds of backing: a stdio stream for disk
 * files, and a memory block for archive entries and callers' buffers. Whether file is set in the
 * body decides which branch a call takes. Opening for reading tries a plain disk file first, then
 * an archive entry inflated whole into memory, then the path on disk again. Written files and
 * entries reach their target in Close, so its result tells whether they were stored.
 */
#include "imaging/data_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "imaging/archive_hold.h"
#include "imaging/archive_path.h"
#include "platform/replacing_file.h"
#include "imaging/zip_archive.h"
#include "imaging/zip_directory.h"
#include "imaging/zip_reader.h"

// While file is set the memory fields are unused. Otherwise size never exceeds capacity, but
// position may lie past size after a Seek.
struct CDataFileBody {
  int32_t growStep = CDataFile::kGrowStep;
  uint32_t position = 0;
  uint32_t capacity = 0;
  uint32_t size = 0;
  uint8_t* buffer = nullptr;
  int32_t isArchive = 0;
  // Attached only while an archive entry opened for writing waits for Close.
  std::unique_ptr<xzFile> archive;
  FILE* file = nullptr;
  // Set for a disk file opened for writing: the stream is its temporary file.
  std::unique_ptr<ReplacingFile> saving;
  uint32_t mode = 0;
  std::string path;
  int32_t ownsBuffer = 0;
  // Whether writes may grow the buffer (not over a caller's buffer or after a rewind).
  bool growable = true;
};

namespace {

bool IsWriteMode(uint32_t mode) {
  return (mode & CDataFile::kModeAccessMask) == CDataFile::kModeWrite;
}

// Directories are refused by hand because fopen in read mode can succeed on one and fail only at
// the first read.
FILE* OpenForReadingOnDisk(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return nullptr;
  return std::fopen(path.c_str(), "rb");
}

// The path opened for reading when it is a regular file on disk that is not a zip archive:
// one open serves both the check and the reading (a series of pictures is read file by
// file, header first). Null for anything else, which the archive reader then resolves.
FILE* OpenPlainFile(const std::string& path) {
  struct stat st;
  std::string archive, member;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ArchiveHold::Resolve(path, archive, member)) {
    return nullptr;
  }
  FILE* file = std::fopen(path.c_str(), "rb");
  // The zip check moves the stream, so it is put back to the start before the caller reads. A file
  // that proves to be a zip archive is closed again.
  if (file && !ZipDirectory::Read(file, /*owned=*/false) && std::fseek(file, 0, SEEK_SET) == 0) return file;
  if (file) std::fclose(file);
  return nullptr;
}

}  // namespace

CDataFile::CDataFile(const char* path) : body_(new CDataFileBody) {
  body_->path = path ? path : "";
}

CDataFile::CDataFile(uint8_t* data, uint32_t size) : body_(new CDataFileBody) {
  body_->buffer = data;
  body_->capacity = size;
  body_->size = size;
  body_->growable = false;
}

CDataFile::~CDataFile() {
  Close();
  delete body_;
}

int CDataFile::Open(const char* path, uint32_t mode) {
  // Runs before path and mode change, because a pending archive entry is stored under the old
  // ones.
  Close();
  body_->path = path ? path : "";
  body_->mode = mode;
  body_->ownsBuffer = 0;
  body_->position = body_->capacity = body_->size = 0;
  body_->growable = true;
  switch (mode & kModeAccessMask) {
    case kModeRead:
      return OpenForReading();
    case kModeWrite:
      return OpenForWriting();
    default:
      Close();
      return 0;
  }
}

int CDataFile::OpenForWriting() {
  std::string archive = body_->path;
  std::string entry;
  if (!SplitArchivePath(archive, entry)) return 0;
  if (entry != body_->path) {
    // The bytes collect in memory; the archive is touched only at Close.
    body_->archive = std::make_unique<xzFile>();
    return 1;
  }
  body_->saving = std::make_unique<ReplacingFile>(body_->path);
  if (!body_->saving->Open()) {
    body_->saving.reset();
    return 0;
  }
  // The stream still belongs to saving, so Close and Abandon let saving finish it and do not
  // fclose it.
  body_->file = body_->saving->Stream();
  return 1;
}

int CDataFile::OpenForReading() {
  body_->isArchive = 0;
  body_->file = OpenPlainFile(body_->path);
  if (body_->file) return 1;
  xzFile archive;
  const int found = archive.OpenEntry(body_->path.c_str(), "rb");
  if (found == 1) {
    const uint32_t size = archive.GetEntrySize();
    // An empty entry still opens: it gets a buffer that holds nothing.
    const int32_t read = Reserve(std::max<uint32_t>(size, 1))
                             ? archive.ReadEntry(body_->buffer, size)
                             : int32_t(kZipReadFailed);
    archive.CloseArchive();
    // An error code is never taken for a size.
    if (read < 0 || uint32_t(read) != size) {
      Close();
      return 0;
    }
    body_->size = size;
    return 1;
  }
  archive.CloseArchive();
  // The path is still tried on disk, so a zip archive opened by its own name is read as raw bytes,
  // with isArchive telling the caller what it is.
  body_->isArchive = found == xzFile::kNoSuchEntry ? 1 : 0;
  body_->file = OpenForReadingOnDisk(body_->path);
  return body_->file ? 1 : 0;
}

int CDataFile::Reopen(uint32_t mode) {
  // Close keeps the path, so a closed handle can be reopened; only a handle without one falls
  // through to the memory cases.
  if (!body_->path.empty()) return Open(body_->path.c_str(), mode);
  body_->mode = mode;
  switch (mode & kModeAccessMask) {
    case kModeRead:
      body_->position = 0;
      body_->growable = false;
      return body_->buffer && body_->size > 0 ? 1 : 0;
    case kModeWrite:
      if (body_->ownsBuffer) std::free(body_->buffer);
      body_->buffer = nullptr;
      body_->ownsBuffer = 0;
      body_->position = body_->capacity = body_->size = 0;
      body_->growStep = kGrowStep;
      body_->growable = true;
      return 1;
    default:
      return 0;
  }
}

int32_t CDataFile::Tell() const {
  if (body_->file) {
    const off_t at = ftello(body_->file);
    return at < 0 || at > std::numeric_limits<int32_t>::max() ? -1 : int32_t(at);
  }
  return body_->buffer ? int32_t(body_->position) : 0;
}

int32_t CDataFile::Seek(int32_t offset, int32_t origin) {
  if (body_->file) {
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
    if (whence < 0 || fseeko(body_->file, offset, whence) != 0) return -1;
    return Tell();
  }
  if (!body_->buffer) return 0;
  int64_t base = 0;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = body_->position; break;
    case 2: base = body_->size; break;
    default: return -1;
  }
  const int64_t target = base + offset;
  if (target < 0 || target > std::numeric_limits<int32_t>::max()) return -1;
  body_->position = uint32_t(target);
  return int32_t(target);
}

uint32_t CDataFile::Read(void* dst, uint32_t n) {
  if (n == 0) return 0;
  if (body_->file) return uint32_t(std::fread(dst, 1, n, body_->file));
  if (!body_->buffer || body_->position >= body_->size) return 0;
  const uint32_t count = std::min(n, body_->size - body_->position);
  std::memcpy(dst, body_->buffer + body_->position, count);
  body_->position += count;
  return count;
}

bool CDataFile::Grow(uint64_t needed) {
  // Doubling keeps a stream written piece by piece linear in its length.
  const uint64_t doubled =
      std::min<uint64_t>(uint64_t(body_->capacity) * 2, std::numeric_limits<uint32_t>::max());
  // A write ending at 16385 with 16384 bytes held asks for 32768. Near 4 GiB the doubled size,
  // rounded up to whole steps, no longer fits 32 bits; then, or when malloc fails, the second call
  // tries just what is needed.
  return Reserve(uint32_t(std::max(needed, doubled))) || Reserve(uint32_t(needed));
}

uint32_t CDataFile::Write(const void* src, uint32_t n) {
  if (n == 0) return 0;
  if (body_->file) return uint32_t(std::fwrite(src, 1, n, body_->file));
  const uint64_t end = uint64_t(body_->position) + n;
  if (end > std::numeric_limits<uint32_t>::max()) return 0;
  if (end > body_->capacity && (!body_->growable || !Grow(end))) return 0;
  // Growth has to come first, since the gap may lie beyond the old capacity. With size 10 and
  // position 20, a 5-byte write clears bytes 10 to 19, which malloc left undefined, and size
  // becomes 25.
  if (body_->position > body_->size)
    std::memset(body_->buffer + body_->size, 0, body_->position - body_->size);
  std::memcpy(body_->buffer + body_->position, src, n);
  body_->position = uint32_t(end);
  body_->size = std::max(body_->size, body_->position);
  return n;
}

const char* CDataFile::GetPath() const { return body_->path.c_str(); }

uint8_t* CDataFile::GetBuffer() const { return body_->file ? nullptr : body_->buffer; }

// Measures an open file by seeking to its end and back, so the caller's position is kept. 0 stands
// for an empty file, a failed seek and a length beyond 32 bits alike.
uint32_t CDataFile::GetSize() const {
  if (body_->file) {
    const off_t at = ftello(body_->file);
    if (at < 0 || fseeko(body_->file, 0, SEEK_END) != 0) return 0;
    const off_t end = ftello(body_->file);
    fseeko(body_->file, at, SEEK_SET);
    return end < 0 || end > std::numeric_limits<uint32_t>::max() ? 0 : uint32_t(end);
  }
  return body_->size;
}

int32_t CDataFile::IsArchive() const { return body_->isArchive; }

bool CDataFile::Reserve(uint32_t n) {
  if (n <= body_->capacity) return true;
  const uint64_t step = uint64_t(body_->growStep > 0 ? body_->growStep : kGrowStep);
  // Rounds the shortfall up to whole steps: 20000 bytes from an empty buffer give (20000 + 16383)
  // / 16384 = 2 steps, 32768 bytes.
  const uint64_t steps = (uint64_t(n) - body_->capacity + step - 1) / step;
  const uint64_t capacity = body_->capacity + steps * step;
  if (capacity > std::numeric_limits<uint32_t>::max()) return false;
  // Bytes past the data are never read before they are written, so the block is not
  // cleared: a whole archive entry is inflated into it at once.
  auto* block = static_cast<uint8_t*>(std::malloc(size_t(capacity)));
  if (!block) return false;
  // The old block is released only after its data has been copied and only if the handle owns it,
  // so a caller's buffer survives and a failed malloc changes nothing.
  if (body_->buffer) std::memcpy(block, body_->buffer, std::min(body_->size, body_->capacity));
  if (body_->ownsBuffer) std::free(body_->buffer);
  body_->buffer = block;
  body_->capacity = uint32_t(capacity);
  body_->ownsBuffer = 1;
  return true;
}

void CDataFile::Abandon() {
  // saving goes first, and file with it, so that Close finds neither a temporary file to commit
  // nor a stream to fclose.
  if (body_->saving) {
    body_->saving->Abandon();
    body_->saving.reset();
    body_->file = nullptr;
  }
  Close();
}

int CDataFile::Close() {
  bool stored = true;
  // Must run before the buffer is freed below, as the entry is written from it.
  if (body_->archive) {
    if (IsWriteMode(body_->mode) && !body_->path.empty()) {
      stored = body_->archive->OpenEntry(body_->path.c_str(), "w") == 1 &&
               body_->archive->WriteEntry(body_->buffer, body_->size) == 1;
    }
    // CloseArchive stands left of && so that it runs even after a failed store; Commit below is
    // placed the same way.
    stored = body_->archive->CloseArchive() == 1 && stored;
    body_->archive.reset();
  }
  if (body_->saving) {
    stored = body_->saving->Commit() && stored;
    body_->saving.reset();
  } else if (body_->file) {
    std::fclose(body_->file);
  } else if (body_->buffer && body_->ownsBuffer) {
    std::free(body_->buffer);
  }
  body_->file = nullptr;
  body_->growStep = kGrowStep;
  body_->position = body_->capacity = body_->size = 0;
  body_->buffer = nullptr;
  body_->isArchive = 0;
  body_->ownsBuffer = 0;
  return stored ? 0 : -1;
}

void CDataFile::Flush() {
  if (body_->file) std::fflush(body_->file);
}
