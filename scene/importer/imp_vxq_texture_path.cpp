#include "scene/importer/imp_vxq_texture_path.h"

#include "platform/path_names.h"

bool IsWithinSceneFolder(std::string_view path) {
  if (IsRootedPath(path)) return false;
  int depth = 0;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return true;
}
