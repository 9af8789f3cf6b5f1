// Runs the real program as a child process in a private program folder: a copy of the
// program and its runtime beside a settings file of the test's own, a work folder as the
// current folder, a private profile store and temporary folder, and no display unless the
// test sets one.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/file_bytes.h"
#include "common/temp_folder.h"

extern char** environ;

struct ProgramRun {
  int status = -1;  // exit status, -1 when killed or not started
  std::string out;  // standard output
  std::string err;  // standard error
  std::chrono::milliseconds elapsed{0};
  std::chrono::microseconds cpu{0};  // user and system time of the child
  long peakKb = 0;                   // the child's peak resident memory (its ru_maxrss)
};

// The lines of a program's output or of a file it wrote.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ProgramFolder {
 public:
  // Copies the program, its runtime and `plugins` into bin/ and writes `settings` as the
  // program's settings file.
  ProgramFolder(const std::vector<std::string>& plugins, const std::string& settings)
      : folder_("vxq-program-"), root_(folder_.Path()) {
    namespace fs = std::filesystem;
    for (const char* sub : {"/bin", "/work", "/profile", "/tmp"}) fs::create_directories(root_ + sub);
    std::vector<std::string> files = {VXQ_PROGRAM_FILE, VXQ_PLATFORM_FILE};
    files.insert(files.end(), plugins.begin(), plugins.end());
    for (const std::string& file : files) {
      fs::copy_file(file, Bin() + fs::path(file).filename().string());
    }
    WriteBytes(Bin() + "VXQVorlex.ini", settings);
  }

  std::string Bin() const { return root_ + "/bin/"; }
  std::string Work() const { return root_ + "/work/"; }
  std::string Tmp() const { return root_ + "/tmp/"; }
  std::string ProfileFile() const { return root_ + "/profile/VXQVorlex.ini"; }

  // A program that runs the program (its full path first, then its arguments), such as a
  // tracer; empty to run the program itself.
  std::vector<std::string> launcher;

  // Runs bin/VXQVorlex with `args` in work/; kills it after `limit`.
  ProgramRun Run(const std::vector<std::string>& args, const std::string& display = {},
                 std::chrono::seconds limit = std::chrono::seconds(60)) const {
    std::vector<std::string> env;
    const std::vector<std::string> replaced = {"DISPLAY=", "WAYLAND_DISPLAY=", "VXQ_PROFILE_DIR=", "TMPDIR="};
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (std::none_of(replaced.begin(), replaced.end(),
                       [&](const std::string& name) { return entry.rfind(name, 0) == 0; })) {
        env.push_back(entry);
      }
    }
    env.push_back("VXQ_PROFILE_DIR=" + root_ + "/profile");
    env.push_back("TMPDIR=" + Tmp());
    // LeakSanitizer cannot run under a tracer (ptrace): a sanitized program run through
    // a launcher such as strace checks everything else but leaks.
    if (!launcher.empty()) {
      auto asan = std::find_if(env.begin(), env.end(),
                               [](const std::string& entry) { return entry.rfind("ASAN_OPTIONS=", 0) == 0; });
      if (asan == env.end()) {
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
      } else {
        *asan += ":detect_leaks=0";
      }
    }
    if (!display.empty()) env.push_back("DISPLAY=" + display);

    std::vector<std::string> argvText = launcher;
    argvText.push_back(Bin() + "VXQVorlex");
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (std::string& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string outFile = root_ + "/stdout.txt", errFile = root_ + "/stderr.txt";
    ProgramRun run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out < 0 || err < 0 || chdir(Work().c_str()) != 0) _exit(127);
      dup2(out, 1);
      dup2(err, 2);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    if (pid < 0) return run;
    int status = 0;
    rusage usage{};
    for (;;) {
      const pid_t done = wait4(pid, &status, WNOHANG, &usage);
      if (done == pid) break;
      if (std::chrono::steady_clock::now() - start > limit) {
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
        ADD_FAILURE() << "the program did not end within " << limit.count() << " s";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    run.cpu = std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    run.peakKb = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadBytes(outFile);
    run.err = ReadBytes(errFile);
    return run;
  }

 private:
  TempFolder folder_;
  std::string root_;
};
