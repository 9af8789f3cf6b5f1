/*
 * Keeps the tree's resource file in a static object and reloads it when the program folder
 * changes; a failed load is retried on the next call.
 */
#include "app/tree/tree_resources.h"

#include <string>

#include "base/trace.h"
#include "platform/program_paths.h"
#include "ui/resources.h"

CResourceFile* TreeResources() {
  static CResourceFile file;
  static std::string readFrom;
  const std::string path = ProgramFolder() + "VXQVorlex.tree.xrc";
  if (path != readFrom) {
    if (!file.Load(path)) {
      TraceMessage("CTreeWindow: can't read the resource file %s\n", path.c_str());
      return nullptr;
    }
    readFrom = path;
  }
  return &file;
}
