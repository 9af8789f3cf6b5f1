// Pictures of what the graphics layer drew, for tests and diagnostics: a surface's or a
// window's pixels as 0xAARRGGBB colours (5:6:5 widened by bit replication), saved as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/ddraw.h"

namespace gfx {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;  // rows top-down
  std::uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

// Empty when the surface cannot be locked.
Image ReadSurfaceImage(IDirectDrawSurface4* surface);
// Empty for a handle that is not an offscreen window.
Image ReadWindowImage(HWND window);
// An 8-bit RGB PNG, replacing the file at `path` only once it is written whole; false,
// with any file there kept, when it cannot be written.
bool SavePng(const Image& image, const std::string& path);

}  // namespace gfx
