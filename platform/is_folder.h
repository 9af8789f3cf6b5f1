// Whether a path names an existing folder (following links).
#pragma once

#include <sys/stat.h>

#include <string>

inline bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
