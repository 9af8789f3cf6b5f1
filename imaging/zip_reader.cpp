#include "imaging/zip_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "imaging/archive_path.h"
#include "platform/ascii_case.h"
#include "platform/heap.h"

using zipfmt::CentralHeader;
using zipfmt::EndRecord;
using zipfmt::LocalHeader;

namespace {

// The end record is looked for within this many bytes before the end of the file, in
// blocks from the end backwards.
constexpr uint64_t kEndRecordSearch = 0xFFFF;
constexpr size_t kEndSearchBlock = 1024;
// Compressed data is read in blocks of up to this size: few system calls per entry.
constexpr size_t kInputBuffer = 1 << 20;
// Deflate cannot expand data by more than this ratio (258 bytes from each 2 bits);
// a directory claiming more is damaged and is not allocated for.
constexpr uint64_t kMaxDeflateRatio = 1032;

// 512 MiB: several times the scene records of the largest scenes, and far below what
// a small archive of repeated bytes can claim (deflate reaches 1032:1).
uint64_t g_maxMemberBytes = uint64_t{512} << 20;

char FoldName(char c) { return c == '\\' ? '/' : AsciiLower(c); }

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldName(a[i]) != FoldName(b[i])) return false;
  return true;
}

}  // namespace

uint64_t MaxMemberBytes() { return g_maxMemberBytes; }

void SetMaxMemberBytes(uint64_t bytes) { g_maxMemberBytes = bytes; }

std::string ZipReader::FoldedName(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) c = FoldName(c);
  return folded;
}

const char* ZipReader::TooLargeText() {
  return "archive entry larger than the memory allowed for one entry";
}

ZipReader::~ZipReader() { CloseEntry(); }

bool ZipReader::ReadAt(uint64_t position, void* dst, size_t n) {
  if (position > fileSize_ || n > fileSize_ - position) return false;
  const int fd = fileno(stream_);
  if (fd < 0) {  // a stream over memory
    if (fseeko(stream_, off_t(position), SEEK_SET) != 0) return false;
    return std::fread(dst, 1, n, stream_) == n;
  }
  auto* out = static_cast<uint8_t*>(dst);
  while (n > 0) {
    const ssize_t got = pread(fd, out, n, off_t(position));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    position += uint64_t(got);
    n -= size_t(got);
  }
  return true;
}

// The record nearest to the end of the file wins; blocks overlap so that a record
// across a block boundary is found whole.
bool ZipReader::FindEndRecord() {
  if (fileSize_ < EndRecord::kSize) return false;
  const uint64_t lowest = fileSize_ - std::min(fileSize_, kEndRecordSearch);
  std::vector<uint8_t> block(kEndSearchBlock);
  for (uint64_t end = fileSize_;;) {
    const uint64_t from = std::max(lowest, end >= kEndSearchBlock ? end - kEndSearchBlock : 0);
    const size_t n = size_t(end - from);
    if (n < EndRecord::kSize || !ReadAt(from, block.data(), n)) return false;
    for (size_t at = n - EndRecord::kSize + 1; at-- > 0;) {
      if (zipfmt::Get32(&block[at]) == EndRecord::kSignature) {
        zipfmt::Decode(&block[at], end_);
        endPosition_ = from + at;
        return true;
      }
    }
    if (from == lowest) return false;
    end = from + EndRecord::kSize - 1;
  }
}

bool ZipReader::Open(FILE* stream) {
  CloseEntry();
  stream_ = stream;
  entries_.clear();
  directory_.clear();
  if (fseeko(stream_, 0, SEEK_END) != 0) return false;
  const off_t size = ftello(stream_);
  if (size < 0) return false;
  fileSize_ = uint64_t(size);
  if (!FindEndRecord()) return false;
  if (end_.diskNumber != 0 || end_.directoryDisk != 0 || end_.entriesOnDisk != end_.entriesTotal)
    return false;
  const uint64_t dirEnd = uint64_t(end_.directoryOffset) + end_.directorySize;
  if (dirEnd > endPosition_) return false;
  dataOffset_ = endPosition_ - dirEnd;

  if (!TryResize(directory_, end_.directorySize)) return false;
  if (!ReadAt(DirectoryPosition(), directory_.data(), directory_.size())) return false;
  size_t at = 0;
  while (at < directory_.size()) {
    Entry e;
    if (directory_.size() - at < CentralHeader::kSize) return false;
    if (!zipfmt::Decode(&directory_[at], e.header)) return false;
    if (directory_.size() - at < e.header.RecordSize()) return false;
    e.name.assign(reinterpret_cast<const char*>(&directory_[at + CentralHeader::kSize]),
                  e.header.nameLength);
    e.position = uint32_t(at);
    at += e.header.RecordSize();
    entries_.push_back(std::move(e));
  }
  return entries_.size() == end_.entriesTotal;
}

