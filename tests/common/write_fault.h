// Write faults for tests of saves: runs a piece of code in a forked child whose writes to
// files in one folder fail from the Nth write on (ENOSPC: the disk is full; EFBIG: the
// file-size limit is reached), or whose process is killed once K bytes reached those
// files, and reports how the child ended. Every other file, pipe and terminal is written
// normally. Writes are caught in the kernel (a seccomp filter traps write, writev,
// pwrite64 and pwritev; x86-64), so stdio buffers, libraries and our own code all meet
// the fault at the same system call a real full disk would fail. Data that reaches a file
// through mmap, copy_file_range or sendfile is not seen.
//
//   WriteFaultOutcome out = RunWithWriteFault(folder, WriteFault::FailWrite(2, ENOSPC),
//                                             [&] { return image.SaveToFile(path) != 0; });
//   out.end == WriteFaultOutcome::End::kReportedFailure, out.writes, out.bytes
//
// ExpectSaveSurvivesWriteFaults runs a save under every write failing in turn (both
// errors) and killed at a spread of byte positions, and checks after each run: the target
// holds the old bytes or the complete new file, never neither; a failure is reported
// (never success); no file other than the target was left in the folder. After a kill
// the target is checked the same way; a named temporary file the killed save may have
// left is removed before the next run, not reported.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "common/file_bytes.h"

struct WriteFault {
  enum class Kind { kNone, kFailFromWrite, kKillAtByte };
  Kind kind = Kind::kNone;
  long long at = 0;  // the first failing write (1-based), or the bytes let through before the kill
  int error = 0;     // errno of the failing writes

  static WriteFault None() { return {}; }
  // The nth write into the folder and every one after it fail with `error`.
  static WriteFault FailWrite(long long nth, int error) { return {Kind::kFailFromWrite, nth, error}; }
  // The first `bytes` bytes reach the files; the write that would pass them kills the child.
  static WriteFault KillAtByte(long long bytes) { return {Kind::kKillAtByte, bytes, 0}; }
};

struct WriteFaultOutcome {
  enum class End { kSucceeded, kReportedFailure, kKilled, kCrashed };
  End end = End::kCrashed;
  bool faulted = false;  // the fault was reached (a write failed, or the child was killed by it)
  long long writes = 0;  // writes into the folder that the child attempted
  long long bytes = 0;   // bytes those writes carried
};

namespace write_fault_detail {

constexpr unsigned long kPassMagic = 0x5EC0FA17;  // marks the shim's own write calls

struct Shared {
  WriteFault fault;
  char folder[PATH_MAX];
  size_t folder_length;
  long long writes;
  long long bytes;
  int faulted;
};

inline Shared*& TheShared() {
  static Shared* shared = nullptr;
  return shared;
}

inline long PassThrough(long nr, long a0, long a1, long a2, long a3, long a4) {
  return syscall(nr, a0, a1, a2, a3, a4, kPassMagic);
}

// Whether fd is a regular file inside the watched folder.
inline bool Watched(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  char link[64];
  char target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target - 1);
  const Shared& shared = *TheShared();
  return n > 0 && size_t(n) > shared.folder_length &&
         std::memcmp(target, shared.folder, shared.folder_length) == 0 && target[shared.folder_length] == '/';
}

inline long long PayloadBytes(long nr, long a1, long a2) {
  if (nr == SYS_write || nr == SYS_pwrite64) return a2;
  long long total = 0;
  const iovec* iov = reinterpret_cast<const iovec*>(a1);
  for (long i = 0; i < a2; ++i) total += iov[i].iov_len;
  return total;
}

inline void OnTrappedWrite(int, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  greg_t* regs = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
  const long nr = info->si_syscall;
  const long a0 = regs[REG_RDI], a1 = regs[REG_RSI], a2 = regs[REG_RDX], a3 = regs[REG_R10], a4 = regs[REG_R8];
  Shared& shared = *TheShared();
  long result;
  if (!Watched(int(a0))) {
    result = PassThrough(nr, a0, a1, a2, a3, a4);
  } else {
    const long long size = PayloadBytes(nr, a1, a2);
    ++shared.writes;
    const WriteFault& fault = shared.fault;
    if (fault.kind == WriteFault::Kind::kFailFromWrite && shared.writes >= fault.at) {
      shared.faulted = 1;
      result = -fault.error;
    } else if (fault.kind == WriteFault::Kind::kKillAtByte && shared.bytes + size > fault.at) {
      shared.faulted = 1;
      const long long room = fault.at - shared.bytes;
      if (room > 0 && (nr == SYS_write || nr == SYS_pwrite64))
        PassThrough(nr, a0, a1, long(room), a3, a4);
      kill(getpid(), SIGKILL);
      result = -EIO;  // not reached
    } else {
      result = PassThrough(nr, a0, a1, a2, a3, a4);
    }
    shared.bytes += size;
  }
  regs[REG_RAX] = result;
  errno = saved_errno;
}

