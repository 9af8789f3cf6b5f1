// A file written beside its target and moved over the target only once it is complete,
// so a failed or interrupted save never destroys the old file.
#pragma once

#include <cstdio>
#include <string>

class ReplacingFile {
 public:
  explicit ReplacingFile(std::string target);
  ~ReplacingFile();  // an uncommitted temporary file is removed
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates a uniquely named temporary file in the target's folder (the current folder
  // for a bare name). Returns false when it cannot be created.
  bool Open();
  FILE* Stream() const { return stream_; }
  // Flushes and closes the temporary file, gives it the target's permissions (or the
  // usual ones for a new file) and renames it over the target. Returns false, leaving
  // the target untouched, when any step or an earlier write failed.
  bool Commit();
  // Drops the temporary file; the target stays as it was.
  void Abandon();

 private:
  std::string target_;
  std::string temporary_;
  FILE* stream_ = nullptr;
};
