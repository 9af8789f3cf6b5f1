// Runs a piece of code in a child process whose writes fail once a file would grow past
// a byte limit: either the write fails with EFBIG (a full disk as the writer sees it)
// or the child is killed there (a crash in the middle of a save).
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>

enum class FaultKind { kWriteFails, kKilled };

struct FaultOutcome {
  bool killed = false;     // the child died from the fault
  bool succeeded = false;  // the code returned true
};

inline FaultOutcome RunWithFileSizeLimit(uint64_t limit, FaultKind kind,
                                         const std::function<bool()>& code) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    signal(SIGXFSZ, kind == FaultKind::kWriteFails ? SIG_IGN : SIG_DFL);
    rlimit size{};
    getrlimit(RLIMIT_FSIZE, &size);
    size.rlim_cur = rlim_t(limit);
    setrlimit(RLIMIT_FSIZE, &size);
    _exit(code() ? 0 : 1);
  }
  int status = 0;
  FaultOutcome outcome;
  if (child < 0 || waitpid(child, &status, 0) != child) return outcome;
  outcome.killed = WIFSIGNALED(status);
  outcome.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return outcome;
}
