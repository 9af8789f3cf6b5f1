// Texture map paths as scene records give them: split into folder, name and extension,
// and checked to stay inside the scene's own folder. Both '/' and '\' separate folders.
#pragma once

#include <string_view>

struct TexturePathParts {
  std::string_view folder;     // with its closing separator, or empty
  std::string_view name;       // file name without extension
  std::string_view extension;  // with its dot, or empty
};

TexturePathParts SplitTexturePath(std::string_view path);

// False for a path that is absolute (a leading separator or a drive letter) or whose
// ".." components climb above the folder it starts from.
bool IsWithinSceneFolder(std::string_view path);
