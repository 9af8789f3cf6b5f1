// What a benchmark counts of its own process: page faults, this thread's CPU time and the
// resident memory's peak, which can be reset between the paths a run compares.
#pragma once

#include <sys/resource.h>
#include <time.h>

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