// Traps write, writev, pwrite64 and pwritev unless their unused sixth argument holds the
// pass mark; every other system call runs as usual.
inline bool InstallTrap() {
  struct sigaction action {};
  action.sa_sigaction = OnTrappedWrite;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGSYS, &action, nullptr) != 0) return false;
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 4, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_writev, 3, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pwrite64, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pwritev, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[5])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kPassMagic, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

}  // namespace write_fault_detail

// Runs `body` in a forked child under `fault` for the files inside `folder` (an existing
// folder); `body` returns true when the code under test reported success.
inline WriteFaultOutcome RunWithWriteFault(const std::string& folder, const WriteFault& fault,
                                           const std::function<bool()>& body) {
  using write_fault_detail::Shared;
  void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return {};
  Shared* shared = new (memory) Shared{};
  shared->fault = fault;
  const std::string canonical = std::filesystem::canonical(folder).string();
  shared->folder_length = std::min(canonical.size(), sizeof shared->folder - 1);
  std::memcpy(shared->folder, canonical.data(), shared->folder_length);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    write_fault_detail::TheShared() = shared;
    if (!write_fault_detail::InstallTrap()) _exit(3);
    _exit(body() ? 0 : 1);
  }
  WriteFaultOutcome outcome;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) outcome.end = WriteFaultOutcome::End::kSucceeded;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1) outcome.end = WriteFaultOutcome::End::kReportedFailure;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && shared->faulted)
      outcome.end = WriteFaultOutcome::End::kKilled;
  }
  outcome.faulted = shared->faulted != 0;
  outcome.writes = shared->writes;
  outcome.bytes = shared->bytes;
  munmap(memory, sizeof(Shared));
  return outcome;
}

// A save to check under write faults.
struct SaveUnderFaults {
  std::string target;                                      // the file the save replaces, in its own folder
  std::function<void()> prepare;                           // puts the old file (if any) in place
  std::function<bool()> save;                              // true when the save reports success
  std::function<bool(const std::string&)> is_complete_new;  // whether bytes are the whole new file
};

inline std::set<std::string> FolderNames(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// Runs the save without a fault (it must succeed), then once for each of its writes
// failing with ENOSPC and with EFBIG, and killed after 0, 1, half and all but one of its
// bytes, and at every 64 KiB. Checks the target and the folder after every run.
inline void ExpectSaveSurvivesWriteFaults(const SaveUnderFaults& s) {
  const std::string folder = std::filesystem::path(s.target).parent_path();
  s.prepare();
  const std::string old_bytes = ReadBytes(s.target);
  const bool had_old = std::filesystem::exists(s.target);
  const std::set<std::string> names_before = FolderNames(folder);
  const WriteFaultOutcome clean = RunWithWriteFault(folder, WriteFault::None(), s.save);
  ASSERT_EQ(clean.end, WriteFaultOutcome::End::kSucceeded) << "the save fails without a fault";
  ASSERT_TRUE(s.is_complete_new(ReadBytes(s.target))) << "the save writes an incomplete file without a fault";
  ASSERT_GT(clean.writes, 0) << "the save writes nothing into " << folder;

  std::vector<WriteFault> faults;
  for (long long n = 1; n <= clean.writes; ++n) {
    faults.push_back(WriteFault::FailWrite(n, ENOSPC));
    faults.push_back(WriteFault::FailWrite(n, EFBIG));
  }
  std::set<long long> kill_points{0, 1, clean.bytes / 2, clean.bytes - 1};
  for (long long k = 65536; k < clean.bytes; k += 65536) kill_points.insert(k);
  for (long long k : kill_points)
    if (k >= 0 && k < clean.bytes) faults.push_back(WriteFault::KillAtByte(k));

  for (const WriteFault& fault : faults) {
    // A killed save may leave its temporary file behind; it must not hide the next run's.
    for (const std::string& name : FolderNames(folder))
      if (!names_before.count(name)) std::filesystem::remove_all(std::filesystem::path(folder) / name);
    s.prepare();
    const WriteFaultOutcome out = RunWithWriteFault(folder, fault, s.save);
    const std::string where = (fault.kind == WriteFault::Kind::kKillAtByte ? "killed at byte " : "failing from write ") +
                              std::to_string(fault.at) + (fault.error == EFBIG ? " (EFBIG)" : fault.error ? " (ENOSPC)" : "");
    const std::string now = ReadBytes(s.target);
    const bool old_kept = had_old ? std::filesystem::exists(s.target) && now == old_bytes : !std::filesystem::exists(s.target);
    EXPECT_TRUE(old_kept || s.is_complete_new(now)) << where << ": the target is neither the old nor the new file";
    if (fault.kind == WriteFault::Kind::kFailFromWrite) {
      EXPECT_EQ(out.end, WriteFaultOutcome::End::kReportedFailure) << where << ": the failure is not reported";
      EXPECT_TRUE(old_kept) << where << ": a failed save changed the target";
      EXPECT_EQ(FolderNames(folder), names_before)
          << where << ": a file was left beside the target";
    } else {
      EXPECT_EQ(out.end, WriteFaultOutcome::End::kKilled) << where << ": the child was not killed by the fault";
    }
  }
}
