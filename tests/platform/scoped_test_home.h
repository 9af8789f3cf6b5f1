// A private temporary folder for one test: the profile store and the program identity
// point into it while the test runs, so settings and trace files never land elsewhere.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/profile.h"
#include "platform/program_paths.h"

class ScopedTestHome {
 public:
  explicit ScopedTestHome(const std::string& programName = "VXQTest") {
    std::string pattern = (std::filesystem::temp_directory_path() / "vxq-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    root_ = pattern;
    std::filesystem::create_directories(root_ + "/bin");
    setenv("VXQ_PROFILE_DIR", ProfileFolder().c_str(), 1);
    SetProgramPathForTesting(ProgramFolder() + programName);
    ProfileReload();
  }
  ~ScopedTestHome() {
    SetProgramPathForTesting("");
    unsetenv("VXQ_PROFILE_DIR");
    ProfileReload();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ScopedTestHome(const ScopedTestHome&) = delete;
  ScopedTestHome& operator=(const ScopedTestHome&) = delete;

  const std::string& Root() const { return root_; }
  std::string ProfileFolder() const { return root_ + "/profile"; }
  std::string ProgramFolder() const { return root_ + "/bin/"; }

 private:
  std::string root_;
};
