/*
 * Holds the one pointer through which the plug-in reaches its windows. Windows() fills it on
 * demand, LoadedWindows() merely reads it, and UseLinkedWindows() sets it beforehand so that
 * nothing is loaded.
 */
#include "authoring/window_part.h"

#include "base/trace.h"
#include "platform/shared_library.h"

namespace {

AuthoringWindows* g_windows = nullptr;

}  // namespace

AuthoringWindows* Windows() {
  if (g_windows) return g_windows;
  // Loaded once and kept until the plug-in itself ends.
  static SharedLibrary library;
  if (library.IsLoaded()) return nullptr;  // loaded, but without its entry
  // A failed load is tried again on the next call, with another trace line.
  if (!library.Load(kWindowPartFile)) {
    TraceMessage("VXQ Vorlex: can't load the window part %s: %s\n", ResolveLibraryPath(kWindowPartFile).c_str(),
                 library.LastError().c_str());
    return nullptr;
  }
  const auto entry = reinterpret_cast<AuthoringWindows* (*)()>(library.Symbol(kWindowPartEntry));
  g_windows = entry ? entry() : nullptr;
  if (!g_windows) TraceMessage("VXQ Vorlex: the window part %s has no windows\n", kWindowPartFile);
  return g_windows;
}

AuthoringWindows* LoadedWindows() { return g_windows; }

void UseLinkedWindows(AuthoringWindows* windows) { g_windows = windows; }

ChooserAnswer RunImageChooser(const ChooserRequest& request) {
  AuthoringWindows* windows = Windows();
  // The default answer's result is IDCANCEL.
  return windows ? windows->RunImageChooser(request) : ChooserAnswer{};
}
