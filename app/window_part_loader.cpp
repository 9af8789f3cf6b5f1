#include <cstdio>
#include <cstdlib>

#include "app/startup_steps.h"
#include "app/view_app.h"
#include "app/window_part.h"
#include "platform/shared_library.h"

namespace {

bool DisplayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

int RunWindowPart(int argc, const char* const* argv) {
  // Told here, before the toolkit is loaded; whether the named display can be opened the
  // part finds out itself.
  if (!DisplayNamed()) {
    std::fputs(kNoDisplayText, stderr);
    std::fputs(kUsageText, stderr);
    return kExitUsage;
  }
  // Kept loaded to the end of the process: the toolkit it maps does not survive unloading.
  static SharedLibrary* part = new SharedLibrary();
  if (!part->Load(kWindowPartFile)) {
    std::fprintf(stderr, "VXQVorlex: can't load the window part %s: %s\n",
                 ResolveLibraryPath(kWindowPartFile).c_str(), part->LastError().c_str());
    return kExitFailed;
  }
  const auto entry = reinterpret_cast<RunInteractiveFunction>(part->Symbol(kWindowPartEntry));
  if (!entry) {
    std::fprintf(stderr, "VXQVorlex: the window part %s has no entry %s\n", kWindowPartFile, kWindowPartEntry);
    return kExitFailed;
  }
  return entry(argc, argv);
}
