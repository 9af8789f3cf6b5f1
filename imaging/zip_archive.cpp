/*
 * Reads, adds and removes single zip entries, with at most one archive open per object. For
 * reading only reader_ is set; during a change newArchive_ holds the file being built and writer_
 * writes to its stream, with reader_ as the source of the members that stay. Writing runs through
 * OpenEntry, WriteEntry and CloseArchive, and only the last one commits. RemoveEntry does a whole
 * change in one call and then opens the archive again. Each path that ends or gives up a change
 * goes through Release or resets newArchive_.
 */
#include "imaging/zip_archive.h"

#include <cstring>
#include <ctime>

#include "imaging/archive_hold.h"
#include "imaging/archive_path.h"
#include "imaging/zip_copy.h"
#include "imaging/zip_reader.h"
#include "imaging/zip_writer.h"
#include "platform/replacing_file.h"

namespace {

constexpr int kCompressionLevel = 6;

}  // namespace

xzFile::xzFile() = default;

xzFile::~xzFile() { CloseArchive(); }

int xzFile::SetError(const char* text, int result) {
  errorText_ = text;
  return result;
}

// The writer goes before newArchive_, whose stream it writes to. The error text and the archive
// path are kept, so a caller can still ask for the reason after a failure.
void xzFile::Release() {
  reader_.reset();
  writer_.reset();
  newArchive_.reset();  // a change not committed is dropped here
  keptDirectory_.clear();
  entryError_ = 0;
  writing_ = false;
}

int xzFile::OpenArchive(const char* archivePath, const char* mode) {
  // This drops a change under way instead of storing it; CloseArchive has to come first to keep
  // it.
  Release();
  archivePath_ = archivePath ? archivePath : "";
  writing_ = std::strchr(mode, 'w') || std::strchr(mode, '+');
  if (FileExists(archivePath_.c_str())) {
    reader_ = std::make_unique<ZipReader>();
    if (!reader_->Open(std::fopen(archivePath_.c_str(), "rb"), /*owned=*/true)) {
      Release();
      return SetError("error opening zip file for reading", 0);
    }
    return 1;
  }
  if (!writing_) return 0;
  newArchive_ = std::make_unique<ReplacingFile>(archivePath_);
  if (!newArchive_->Open()) {
    Release();
    return SetError("error opening zip file", 0);
  }
  // A new archive has no earlier entries and no bytes in front of its data, hence the two zeros.
  writer_ = std::make_unique<ZipWriter>(newArchive_->Stream(), 0, 0);
  return 1;
}

// The two arguments are alternatives. ("a.txt", -1) drops every entry of that name in any case, as
// no index equals -1; ("", 3) drops entry 3 alone and keeps others of the same name.
int xzFile::BeginChange(const std::string& dropped, int droppedIndex) {
  const auto& entries = reader_->Entries();
  std::vector<bool> keep(entries.size(), true);
  const std::string folded = ZipDirectory::FoldedName(dropped);
  for (size_t i = 0; i < entries.size(); ++i)
    keep[i] = int(i) != droppedIndex &&
              (dropped.empty() || ZipDirectory::FoldedName(entries[i].name) != folded);

  newArchive_ = std::make_unique<ReplacingFile>(archivePath_);
  if (!newArchive_->Open()) {
    newArchive_.reset();
    return SetError("Can't open new zip file for copying", 0);
  }
  CopiedMembers copied;
  if (!CopyMembers(*reader_, reader_->Stream(), keep, newArchive_->Stream(), copied)) {
    newArchive_.reset();
    return SetError("Can't write the new zip file for copying", 0);
  }
  keptDirectory_ = std::move(copied.directory);
  // The writer has to count the copied entries along with its own, and needs the data offset
  // because stored offsets are relative to it.
  writer_ = std::make_unique<ZipWriter>(newArchive_->Stream(), copied.count, reader_->DataOffset());
  return 1;
}

int xzFile::OpenEntry(const char* path, const char* mode) {
  std::string archive = path ? path : "";
  const std::string whole = archive;
  std::string entry;
  if (std::strchr(mode, 'w')) {
    if (!SplitArchivePath(archive, entry)) return 0;
    // A new entry needs a path that runs through an archive, and a name that stays
    // inside a folder when the archive is unpacked.
    if (entry == whole || !IsSafeMemberName(entry)) return SetError("error in opening file in xzFile", 0);
    if (!OpenArchive(archive.c_str(), mode)) return 0;
    // Every old entry of that name is left out of the changed archive; otherwise
    // lookups would keep finding old data (an archive may hold a name twice).
    if (reader_ && !BeginChange(entry, -1)) return 0;
    if (!writer_) return SetError(" Zip file wasn't create!", 0);
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    DosTimeNow(dosTime, dosDate);
    if (!writer_->StartEntry(entry, dosTime, dosDate, kCompressionLevel))
      return SetError("error in opening file in xzFile", 0);
    return 1;
  }
  if (!std::strchr(mode, 'r')) return 0;
  // An archive that a load holds open is read through its open file and directory.
  if (auto held = ArchiveHold::Resolve(whole, archive, entry)) {
    Release();
    archivePath_ = archive;
    reader_ = std::make_unique<ZipReader>();
    reader_->Attach(std::move(held));
  } else if (!SplitArchivePath(archive, entry) || !OpenArchive(archive.c_str(), mode)) {
    return 0;
  }
  // A path that names only the archive leaves the entry empty and is reported as a missing entry.
  const int index = entry.empty() ? -1 : reader_->Find(entry);
  if (index < 0) return SetError("Can't find the file!", kNoSuchEntry);
  const int32_t opened = reader_->OpenEntry(index);
  // An entry that is found but cannot be opened still returns 1. The error is kept here, and
  // ReadEntry returns it on each call.
  entryError_ = opened < 0 ? opened : 0;
  if (opened == kZipTooLarge) errorText_ = ZipReader::TooLargeText();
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
  // Path and mode are taken now because CloseArchive clears writing_, which the mode depends on.
  const std::string path = archivePath_;
  const char* reopenMode = writing_ ? "rb+" : "rb";
  // A change under way is stored first; the removal is a change of its own.
  if (newArchive_ && !CloseArchive()) return 0;
  if (!reader_ && !OpenArchive(path.c_str(), reopenMode)) return 0;

  // Leaves the object open on the archive as it now is on disk, which also drops a change that was
  // not committed. The error text is saved because a failed opening would replace it.
  auto reopen = [&](int result) {
    const std::string error = errorText_;
    OpenArchive(path.c_str(), reopenMode);
    errorText_ = error;
    return result;
  };
  // With duplicate names this finds the first, so the next one becomes visible to lookups after
  // the removal.
  const int index = reader_->Find(name);
  if (index < 0) return reopen(SetError("Can't find the file to remove from the zip file", 0));
  if (!BeginChange("", index)) return reopen(0);
  if (!writer_->WriteDirectory(keptDirectory_) || !newArchive_->Commit())
    return reopen(SetError("Can't write the new zip file for copying", 0));
  ArchiveHold::Changed(path);
  return reopen(1);
}

int xzFile::CloseArchive() {
  bool ok = true;
  if (writer_ && newArchive_) {
    // A directory that fails to write skips the commit, and Release then drops the new file.
    ok = writer_->WriteDirectory(keptDirectory_) && newArchive_->Commit();
    // Reported only after the commit, when the file at this path has really been replaced.
    if (ok) ArchiveHold::Changed(archivePath_);
    if (!ok) errorText_ = "error writing zip file";
  }
  Release();
  return ok ? 1 : 0;
}
