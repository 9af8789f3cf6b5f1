// A private temporary folder for one test: the profile store and the program identity
// point into it while the test runs, so settings and trace files never land elsewhere.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/temp_folder.h"
#include "platform/profile.h"
#include "platform/program_paths.h"

class ScopedTestHome {
 public:
  explicit ScopedTestHome(const std::string& programName = "VXQTest")
      : folder_("vxq-test-"), root_(folder_.Path()) {
    std::filesystem::create_directories(root_ + "/bin");
    setenv("VXQ_PROFILE_DIR", ProfileFolder().c_str(), 1);
    SetProgramPathForTesting(ProgramFolder() + programName);
    ProfileReload();
  }
  ~ScopedTestHome() {
    SetProgramPathForTesting("");
    unsetenv("VXQ_PROFILE_DIR");
    ProfileReload();
  }
  ScopedTestHome(const ScopedTestHome&) = delete;
  ScopedTestHome& operator=(const ScopedTestHome&) = delete;

  const std::string& Root() const { return root_; }
  std::string ProfileFolder() const { return root_ + "/profile"; }
  std::string ProgramFolder() const { return root_ + "/bin/"; }

 private:
  TempFolder folder_;
  std::string root_;
};
