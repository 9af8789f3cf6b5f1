// A private folder for one test, removed with everything in it afterwards, and small
// helpers to put files into it and to run outside tools on them.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "common/noisy_bytes.h"
#include "common/temp_folder.h"

// Runs a shell command line built by a test from its own paths; returns its exit status
// and puts standard output and error into `output`.
inline int RunCommand(const std::string& command, std::string* output = nullptr) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char chunk[4096];
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, n);
  const int status = pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace("vxq-imaging-");
    root_ = folder_->Path();
  }
  void TearDown() override { folder_.reset(); }

  // Absolute path of `name` inside the folder.
  std::string At(const std::string& name) const { return root_ + "/" + name; }
  // Names in the folder, to see that no temporary file is left behind.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root_))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs a shell command line built by the test from its own paths (see RunCommand).
  static int Run(const std::string& command, std::string* output = nullptr);

  std::optional<TempFolder> folder_;
  std::string root_;
};

inline int ScratchFolder::Run(const std::string& command, std::string* output) { return RunCommand(command, output); }

// `path` as one word of a shell command line, whatever characters it holds.
inline std::string Quote(const std::string& path) {
  std::string quoted = "'";
  for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

