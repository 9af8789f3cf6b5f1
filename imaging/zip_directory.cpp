/*
 * Finds, checks and indexes the central directory of a zip file. Read builds the object and runs
 * Load, which locates the end record from the back of the file, derives where the archive's data
 * begins, then reads the directory in one piece and splits it into entries. The name index is
 * built last, once the entry count has proved right. Callers get the object only if all of this
 * succeeds.
 */
#include "imaging/zip_directory.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "imaging/archive_path.h"
#include "platform/ascii_case.h"
#include "platform/heap.h"

using zipfmt::CentralHeader;
using zipfmt::EndRecord;

namespace {

// The end record is looked for within this many bytes before the end of the file, in
// blocks from the end backwards.
constexpr uint64_t kEndRecordSearch = 0xFFFF;
constexpr size_t kEndSearchBlock = 1024;

char FoldName(char c) { return c == '\\' ? '/' : AsciiLower(c); }

}  // namespace

std::shared_ptr<const ZipDirectory> ZipDirectory::Read(FILE* stream, bool owned) {
  if (!stream) return nullptr;
  // The object takes over the stream before anything can fail, so its destructor closes an owned
  // stream on the error path too.
  std::shared_ptr<ZipDirectory> directory(new ZipDirectory(stream, owned));
  if (!directory->Load()) return nullptr;
  return directory;
}

ZipDirectory::~ZipDirectory() {
  if (owned_) std::fclose(stream_);
}

std::string ZipDirectory::FoldedName(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) c = FoldName(c);
  return folded;
}

bool ZipDirectory::ReadAt(uint64_t position, void* dst, size_t n) const {
  // Compared by subtraction, since position + n could wrap for a huge position.
  if (position > fileSize_ || n > fileSize_ - position) return false;
  const int fd = fileno(stream_);
  if (fd < 0) {  // a stream over memory
    if (fseeko(stream_, off_t(position), SEEK_SET) != 0) return false;
    return std::fread(dst, 1, n, stream_) == n;
  }
  // pread leaves the stream's file position alone, so readers that share this directory do not
  // disturb each other. It may deliver fewer bytes than asked, hence the loop.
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
bool ZipDirectory::FindEndRecord() {
  if (fileSize_ < EndRecord::kSize) return false;
  const uint64_t lowest = fileSize_ - std::min(fileSize_, kEndRecordSearch);
  std::vector<uint8_t> block(kEndSearchBlock);
  for (uint64_t end = fileSize_;;) {
    // In a file of 3000 bytes the blocks are 1976 to 3000, 973 to 1997 and 0 to 994. The condition
    // keeps the unsigned subtraction from wrapping in the last one.
    const uint64_t from = std::max(lowest, end >= kEndSearchBlock ? end - kEndSearchBlock : 0);
    const size_t n = size_t(end - from);
    if (n < EndRecord::kSize || !ReadAt(from, block.data(), n)) return false;
    // Runs from the last place where a whole record fits down to 0.
    for (size_t at = n - EndRecord::kSize + 1; at-- > 0;) {
      if (zipfmt::Get32(&block[at]) == EndRecord::kSignature) {
        zipfmt::Decode(&block[at], end_);
        endPosition_ = from + at;
        return true;
      }
    }
    if (from == lowest) return false;
    // The next block reaches one byte less than a record into this one. A record starting just
    // before `from` is then whole in it, and no start position is tried twice.
    end = from + EndRecord::kSize - 1;
  }
}

bool ZipDirectory::Load() {
  if (fseeko(stream_, 0, SEEK_END) != 0) return false;
  const off_t size = ftello(stream_);
  if (size < 0) return false;
  fileSize_ = uint64_t(size);
  if (!FindEndRecord()) return false;
  if (end_.diskNumber != 0 || end_.directoryDisk != 0 || end_.entriesOnDisk != end_.entriesTotal)
    return false;
  const uint64_t dirEnd = uint64_t(end_.directoryOffset) + end_.directorySize;
  // The directory must end at or before the end record. This also bounds its size by the file's
  // before memory is taken for it.
  if (dirEnd > endPosition_) return false;
  // The directory is taken to end right at the end record, so a surplus is data in front of the
  // archive. With offset 1000, size 200 and the record at 1700, the archive starts at 500.
  dataOffset_ = endPosition_ - dirEnd;

  if (!TryResize(directory_, end_.directorySize)) return false;
  if (!ReadAt(DirectoryPosition(), directory_.data(), directory_.size())) return false;
  entries_.reserve(end_.entriesTotal);
  size_t at = 0;
  while (at < directory_.size()) {
    Entry e;
    // The fixed part must be there before it is decoded; only then are the lengths known that give
    // the whole record's size.
    if (directory_.size() - at < CentralHeader::kSize) return false;
    if (!zipfmt::Decode(&directory_[at], e.header)) return false;
    if (directory_.size() - at < e.header.RecordSize()) return false;
    e.name.assign(reinterpret_cast<const char*>(&directory_[at + CentralHeader::kSize]),
                  e.header.nameLength);
    e.position = uint32_t(at);
    at += e.header.RecordSize();
    entries_.push_back(std::move(e));
  }
  if (entries_.size() != end_.entriesTotal) return false;
  index_.reserve(entries_.size());
  // emplace keeps the first entry of a name and ignores later ones. Entries left out of the index
  // stay in entries_, so a change to the archive still copies them.
  for (size_t i = 0; i < entries_.size(); ++i)
    if (IsSafeMemberName(entries_[i].name)) index_.emplace(FoldedName(entries_[i].name), int(i));
  return true;
}

int ZipDirectory::Find(const std::string& name) const {
  const auto found = index_.find(FoldedName(name));
  return found == index_.end() ? -1 : found->second;
}
