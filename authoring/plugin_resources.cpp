/*
 * A function-local static does the work: the first call loads the file, and its outcome holds for
 * the process, so a failed load is not tried again.
 */
#include "authoring/plugin_resources.h"

#include <unistd.h>

#include <string>

#include "base/trace.h"
#include "platform/program_paths.h"
#include "ui/resources.h"

CResourceFile* PluginResources() {
  static CResourceFile file;
  static const bool loaded = [] {
    const std::string path = ProgramFolder() + "VXQVorlex.dlf.xrc";
    if (access(path.c_str(), R_OK) == 0 && file.Load(path)) return true;
    TraceMessage("VXQ Vorlex: can't read the resource file %s\n", path.c_str());
    return false;
  }();
  return loaded ? &file : nullptr;
}