int ZipReader::Find(const std::string& name) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (SameName(entries_[i].name, name) && IsSafeMemberName(entries_[i].name)) return int(i);
  return -1;
}

int32_t ZipReader::Fail(int32_t code) {
  CloseEntry();
  return code;
}

int32_t ZipReader::OpenEntry(int index) {
  CloseEntry();
  if (index < 0 || size_t(index) >= entries_.size()) return kZipDamaged;
  current_ = entries_[size_t(index)].header;
  const uint64_t localPosition = dataOffset_ + current_.localOffset;
  uint8_t raw[LocalHeader::kSize];
  if (!ReadAt(localPosition, raw, sizeof raw)) return kZipDamaged;
  LocalHeader local;
  if (!zipfmt::Decode(raw, local)) return kZipDamaged;
  if (current_.method != zipfmt::kMethodStored && current_.method != zipfmt::kMethodDeflated)
    return kZipDamaged;
  if (local.method != current_.method || local.nameLength != current_.nameLength)
    return kZipDamaged;
  if (current_.flags & zipfmt::kFlagEncrypted) return kZipDamaged;
  if (!(local.flags & zipfmt::kFlagDataDescriptor) &&
      (local.crc != current_.crc || local.compressedSize != current_.compressedSize ||
       local.uncompressedSize != current_.uncompressedSize))
    return kZipDamaged;

  // The sizes come from outside: the data must lie within the file before the
  // directory, and the claimed uncompressed size must be reachable from it.
  dataPosition_ = localPosition + LocalHeader::kSize + local.nameLength + local.extraLength;
  if (dataPosition_ + current_.compressedSize > DirectoryPosition()) return kZipDamaged;
  if (current_.method == zipfmt::kMethodStored &&
      current_.compressedSize != current_.uncompressedSize)
    return kZipDamaged;
  if (current_.method == zipfmt::kMethodDeflated &&
      current_.uncompressedSize > uint64_t(current_.compressedSize) * kMaxDeflateRatio)
    return kZipDamaged;
  if (current_.uncompressedSize > MaxMemberBytes()) return kZipTooLarge;

  if (current_.method == zipfmt::kMethodDeflated) {
    inflate_ = z_stream{};
    if (inflateInit2(&inflate_, -MAX_WBITS) != Z_OK) return kZipDamaged;
    inflating_ = true;
    input_.resize(std::min<size_t>(kInputBuffer, std::max<size_t>(current_.compressedSize, 1)));
  }
  compressedLeft_ = current_.compressedSize;
  uncompressedLeft_ = current_.uncompressedSize;
  crc_ = crc32(0, nullptr, 0);
  open_ = true;
  return 1;
}

int32_t ZipReader::Read(void* dst, uint32_t n) {
  if (!open_) return 0;
  n = std::min(n, uncompressedLeft_);
  if (n > uint32_t(INT32_MAX)) n = uint32_t(INT32_MAX);
  if (n == 0) return 0;
  auto* out = static_cast<uint8_t*>(dst);
  uint32_t produced = 0;
  if (!inflating_) {
    if (!ReadAt(dataPosition_, out, n)) return Fail(kZipReadFailed);
    dataPosition_ += n;
    compressedLeft_ -= n;
    produced = n;
  } else {
    inflate_.next_out = out;
    inflate_.avail_out = n;
    while (inflate_.avail_out > 0) {
      if (inflate_.avail_in == 0) {
        if (compressedLeft_ == 0) return Fail(kZipDamaged);
        const uint32_t chunk = std::min<uint32_t>(compressedLeft_, uint32_t(input_.size()));
        if (!ReadAt(dataPosition_, input_.data(), chunk)) return Fail(kZipReadFailed);
        dataPosition_ += chunk;
        compressedLeft_ -= chunk;
        inflate_.next_in = input_.data();
        inflate_.avail_in = chunk;
      }
      const int rc = inflate(&inflate_, Z_SYNC_FLUSH);
      if (rc == Z_STREAM_END && inflate_.avail_out > 0) return Fail(kZipDamaged);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return Fail(kZipDamaged);
      if (rc == Z_BUF_ERROR && inflate_.avail_in > 0) return Fail(kZipDamaged);
    }
    produced = n;
  }
  crc_ = crc32(crc_, out, produced);
  uncompressedLeft_ -= produced;
  if (uncompressedLeft_ == 0 && crc_ != current_.crc) return Fail(kZipCrcMismatch);
  return int32_t(produced);
}

void ZipReader::CloseEntry() {
  if (inflating_) inflateEnd(&inflate_);
  inflating_ = false;
  open_ = false;
  input_.clear();
}
