// The peak memory of a piece of work, measured in a forked child so that nothing the
// test process did before (or keeps) counts: how far the child's peak resident set
// (getrusage) rose above what it held when it started.
#pragma once

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

struct PeakMemory {
  bool completed = false;  // the child ran `work` to its end (it may report failure itself)
  bool succeeded = false;  // and `work` returned true
  long long grownBytes = 0;
};

inline PeakMemory PeakMemoryOf(const std::function<bool()>& work) {
  auto* shared = static_cast<long long*>(
      mmap(nullptr, sizeof(long long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (shared == MAP_FAILED) return {};
  *shared = 0;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const bool ok = work();
    getrusage(RUSAGE_SELF, &after);
    *shared = (after.ru_maxrss - before.ru_maxrss) * 1024LL;  // ru_maxrss is in KiB
    _exit(ok ? 0 : 1);
  }
  PeakMemory result;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    result.completed = true;
    result.succeeded = WEXITSTATUS(status) == 0;
    result.grownBytes = *shared;
  }
  munmap(shared, sizeof(long long));
  return result;
}
