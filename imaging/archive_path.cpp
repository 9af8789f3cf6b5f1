/*
 * Finds where an archive path ends and the member name begins by looking at the text and asking
 * the file system which prefixes are folders; the archive itself need not exist.
 */
#include "imaging/archive_path.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/is_folder.h"
#include "platform/path_names.h"

namespace {

bool NamesAnything(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

size_t FindSeparator(const std::string& text, size_t from) {
  for (size_t i = from; i < text.size(); ++i)
    if (IsPathSeparator(text[i])) return i;
  return std::string::npos;
}

}  // namespace

int SplitArchivePath(std::string& path, std::string& entry) {
  if (NamesAnything(path)) {
    if (IsFolder(path)) return 0;
    entry = path;
    return 1;
  }
  size_t i = path.find('.');
  while (i != std::string::npos) {
    const bool parentStep = i + 2 < path.size() && path[i + 1] == '.' && IsPathSeparator(path[i + 2]);
    const bool currentStep = i + 1 < path.size() && IsPathSeparator(path[i + 1]) &&
                             (i == 0 || IsPathSeparator(path[i - 1]));
    const size_t separator = FindSeparator(path, i);
    if (parentStep) {
      // Starts past both dots of the step. In "../house.zip/main.xql" the next '.' is at 8 and its
      // separator at 12, giving "../house.zip" and "main.xql".
      i = path.find('.', i + 2);
      continue;
    }
    if (currentStep || separator == std::string::npos) {
      if (separator == std::string::npos) break;  // a plain file path
      i = path.find('.', separator);
      continue;
    }
    if (IsFolder(path.substr(0, separator))) {
      i = path.find('.', separator);
      continue;
    }
    // The archive ends at the first separator after this '.', whether or not the
    // member name carries a dot of its own ("house.zip/readme").
    entry = path.substr(separator + 1);
    path.resize(separator);
    return 1;
  }
  entry = path;
  return 1;
}

int FileExists(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return 0;
  // Opening a folder for reading can succeed on POSIX systems, so the open file's type decides.
  struct stat st;
  const bool isFile = fstat(fileno(f), &st) == 0 && !S_ISDIR(st.st_mode);
  std::fclose(f);
  return isFile ? 1 : 0;
}

bool IsSafeMemberName(const std::string& name) {
  if (name.empty() || IsRootedPath(name)) return false;
  size_t start = 0;
  // Whole steps are compared, so "a/.." is refused and "..a" passes. After a trailing separator
  // start equals the size, which compare still accepts as an empty step.
  while (start <= name.size()) {
    size_t end = FindSeparator(name, start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}
