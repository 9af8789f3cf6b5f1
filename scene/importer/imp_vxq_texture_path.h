// Texture map paths as scene records give them, checked to stay inside the scene's own
// folder. Both '/' and '\' separate folders.
#pragma once

#include <string_view>

// False for a path that is absolute (a leading separator or a drive letter) or whose
// ".." components climb above the folder it starts from.
bool IsWithinSceneFolder(std::string_view path);
