// The seam through which the window layer lends the graphics layer its real windows. The
// window queries (IsWindow, GetClientRect, ClientToScreen, GetForegroundWindow) and a
// windowed blit to the primary surface answer from offscreen windows first, then from the
// registered backend. The graphics layer never includes the GUI toolkit: the window layer
// registers its backend when it loads and takes it back when it unloads.
#pragma once

#include "platform/dib_info_header.h"
#include "gfx/dx_types.h"

namespace gfx {

struct WindowBackend {
  // The client area of one of its windows on the screen; false for a handle it does not know.
  bool (*clientOnScreen)(HWND window, RECT* out) = nullptr;
  // Draws the whole bitmap onto the client rectangle `dest` of the window, scaled; false
  // when the window is unknown, there is no display or the bitmap is refused.
  bool (*blit)(HWND window, const RECT& dest, const void* bits, const dib::InfoHeader& header) = nullptr;
  // Its active top-level window, null when none.
  HWND (*foreground)() = nullptr;
};

// Replaces the backend; an empty one leaves offscreen windows only.
void RegisterWindowBackend(const WindowBackend& backend);
const WindowBackend& RegisteredWindowBackend();

// The client area on the screen of an offscreen window or a window of the backend.
bool WindowClientOnScreen(HWND window, RECT* out);

}  // namespace gfx
