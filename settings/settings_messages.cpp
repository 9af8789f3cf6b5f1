#include "settings/settings_messages.h"

#include <cstring>
#include <span>
#include <string>

#include "base/trace.h"
#include "bus/item_list.h"
#include "settings/scene_message_context.h"
#include "platform/ascii_case.h"
#include "vxq/bus_manager.h"
#include "vxq/bus_path.h"
#include "vxq/bus_status.h"

// The scene rule. A scene's settings file comes with the scene, from anywhere, so its
// "vxq" sections may only address what belongs to the scene on show:
//   DATA     its nodes, materials, cameras and environment,
//   RENDER   how it is drawn,
//   CONTROL  how it is navigated,
//   TRACK    its animation tracks.
// Everything else is refused, above all MAIN (which carries pointers in ATTACH and the
// WINDOW family, ends the program with EXIT and loads and writes files in the FILE
// family), FILE (loading and recording files), SYS (wait blocks can hold back the
// messages of other streams) and PORT. Within DATA, ENVIRONMENT.MAP and a material's
// MAPNAME name files to load, and a material's MAP and SAVE (the scene's live edits) load
// a picture and write one: all are refused too. Roots and paths are compared without
// case, so no spelling slips past the rule. The program's own settings file is not
// outside input and posts everything.
namespace {

const char* const kSceneRoots[] = {"DATA", "RENDER", "CONTROL", "TRACK"};
// Paths refused with everything below them; "*" stands for one or more components (a
// node or material name may hold dots).
const char* const kRefusedScenePaths[] = {"DATA.ENVIRONMENT.MAP", "DATA.MATERIAL.*.MAPNAME"};
// The live edits that name a file: a picture loaded into a texture and a texture saved.
// A material edit of three components takes its name and its property from the same
// component, so DATA.MATERIAL.MAP is one too.
const char* const kFileEditPaths[] = {"DATA.MATERIAL.*.MAP", "DATA.MATERIAL.*.SAVE", "DATA.MATERIAL.MAP",
                                      "DATA.MATERIAL.SAVE"};

// Whether `path` is `prefix` or lies below it, component by component; a "*" component
// of the prefix matches one or more components.
bool HasPrefixNoCase(const char* path, const char* prefix) {
  const std::size_t n = std::strcspn(prefix, ".");
  const std::size_t m = std::strcspn(path, ".");
  if (m == 0) return false;
  if (n == 1 && prefix[0] == '*') {
    if (prefix[1] == '\0') return true;
    // The rest of the prefix after one, two, ... of the path's components.
    for (const char* rest = path + m; *rest == '.'; rest += 1 + std::strcspn(rest + 1, "."))
      if (HasPrefixNoCase(rest + 1, prefix + 2)) return true;
    return false;
  }
  if (!AsciiEqualNoCase(std::string_view(path, m), std::string_view(prefix, n))) return false;
  if (prefix[n] == '\0') return true;
  if (path[m] == '\0') return false;
  return HasPrefixNoCase(path + m + 1, prefix + n + 1);
}

bool MatchesAny(const char* path, std::span<const char* const> prefixes) {
  for (const char* prefix : prefixes)
    if (HasPrefixNoCase(path, prefix)) return true;
  return false;
}

}  // namespace

bool IsSceneFileEdit(const char* path) { return MatchesAny(path, kFileEditPaths); }

bool IsSceneMessageAllowed(const char* path) {
  if (MatchesAny(path, kRefusedScenePaths) || IsSceneFileEdit(path)) return false;
  return MatchesAny(path, kSceneRoots);
}

void PostSettingsMessages(const char* text, SettingsSource source, IVXQManager& bus) {
  const ItemList items(text);
  SceneMessageContext context;
  for (int i = 0; i < items.count(); ++i) {
    const MessageItem& item = items[i];
    if (source == SettingsSource::kScene && !context.Accept(item)) {
      TraceMessage("ReadSettingsFile: message %.255s not allowed in a scene's settings\n",
                   item.name.c_str());
      continue;
    }
    const std::int32_t status = item.post(bus);
    if (status != BUS_OK && status != BUS_E_EMPTY) {
      TraceMessage("ReadSettingsFile: posting %.255s failed (%x), the rest is dropped\n",
                   item.name.c_str(), static_cast<unsigned>(status));
      return;
    }
  }
}
