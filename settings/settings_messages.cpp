#include "settings/settings_messages.h"

#include <cstring>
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
// MAPNAME name files to load and are refused too. Roots and paths are compared without
// case, so no spelling slips past the rule. The program's own settings file is not outside input and posts everything.
namespace {

const char* const kSceneRoots[] = {"DATA", "RENDER", "CONTROL", "TRACK"};
// Paths refused with everything below them; "*" stands for any one component.
const char* const kRefusedScenePaths[] = {"DATA.ENVIRONMENT.MAP", "DATA.MATERIAL.*.MAPNAME"};

// Whether `path` is `prefix` or lies below it, component by component; a "*" component
// of the prefix matches any one component.
bool HasPrefixNoCase(const char* path, const char* prefix) {
  for (;;) {
    const std::size_t n = std::strcspn(prefix, ".");
    const std::size_t m = std::strcspn(path, ".");
    const bool wildcard = n == 1 && prefix[0] == '*';
    if (!(wildcard ? m > 0 : AsciiEqualNoCase(std::string_view(path, m), std::string_view(prefix, n)))) return false;
    if (prefix[n] == '\0') return true;
    if (path[m] == '\0') return false;
    prefix += n + 1;
    path += m + 1;
  }
}

}  // namespace

bool IsSceneMessageAllowed(const char* path) {
  for (const char* refused : kRefusedScenePaths) {
    if (HasPrefixNoCase(path, refused)) return false;
  }
  for (const char* root : kSceneRoots) {
    if (HasPrefixNoCase(path, root)) return true;
  }
  return false;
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
