// What a benchmark counts of its own process: page faults, this thread's CPU time and the
// rise of the resident memory's peak while a piece of work runs.
#pragma once

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

// Minor and major page faults of the process so far.
inline long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// CPU time of the calling thread in seconds: other processes on a busy machine do not
// enter it, so ratios of two paths timed in one run stay comparable.
inline double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"), or 0 when it cannot be read.
inline long StatusBytes(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  long kib = 0;
  const std::size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
      std::sscanf(line + n + 1, "%ld", &kib);
      break;
    }
  }
  std::fclose(status);
  return kib * 1024;
}

// Makes the resident peak (VmHWM) start again from the current resident size.
inline void ResetResidentPeak() {
  if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
}

// How far the resident peak rises while `work` runs, measured in a child process that
// first hands the heap's free memory back, so memory kept from earlier work is counted
// when the work uses it again. Returns 0 when no child can be made.
template <typename Work>
long PeakGrowthInChild(Work&& work) {
  int channel[2];
  if (pipe(channel) != 0) return 0;
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    malloc_trim(0);
    ResetResidentPeak();
    const long before = StatusBytes("VmRSS");
    work();
    const long growth = std::max(0L, StatusBytes("VmHWM") - before);
    const bool sent = write(channel[1], &growth, sizeof growth) == sizeof growth;
    _exit(sent ? 0 : 1);
  }
  close(channel[1]);
  long growth = 0;
  if (child < 0 || read(channel[0], &growth, sizeof growth) != sizeof growth) growth = 0;
  close(channel[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return growth;
}
