// The real program started in the background for an end-to-end test, in a private program
// folder (program_runner.h's ProgramFolder) with the test client plug-in on its bus: the
// test waits for messages in the client's log, posts messages through the client's command
// file, finds the program's windows and drives them (x_display.h), and stops the program
// collecting its exit status.
//
// The folder holds the program, every runtime file beside the built program (plug-ins,
// window part, shared libraries) and the client; its settings file hides every bar and the
// menu, turns automatic play off and registers the client, then adds the test's own lines.
// Needs VXQ_PROGRAM_FILE, VXQ_PLATFORM_FILE and VXQ_E2E_CLIENT_FILE (the target vxq_e2e of
// tests/app/e2e gives them).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/x_display.h"
#include "program/program_runner.h"

// Settings of every end-to-end run: a bare view, still until the test plays it, and the
// test client.
inline const char kQuietWindowSettings[] =
    "main bar = 0\n"
    "play bar = 0\n"
    "stat bar = 0\n"
    "fram bar = 0\n"
    "menu bar = 0\n"
    "auto play mode = 0\n"
    "client = E2E, e2e_client.dlf\n";

class RunningProgram {
 public:
  explicit RunningProgram(const std::string& extraSettings = {})
      : folder_({VXQ_E2E_CLIENT_FILE}, kQuietWindowSettings + extraSettings) {
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(VXQ_PROGRAM_FILE).parent_path())) {
      const std::string name = entry.path().filename().string();
      const bool runtime = (name.rfind("VXQ", 0) == 0 && name != "VXQVorlex.ini") ||
                           (name.rfind("lib", 0) == 0 && name.find(".so") != std::string::npos);
      const fs::path target = folder_.Bin() + name;
      if (!runtime || !entry.is_regular_file() || fs::exists(target)) continue;
      std::error_code linked;
      fs::create_hard_link(entry.path(), target, linked);
      if (linked) fs::copy_file(entry.path(), target);
    }
  }
  ~RunningProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // bin/ (the program and the client's files), work/ (the current folder of the run).
  const ProgramFolder& Folder() const { return folder_; }
  std::string LogFile() const { return folder_.Bin() + "e2e_client.log"; }
  std::string CommandFile() const { return folder_.Bin() + "e2e_commands.txt"; }

  // Copies `file` into work/ and gives its path there.
  std::string AddToWork(const std::string& file) const {
    const std::string target = folder_.Work() + std::filesystem::path(file).filename().string();
    std::filesystem::copy_file(file, target, std::filesystem::copy_options::overwrite_existing);
    return target;
  }

  // Starts bin/VXQVorlex with `args` in work/, on the test's display (DISPLAY) or, with
  // `onDisplay` false, without one; its output goes to files (Output, Errors). Once a run
  // has ended, starting again runs the program anew in the same folder, with the profile
  // the last run left and the log going on.
  bool Start(const std::vector<std::string>& args, bool onDisplay = true) {
    if (pid_ > 0) return false;
    std::vector<std::string> text = {folder_.Bin() + "VXQVorlex"};
    text.insert(text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : text) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string profile = ProfileFolder(), tmp = folder_.Tmp(), work = folder_.Work();
    const std::string out = OutputFile(), err = ErrorFile();
    pid_ = fork();
    if (pid_ == 0) {
      const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (outFd < 0 || errFd < 0 || chdir(work.c_str()) != 0) _exit(127);
      dup2(outFd, 1);
      dup2(errFd, 2);
      setenv("VXQ_PROFILE_DIR", profile.c_str(), 1);
      setenv("TMPDIR", tmp.c_str(), 1);
      unsetenv("VXQ_E2E_LOG");
      unsetenv("VXQ_E2E_COMMANDS");
      unsetenv("WAYLAND_DISPLAY");
      if (!onDisplay) unsetenv("DISPLAY");
      execv(argv[0], argv.data());
      _exit(127);
    }
    return pid_ > 0;
  }

  pid_t Pid() const { return pid_; }

  // Whether the program still runs; once it has ended, its status is collected.
  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
  }

  std::string Output() const { return ReadBytes(OutputFile()); }
  std::string Errors() const { return ReadBytes(ErrorFile()); }
  std::string Profile() const { return ReadBytes(folder_.ProfileFile()); }

  // The client's log: one line per message the bus delivered ("PATH HEX", bus_hex.h),
  // as far as the client has written whole lines. Read on from where the last call ended.
  const std::vector<std::string>& Log() const {
    std::ifstream in(LogFile(), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(logBytesRead_));
    std::string fresh{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    logBytesRead_ += fresh.size();
    logPartial_ += fresh;
    for (std::size_t end; (end = logPartial_.find('\n')) != std::string::npos;) {
      log_.push_back(logPartial_.substr(0, end));
      logPartial_.erase(0, end + 1);
    }
    return log_;
  }

  // The first log line from line `from` on that starts with `start` (a whole path, or a
  // path and the start of its payload), waiting for it up to `limit`; nothing when it
  // did not come or the program ended without it. Pass Log().size() taken before an
  // action as `from` to wait for what the action caused.
  std::optional<std::string> WaitForLog(const std::string& start,
                                        std::chrono::milliseconds limit = std::chrono::seconds(10),
                                        std::size_t from = 0) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const bool running = Running();
      const std::vector<std::string>& log = Log();
      for (std::size_t i = from; i < log.size(); ++i) {
        if (Matches(log[i], start)) return log[i];
      }
      if (!running || std::chrono::steady_clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // Posts one message through the client, in its next bus cycle: "PATH [TYPE VALUE]..."
  // with the types i32, f32, f32x3, str (the rest of the line) and raw (hexadecimal),
  // e.g. ":MAIN.EXIT i32 0". The client logs a line it cannot post as "! bad command: ".
  bool Post(const std::string& command) const {
    if (command.find('\n') != std::string::npos) return false;
    const int fd = open(CommandFile().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return false;
    const std::string line = command + "\n";
    const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(fd);
    return written;
  }

  // The program's visible windows, and the largest of them (its main window) once one
  // shows, 0 when none did within `limit`.
  std::vector<unsigned long> Windows() const {
    return pid_ > 0 ? xdisplay::WindowsOf(pid_) : std::vector<unsigned long>{};
  }
  unsigned long WaitForMainWindow(std::chrono::milliseconds limit = std::chrono::seconds(15)) const {
    return xdisplay::WaitForWindow(
        [&] {
          std::vector<std::pair<long, unsigned long>> bySize;
          for (unsigned long id : Windows()) {
            const xdisplay::Geometry g = xdisplay::WindowGeometry(id);
            bySize.emplace_back(static_cast<long>(g.width) * g.height, id);
          }
          std::stable_sort(bySize.begin(), bySize.end(),
                           [](const auto& a, const auto& b) { return a.first < b.first; });
          std::vector<unsigned long> ids;
          for (const auto& [size, id] : bySize) ids.push_back(id);
          return ids;
        },
        limit);
  }

  // Waits up to `limit` for the program to end by itself; its status, or nothing.
  std::optional<int> WaitForExit(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (Running()) {
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
  }

  // Ends the program as the user's exit would (":MAIN.EXIT" through the client), then,
  // when it is still there after `limit` (a test failure), with SIGTERM and, 5 s later,
  // SIGKILL. Its exit status: the program's own, -1 when a signal ended it.
  int Stop(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    if (pid_ <= 0) return status_;
    Post(":MAIN.EXIT i32 0");
    if (const std::optional<int> status = WaitForExit(limit)) return *status;
    ADD_FAILURE() << "the program did not end on :MAIN.EXIT within " << limit.count() << " ms";
    kill(pid_, SIGTERM);
    if (const std::optional<int> status = WaitForExit(std::chrono::seconds(5))) return *status;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    status_ = -1;
    return -1;
  }

 private:
  // `start` holding a blank matches the start of a line; a bare path matches that path,
  // with or without a payload, and no longer path.
  static bool Matches(const std::string& line, const std::string& start) {
    if (line.rfind(start, 0) != 0) return false;
    return start.find(' ') != std::string::npos || line.size() == start.size() || line[start.size()] == ' ';
  }

  std::string Root() const { return std::filesystem::path(folder_.Work()).parent_path().parent_path().string(); }
  std::string ProfileFolder() const { return std::filesystem::path(folder_.ProfileFile()).parent_path().string(); }
  std::string OutputFile() const { return Root() + "/out.txt"; }
  std::string ErrorFile() const { return Root() + "/err.txt"; }

  ProgramFolder folder_;
  mutable std::vector<std::string> log_;
  mutable std::uintmax_t logBytesRead_ = 0;
  mutable std::string logPartial_;  // a line the client is still writing
  pid_t pid_ = -1;
  int status_ = -1;
};
