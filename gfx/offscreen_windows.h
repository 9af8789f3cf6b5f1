// Windows without a display: each offscreen window has a client rectangle on an imagined
// screen and an image of its client area that windowed blits land in. The window queries
// the render plug-in makes (IsWindow, GetClientRect, ClientToScreen, GetDesktopWindow,
// GetForegroundWindow) and the keyboard state (GetAsyncKeyState) answer from here, and for
// real windows from the window layer's backend (window_backend.h).
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/dx_types.h"

namespace gfx {

// The pixels of a window's client area: rows top-down, in the desktop mode's format
// (16-bit 5:6:5 or 32-bit X8R8G8B8), pitch = width x bytes per pixel.
struct WindowImage {
  int width = 0;
  int height = 0;
  int bytesPerPixel = 4;
  std::vector<std::uint8_t> pixels;
};

// A window whose client area covers clientOnScreen; its image starts black.
HWND CreateOffscreenWindow(const RECT& clientOnScreen);
void DestroyOffscreenWindow(HWND window);
// Moves or resizes the client area; a new size clears the image.
void PlaceOffscreenWindow(HWND window, const RECT& clientOnScreen);
void SetForegroundOffscreenWindow(HWND window);
// Null for a handle that is not an offscreen window.
WindowImage* OffscreenWindowImage(HWND window);
bool OffscreenClientOnScreen(HWND window, RECT* out);

// The keyboard state GetAsyncKeyState reads.
void SetKeyDown(int virtualKey, bool down);

}  // namespace gfx

BOOL IsWindow(HWND window);
BOOL GetClientRect(HWND window, RECT* out);
BOOL ClientToScreen(HWND window, POINT* point);
// The desktop: a window as large as the desktop mode at the screen origin.
HWND GetDesktopWindow();
HWND GetForegroundWindow();
// Bit 15 set while the key is down.
std::int16_t GetAsyncKeyState(int virtualKey);
