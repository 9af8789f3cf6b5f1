#include "scene/importer/imp_vxq_texture_path.h"

#include "bus/vxq_manager.h"
#include "platform/ascii_case.h"
#include "platform/path_names.h"
#include "scene/table/doc_paths.h"

namespace {

// The name under which the program registers the scene file stream.
constexpr const char* kFileStreamName = "FILE";

}  // namespace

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

bool SenderNamesMapsAnywhere(IVXQManager& bus) {
  auto* manager = dynamic_cast<VXQManager*>(&bus);
  const StreamSlot* slot = manager ? manager->slotAt(manager->senderId) : nullptr;
  if (!slot || !slot->stream) return false;
  // The FILE stream replays the scene it has just named as the document's file.
  if (slot->name == kFileStreamName) return AsciiEqualNoCase(SplitPathName(g_docFileName).extension, ".vxp");
  return true;
}
