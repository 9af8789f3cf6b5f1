/*
 * Resolves a relative path from left to right, so each folder name is already corrected when the
 * next name is looked up in it.
 */
#include "scene/importer/file_name_case.h"

#include <dirent.h>
#include <sys/stat.h>

#include "platform/ascii_case.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The first entry of `folder` whose name equals `name` without case, or `name`.
std::string MatchInFolder(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return name;
  std::string found = name;
  while (const dirent* entry = ::readdir(dir)) {
    if (AsciiEqualNoCase(entry->d_name, name)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::string FindFileIgnoringCase(const std::string& folder, std::string_view relative) {
  std::string path = folder;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string part(relative.substr(start, end - start));
    const bool last = end == relative.size();
    if (!part.empty()) {
      const bool special = part == "." || part == "..";
      // A name that exists as written wins over one differing only in case, and the folder is
      // listed only when that test fails.
      path += special || Exists(path + part) ? part : MatchInFolder(path, part);
      if (!last) path += '/';
    }
    // Empty components add nothing, so "a//b" becomes "a/b" and a leading separator is dropped,
    // while the one ending "a/" is kept.
    start = end + 1;
  }
  return path;
}
