// A temporary folder for the whole benchmark process: made on first use and removed when
// the process exits, so that every repetition of a benchmark finds what the first one
// put there.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// The folder's path with a trailing '/'; `pattern` ends in "XXXXXX" (mkdtemp). "/tmp/"
// when no folder can be made.
inline std::string ProcessFolder(const char* pattern) {
  // Never destroyed: the removal at exit still reads it.
  static const std::string* const folder = [pattern] {
    std::string made = pattern;
    if (!mkdtemp(made.data())) return new std::string("/tmp/");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(*folder, ignored);
    });
    return new std::string(made + "/");
  }();
  return *folder;
}
