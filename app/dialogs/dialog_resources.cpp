/*
 * Keeps one static resource file that all callers share by pointer, reloading it only when its
 * path differs from the last one loaded.
 */
#include "app/dialogs/dialog_resources.h"

#include <unistd.h>

#include <string>

#include "base/trace.h"
#include "platform/program_paths.h"
#include "ui/resources.h"

CResourceFile* DialogResources() {
  static CResourceFile file;
  static std::string loadedFrom;
  const std::string path = ProgramFolder() + "VXQVorlex.dialogs.xrc";
  if (path == loadedFrom) return &file;
  if (access(path.c_str(), R_OK) != 0 || !file.Load(path)) {
    TraceMessage("VXQ Vorlex: can't read the resource file %s\n", path.c_str());
    // Forgetting the path makes the next call try again.
    loadedFrom.clear();
    return nullptr;
  }
  loadedFrom = path;
  return &file;
}
