// Texture map paths as scene records give them, checked to stay inside the scene's own
// folder. Both '/' and '\' separate folders.
#pragma once

#include <string_view>

// False for a path that is absolute (a leading separator or a drive letter) or whose
// ".." components climb above the folder it starts from.
bool IsWithinSceneFolder(std::string_view path);

class IVXQManager;
// Whether the records now being delivered may name texture maps anywhere: those a
// stream posts itself (the authoring plug-in's preview scene) and a project (".vxp")
// that the FILE stream replays. A scene file replayed by FILE, and records posted from
// outside any stream, name only files inside the scene's folder.
bool SenderNamesMapsAnywhere(IVXQManager& bus);
