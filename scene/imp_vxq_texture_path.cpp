/*
 * Cuts a texture path at its last separator and last dot, and judges from the text alone, without
 * asking the file system, whether a path stays below its starting folder.
 */
#include "scene/imp_vxq_texture_path.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

TexturePathParts SplitTexturePath(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const std::string_view file = path.substr(nameStart);
  // Only the file name is searched, so the dot in "maps.old/wood" does not count as an extension.
  const std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) return {path.substr(0, nameStart), file, {}};
  return {path.substr(0, nameStart), file.substr(0, dot), file.substr(dot)};
}

bool IsWithinSceneFolder(std::string_view path) {
  if (!path.empty() && IsSeparator(path[0])) return false;
  if (path.size() >= 2 && path[1] == ':') return false;
  int depth = 0;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      // Tested at every "..", so "a/../../b" (depth 1, 0, -1) is refused before "b" could raise
      // the depth again.
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return true;
}
