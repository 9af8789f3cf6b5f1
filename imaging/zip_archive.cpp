#include "imaging/zip_archive.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <new>

#include "imaging/archive_path.h"
#include "platform/replacing_file.h"
#include "imaging/zip_reader.h"
#include "imaging/zip_writer.h"

namespace {

constexpr size_t kCopyBlock = 0x28000;
constexpr int kCompressionLevel = 6;

void DosTimeNow(uint16_t& dosTime, uint16_t& dosDate) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  dosTime = uint16_t((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
  dosDate = uint16_t(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

bool WriteAll(FILE* out, const void* data, size_t n) {
  return n == 0 || std::fwrite(data, 1, n, out) == n;
}

bool CopyRange(FILE* in, uint64_t from, uint64_t to, FILE* out) {
  if (from >= to) return true;
  if (fseeko(in, off_t(from), SEEK_SET) != 0) return false;
  std::vector<uint8_t> block(std::min<uint64_t>(kCopyBlock, to - from));
  for (uint64_t left = to - from; left > 0;) {
    const size_t n = size_t(std::min<uint64_t>(left, block.size()));
    if (std::fread(block.data(), 1, n, in) != n || !WriteAll(out, block.data(), n)) return false;
    left -= n;
  }
  return true;
}

// Writes the archive that `reader` describes, without entry `removed`, to `out`.
bool CopyWithout(const ZipReader& reader, FILE* in, int removed, FILE* out) {
  const auto& entries = reader.Entries();
  const ZipReader::Entry& gone = entries[size_t(removed)];
  const uint32_t local = gone.header.localOffset;
  const uint32_t directory = reader.End().directoryOffset;
  // The entry's data runs up to the next local header in the file, whatever the order
  // of the directory, or up to the directory.
  uint32_t next = directory;
  for (const auto& e : entries)
    if (e.header.localOffset > local) next = std::min(next, e.header.localOffset);
  if (local >= next) return false;
  const uint32_t shift = next - local;
  const uint64_t base = reader.DataOffset();

  if (!CopyRange(in, 0, base + local, out) || !CopyRange(in, base + next, base + directory, out))
    return false;
  const auto& bytes = reader.DirectoryBytes();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (int(i) == removed) continue;
    std::vector<uint8_t> record(bytes.begin() + entries[i].position,
                                bytes.begin() + entries[i].position +
                                    long(entries[i].header.RecordSize()));
    const uint32_t offset = entries[i].header.localOffset;
    if (offset > local)
      zipfmt::Put32(&record[zipfmt::CentralHeader::kLocalOffsetAt], offset - shift);
    if (!WriteAll(out, record.data(), record.size())) return false;
  }
  zipfmt::EndRecord end = reader.End();
  end.entriesOnDisk = uint16_t(end.entriesOnDisk - 1);
  end.entriesTotal = uint16_t(end.entriesTotal - 1);
  end.directorySize = uint32_t(end.directorySize - gone.header.RecordSize());
  end.directoryOffset = directory - shift;
  uint8_t raw[zipfmt::EndRecord::kSize];
  zipfmt::Encode(end, raw);
  return WriteAll(out, raw, sizeof raw) &&
         CopyRange(in, reader.EndRecordPosition() + sizeof raw, reader.FileSize(), out);
}

}  // namespace

xzFile::xzFile() = default;

xzFile::~xzFile() { CloseArchive(); }

int xzFile::SetError(const char* text, int result) {
  errorText_ = text;
  return result;
}

void xzFile::Release() {
  reader_.reset();
  writer_.reset();
  if (stream_ && !newArchive_) std::fclose(stream_);
  stream_ = nullptr;
  newArchive_.reset();
  memorizedDirectory_.clear();
  memorizedTail_.clear();
  entryError_ = 0;
}

int xzFile::OpenArchive(const char* archivePath, const char* mode) {
  Release();
  archivePath_ = archivePath ? archivePath : "";
  const bool writing = std::strchr(mode, 'w') || std::strchr(mode, '+');
  if (FileExists(archivePath_.c_str())) {
    stream_ = std::fopen(archivePath_.c_str(), writing ? "rb+" : "rb");
    reader_ = std::make_unique<ZipReader>();
    if (!stream_ || !reader_->Open(stream_)) {
      Release();
      return SetError("error opening zip file for reading", 0);
    }
    if (!writing) return 1;
    const zipfmt::EndRecord& end = reader_->End();
    const uint64_t endRecordPosition = reader_->EndRecordPosition();
    try {
      memorizedDirectory_ = reader_->DirectoryBytes();
      memorizedTail_.resize(reader_->FileSize() - endRecordPosition);
    } catch (const std::bad_alloc&) {
      Release();
      return SetError("Not enough memory for memorized old Central Directory Data.", 0);
    }
    if (fseeko(stream_, off_t(endRecordPosition), SEEK_SET) != 0 ||
        std::fread(memorizedTail_.data(), 1, memorizedTail_.size(), stream_) !=
            memorizedTail_.size() ||
        fseeko(stream_, off_t(reader_->DirectoryPosition()), SEEK_SET) != 0) {
      Release();
      return SetError("error opening zip file for reading", 0);
    }
    writer_ = std::make_unique<ZipWriter>(stream_, end.entriesTotal, reader_->DataOffset());
    return 1;
  }
  if (!writing) return 0;
  newArchive_ = std::make_unique<ReplacingFile>(archivePath_);
  if (!newArchive_->Open()) {
    Release();
    return SetError("error opening zip file", 0);
  }
  stream_ = newArchive_->Stream();
  writer_ = std::make_unique<ZipWriter>(stream_, 0, 0);
  return 1;
}

int xzFile::OpenEntry(const char* path, const char* mode) {
  std::string archive = path ? path : "";
  const std::string whole = archive;
  std::string entry;
  if (!SplitArchivePath(archive, entry)) return 0;
  const bool writing = std::strchr(mode, 'w') != nullptr;
  // A new entry needs a path that runs through an archive, and a name that stays
  // inside a folder when the archive is unpacked.
  if (writing && (entry == whole || !IsSafeMemberName(entry)))
    return SetError("error in opening file in xzFile", 0);
  if (!OpenArchive(archive.c_str(), mode)) return 0;

  if (writing) {
    // Every old entry of that name must go before the new one is added; otherwise
    // lookups would keep finding old data (an archive may hold a name twice).
    while (reader_ && reader_->Find(entry) >= 0) {
      if (!RemoveEntry(entry.c_str())) return 0;
    }
    if (!writer_) return SetError(" Zip file wasn't create!", 0);
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    DosTimeNow(dosTime, dosDate);
    if (!writer_->StartEntry(entry, dosTime, dosDate, kCompressionLevel))
      return SetError("error in opening file in xzFile", 0);
    return 1;
  }
  if (!std::strchr(mode, 'r')) return 0;
  const int index = reader_->Find(entry);
  if (index < 0) return SetError("Can't find the file!", kNoSuchEntry);
  const int32_t opened = reader_->OpenEntry(index);
  entryError_ = opened < 0 ? opened : 0;
  return 1;
}

uint32_t xzFile::GetEntrySize() const { return reader_ ? reader_->EntrySize() : 0; }

int32_t xzFile::ReadEntry(void* dst, uint32_t n) {
  if (!reader_) return 0;
  if (entryError_ < 0) return entryError_;
  return reader_->Read(dst, n);
}

int xzFile::WriteEntry(const void* src, uint32_t n) {
  return writer_ && writer_->EntryOpen() && writer_->WriteEntry(src, n) ? 1 : 0;
}

int xzFile::RemoveEntry(const char* name) {
  if (!reader_ || !name) return 0;
  const std::string path = archivePath_;
  const bool update = writer_ != nullptr;
  if (!CloseArchive()) return 0;
  auto reopen = [&](int result) {
    if (update) OpenArchive(path.c_str(), "rb+");
    else OpenArchive(path.c_str(), "rb");
    return result;
  };

  FILE* in = std::fopen(path.c_str(), "rb");
  ZipReader reader;
  if (!in || !reader.Open(in)) {
    if (in) std::fclose(in);
    return reopen(SetError("error opening zip file for reading", 0));
  }
  const int index = reader.Find(name);
  if (index < 0) {
    std::fclose(in);
    return reopen(SetError("Can't find the file to remove from the zip file", 0));
  }
  ReplacingFile copy(path);
  if (!copy.Open()) {
    std::fclose(in);
    return reopen(SetError("Can't open new zip file for copying", 0));
  }
  const bool copied = CopyWithout(reader, in, index, copy.Stream());
  std::fclose(in);
  if (!copied || !copy.Commit())
    return reopen(SetError("Can't write the new zip file for copying", 0));
  return reopen(1);
}

bool xzFile::RestoreOldArchive() {
  const off_t at = off_t(reader_->DirectoryPosition());
  return fseeko(stream_, at, SEEK_SET) == 0 &&
         std::fwrite(memorizedDirectory_.data(), 1, memorizedDirectory_.size(), stream_) ==
             memorizedDirectory_.size() &&
         std::fwrite(memorizedTail_.data(), 1, memorizedTail_.size(), stream_) ==
             memorizedTail_.size() &&
         std::fflush(stream_) == 0 &&
         ftruncate(fileno(stream_), at + off_t(memorizedDirectory_.size() + memorizedTail_.size())) == 0;
}

int xzFile::CloseArchive() {
  bool ok = true;
  if (writer_ && (writer_->Wrote() || newArchive_)) {
    ok = writer_->WriteDirectory(memorizedDirectory_);
    if (newArchive_) {
      ok = ok && newArchive_->Commit();
    } else if (ok) {
      // The new end record may lie before the old one: cut what is left of it.
      const off_t end = ftello(stream_);
      ok = end >= 0 && ftruncate(fileno(stream_), end) == 0;
    }
    if (!ok) {
      errorText_ = "error writing zip file";
      if (!newArchive_) RestoreOldArchive();
    }
  }
  if (stream_ && !newArchive_) {
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (writer_ && !closed) ok = false;
  }
  Release();
  return ok ? 1 : 0;
}
