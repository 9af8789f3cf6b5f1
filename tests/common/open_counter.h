// Counts how often a file is opened, by any code in any process, while the counter
// lives: the kernel reports each open of the file to an inotify watch. The kernel merges
// an event into an identical one right before it, so reads and closes are watched too:
// only two opens with nothing done to the file between them would count as one.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <string>

class OpenCounter {
 public:
  explicit OpenCounter(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS | IN_CLOSE);
  }
  ~OpenCounter() {
    if (fd_ >= 0) close(fd_);
  }
  OpenCounter(const OpenCounter&) = delete;
  OpenCounter& operator=(const OpenCounter&) = delete;

  // Opens reported since the last call (or since construction); -1 without a watch.
  int Take() {
    if (fd_ < 0) return -1;
    int opens = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(fd_, events, sizeof events)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->mask & IN_OPEN) ++opens;
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    }
    return opens;
  }

 private:
  int fd_;
};
