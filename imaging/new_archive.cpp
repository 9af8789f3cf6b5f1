/*
 * Builds a zip through a ZipWriter on a ReplacingFile's stream, in the order Open, Add, Commit.
 * One failed Add sets failed_, which makes later Adds and Commit return false.
 */
#include "imaging/new_archive.h"

#include <vector>

#include "imaging/archive_hold.h"
#include "imaging/archive_path.h"
#include "imaging/zip_writer.h"
#include "platform/replacing_file.h"

NewArchive::NewArchive(std::string path) : path_(std::move(path)) {}

NewArchive::~NewArchive() = default;

bool NewArchive::Open() {
  file_ = std::make_unique<ReplacingFile>(path_);
  if (!file_->Open()) {
    file_.reset();
    return false;
  }
  writer_ = std::make_unique<ZipWriter>(file_->Stream(), 0, 0);
  return true;
}

bool NewArchive::Add(const std::string& name, const void* data, std::uint32_t n, int level) {
  if (!writer_ || failed_ || !IsSafeMemberName(name)) {
    failed_ = true;
    return false;
  }
  std::uint16_t dosTime = 0, dosDate = 0;
  DosTimeNow(dosTime, dosDate);
  // An empty member skips WriteEntry, so `data` is not used when n is 0.
  const bool ok = writer_->StartEntry(name, dosTime, dosDate, level) &&
                  (n == 0 || writer_->WriteEntry(data, n)) && writer_->FinishEntry();
  failed_ = !ok;
  return ok;
}

bool NewArchive::Commit() {
  if (!writer_ || failed_) return false;
  const bool ok = writer_->WriteDirectory({}) && file_->Commit();
  // The writer goes first because it was given the file's stream; with both gone, a second Commit
  // returns false.
  writer_.reset();
  file_.reset();
  if (ok) ArchiveHold::Changed(path_);
  return ok;
}
