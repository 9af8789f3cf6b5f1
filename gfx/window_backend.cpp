/*
 * Keeps a copy of the backend struct in one global, so the caller's struct may go after
 * registering, but its callbacks must stay valid until replaced.
 */
#include "gfx/window_backend.h"

#include "gfx/offscreen_windows.h"

namespace gfx {
namespace {

WindowBackend g_backend;

}  // namespace

void RegisterWindowBackend(const WindowBackend& backend) { g_backend = backend; }

const WindowBackend& RegisteredWindowBackend() { return g_backend; }

bool WindowClientOnScreen(HWND window, RECT* out) {
  if (OffscreenClientOnScreen(window, out)) return true;
  return window && g_backend.clientOnScreen && g_backend.clientOnScreen(window, out);
}

}  // namespace gfx
