// Path names as scenes, settings and the command line give them, with '/' or '\' between
// folders: the separator test, rooted paths and the split into folder, name and extension.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

inline bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// Whether `path` starts at a root: a leading separator or a drive ("C:").
inline bool IsRootedPath(std::string_view path) {
  return (!path.empty() && IsPathSeparator(path[0])) || (path.size() >= 2 && path[1] == ':');
}

struct PathNameParts {
  std::string_view folder;     // up to and including the last separator, or empty
  std::string_view name;       // the file name without its extension
  std::string_view extension;  // from the last '.' of the file name on, or empty
};

// The parts of `path`; a '.' in a folder name never starts the extension.
inline PathNameParts SplitPathName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const std::string_view file = path.substr(nameStart);
  const std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) return {path.substr(0, nameStart), file, {}};
  return {path.substr(0, nameStart), file.substr(0, dot), file.substr(dot)};
}

// `path` with '/' between its folders when it is relative and no ".." element leads out of
// the folder it is taken in; empty otherwise.
inline std::string PathInsideFolder(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || IsRootedPath(path)) return {};
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find('/', start);
    if (path.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) return {};
    if (end == std::string::npos) return path;
    start = end + 1;
  }
}
