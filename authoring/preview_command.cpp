// "Preview": the object exported into the private work folder under a new name each time
// and its page opened in the desktop's browser.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/trace.h"
#include "authoring/output_settings.h"
#include "authoring/path_functions.h"
#include "authoring/plugin_state.h"
#include "authoring/vxq_main.h"
#include "platform/ascii_case.h"
#include "platform/clock.h"
#include "platform/desktop_open.h"
#include "vxq/bus_status.h"


namespace {

// Files of earlier previews in the work folder: pages, viewers, pictures and movies.
bool IsPreviewOutput(const std::string& name) {
  const std::string upper = AsciiUpperCase(name);
  for (const char* part : {".JS", ".JAR", ".VXQ", ".JPG", ".HTM", ".MOT", ".MOV", ".AVI"}) {
    if (upper.find(part) != std::string::npos) return true;
  }
  return false;
}

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// The seconds of the millisecond clock, made larger than the last one given, so that no
// two previews share a name and the browser never shows an old copy.
unsigned PreviewNumber() {
  static unsigned last = 0;
  unsigned seconds = TimeMs() / 1000;
  if (last != 0 && seconds <= last) seconds = last + 1;
  last = seconds;
  return seconds;
}

}  // namespace

int CVXQmain::OnPreview() {
  TraceMessage("OnPreview\n");
  if (!HasImages("prepare object")) return BUS_E_EMPTY;
  LoadSettings();
  const std::string folder = GetWorkFolder();
  if (folder.empty()) return BUS_E_WRITE;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_directory(error) || !IsPreviewOutput(entry.path().filename().string())) continue;
    TraceMessage("Delete file %s\n", entry.path().c_str());
    std::filesystem::remove(entry.path(), error);
  }
  char name[32];
  std::snprintf(name, sizeof name, "$%07u", PreviewNumber());
  g_vorlex.savedPath = folder + name;
  if (SaveAll(g_vorlex.savedPath.c_str(), 1) != 0) return BUS_E_WRITE;
  exportState = kExportPreview;
  // The object archive is complete only when FILE has recorded it: it opens then.
  if (g_settings.saveFormat >= 1 && g_settings.saveFormat <= 3) OpenPreview();
  return 0;
}

void CVXQmain::OpenPreview() {
  exportState = kExportReady;
  const std::string page = PathFolder(g_vorlex.savedPath) + "preview.html";
  if (!HasDisplay()) {
    TraceMessage("OpenPreview: no display to show %s\n", page.c_str());
    return;
  }
  // The page's path is one argument of the opener; nothing in it reaches a shell.
  if (!OpenWithDesktop(page)) TraceMessage("OpenPreview: can't start xdg-open for %s\n", page.c_str());
}
