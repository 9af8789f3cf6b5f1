/*
 * Carries the wanted members of an old archive over to a new one in three steps. The directory
 * entries are first grouped by the member they point to, then the byte ranges of the needed
 * members are copied in file order, and last the kept central headers are copied with their local
 * offsets changed to the new places. The map from old to new offsets links the last two steps.
 */
#include "imaging/zip_copy.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "imaging/zip_reader.h"
#include "platform/heap.h"

namespace {

// Large blocks: the copy is one sequential pass over the old archive.
constexpr size_t kCopyBlock = 1 << 20;

// Copies the bytes from `from` up to but not including `to`. An empty range succeeds without
// moving either stream; a short read counts as failure.
bool CopyRange(FILE* in, uint64_t from, uint64_t to, FILE* out, std::vector<uint8_t>& block) {
  if (from >= to) return true;
  if (fseeko(in, off_t(from), SEEK_SET) != 0) return false;
  for (uint64_t left = to - from; left > 0;) {
    const size_t n = size_t(std::min<uint64_t>(left, block.size()));
    if (std::fread(block.data(), 1, n, in) != n || std::fwrite(block.data(), 1, n, out) != n)
      return false;
    left -= n;
  }
  return true;
}

}  // namespace

bool CopyMembers(const ZipReader& reader, FILE* in, const std::vector<bool>& keep, FILE* out,
                 CopiedMembers& copied) {
  const auto& entries = reader.Entries();
  const uint32_t directory = reader.End().directoryOffset;
  // Each member runs from its local header to the next one in the file, or to the
  // directory. Keyed by its old offset.
  struct Member {
    bool needed = false;  // a kept entry refers to it
    uint64_t offset = 0;  // its offset in the new file
  };
  std::map<uint32_t, Member> members;
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint32_t offset = entries[i].header.localOffset;
    if (offset >= directory) return false;
    // One kept entry is enough to keep a member, whatever the other entries that share it say.
    members[offset].needed |= bool(keep[i]);
  }
  std::vector<uint8_t> block;
  if (!TryResize(block, kCopyBlock)) return false;
  const uint64_t base = reader.DataOffset();
  if (!CopyRange(in, 0, base, out, block)) return false;
  for (auto it = members.begin(); it != members.end(); ++it) {
    const auto next = std::next(it);
    const uint64_t end = next == members.end() ? directory : next->first;
    if (!it->second.needed) continue;
    const off_t at = ftello(out);
    if (at < 0 || !CopyRange(in, base + it->first, base + end, out, block)) return false;
    // Offsets are stored relative to the data. With 100 bytes in front, members at 0, 50 and 80,
    // and the one at 50 dropped, the third is written at file position 150 and gets offset 50.
    it->second.offset = uint64_t(at) - base;
  }

  const auto& bytes = reader.DirectoryBytes();
  copied = CopiedMembers{};
  size_t size = 0;
  for (size_t i = 0; i < entries.size(); ++i)
    if (keep[i]) size += entries[i].header.RecordSize();
  if (!TryResize(copied.directory, size)) return false;
  size_t at = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!keep[i]) continue;
    const size_t length = entries[i].header.RecordSize();
    std::memcpy(&copied.directory[at], &bytes[entries[i].position], length);
    // A kept entry's member was marked as needed above, so its new offset has been set.
    const uint64_t offset = members[entries[i].header.localOffset].offset;
    if (offset > UINT32_MAX) return false;
    zipfmt::Put32(&copied.directory[at + zipfmt::CentralHeader::kLocalOffsetAt], uint32_t(offset));
    at += length;
    ++copied.count;
  }
  return true;
}
