/*
 * Loads the resource file on the first call and keeps the outcome, so a failed read is not tried
 * again and later calls return null as well.
 */
#include "Render/Direct3D/render_resources.h"

#include <unistd.h>

#include <string>

#include "base/trace.h"
#include "platform/program_paths.h"
#include "ui/resources.h"

CResourceFile* RenderResources() {
  static CResourceFile file;
  static const bool loaded = [] {
    const std::string path = ProgramFolder() + "VXQrend.dlr.xrc";
    if (access(path.c_str(), R_OK) == 0 && file.Load(path)) return true;
    TraceMessage("VXQ Render: can't read the resource file %s\n", path.c_str());
    return false;
  }();
  return loaded ? &file : nullptr;
}
