#include "platform/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

LockFile::LockFile(std::string path) : path_(std::move(path)) {
  for (;;) {
    const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    int locked;
    do locked = flock(fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    struct stat held{}, named{};
    if (locked != 0 || fstat(fd, &held) != 0) {
      close(fd);
      return;
    }
    // The previous holder may have removed the file between our open and our lock:
    // then the lock is on a file nobody else will find, and we start again.
    if (stat(path_.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
      fd_ = fd;
      return;
    }
    close(fd);
  }
}

LockFile::~LockFile() {
  if (fd_ < 0) return;
  unlink(path_.c_str());
  close(fd_);
}
