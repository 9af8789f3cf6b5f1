// A whole new zip archive written beside its target and moved over it in one step, so
// a save of several members either replaces the old file completely or leaves it as it
// was. Members are deflated as they are added.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class ReplacingFile;
class ZipWriter;

class NewArchive {
 public:
  explicit NewArchive(std::string path);
  ~NewArchive();  // an archive not committed is dropped
  NewArchive(const NewArchive&) = delete;
  NewArchive& operator=(const NewArchive&) = delete;

  bool Open();
  // Adds a member deflated at `level` (0: stored in deflate's raw blocks, for data that
  // is compressed already); false for a name that would leave the archive's folder or on
  // a failed write.
  bool Add(const std::string& name, const void* data, std::uint32_t n, int level = 6);
  // Writes the directory and replaces the target. False, leaving the old file, when any
  // step (or an earlier Add) failed.
  bool Commit();

 private:
  std::string path_;
  std::unique_ptr<ReplacingFile> file_;
  std::unique_ptr<ZipWriter> writer_;
  bool failed_ = false;
};
