// A device context of the layer: either a surface's (text goes into its pixels) or the
// screen's. Internal.
#pragma once

#include <string>

#include "gfx/gdi.h"

namespace gfx {

class SurfaceImpl;

// A font made by CreateFontA.
struct GdiFont {
  std::string family;
  int pixelHeight = 16;
  bool bold = false;
};

struct SurfaceDc {
  SurfaceImpl* surface = nullptr;  // null: the screen
  COLORREF textColor = 0;
  COLORREF backColor = 0xFFFFFF;
  int backMode = OPAQUE;
  const GdiFont* font = nullptr;  // null: the default font
};

// The live context behind a handle, or null.
SurfaceDc* DcOfHandle(HDC dc);
void RegisterDc(SurfaceDc* dc);
void UnregisterDc(SurfaceDc* dc);
// Puts every live context that holds `font` back to the default font.
void ForgetFont(const GdiFont* font);

// Draws text into the surface behind dc (FreeType) in its font; false when the font could
// not be loaded.
bool DrawText(SurfaceDc& dc, int x, int y, const char* text, int count);

}  // namespace gfx
