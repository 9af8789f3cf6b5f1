// An exclusive lock shared by processes, held on a lock file beside the data it guards.
// The file is removed again on release, so the folder keeps no trace of it; a process
// that dies while holding the lock releases it with its descriptors (the file it may leave
// is taken over by the next holder).
#pragma once

#include <string>

class LockFile {
 public:
  // Blocks until the lock on `path` is held, creating the file (0600) when needed.
  explicit LockFile(std::string path);
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // False when the lock file could not be created or locked.
  bool Held() const { return fd_ >= 0; }

 private:
  std::string path_;
  int fd_ = -1;
};
