// Windows without a display: each offscreen window has a client rectangle on an imagined
// screen and an image of its client area that windowed blits land in. The window queries
// the render plug-in makes (IsWindow, GetClientRect, ClientToScreen, GetDesktopWindow,
// GetForegroundWindow) and the keyboard state (GetAsyncKeyState) answer from here.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/dx_types.h"
#include "vxq/export.h"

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
VXQ_EXPORT HWND CreateOffscreenWindow(const RECT& clientOnScreen);
VXQ_EXPORT void DestroyOffscreenWindow(HWND window);
// Moves or resizes the client area; a new size clears the image.
VXQ_EXPORT void PlaceOffscreenWindow(HWND window, const RECT& clientOnScreen);
VXQ_EXPORT void SetForegroundOffscreenWindow(HWND window);
// Null for a handle that is not an offscreen window.
VXQ_EXPORT WindowImage* OffscreenWindowImage(HWND window);
VXQ_EXPORT bool OffscreenClientOnScreen(HWND window, RECT* out);

// The keyboard state GetAsyncKeyState reads.
VXQ_EXPORT void SetKeyDown(int virtualKey, bool down);

}  // namespace gfx

VXQ_EXPORT BOOL IsWindow(HWND window);
VXQ_EXPORT BOOL GetClientRect(HWND window, RECT* out);
VXQ_EXPORT BOOL ClientToScreen(HWND window, POINT* point);
// The desktop: a window as large as the desktop mode at the screen origin.
VXQ_EXPORT HWND GetDesktopWindow();
VXQ_EXPORT HWND GetForegroundWindow();
// Bit 15 set while the key is down.
VXQ_EXPORT std::int16_t GetAsyncKeyState(int virtualKey);
