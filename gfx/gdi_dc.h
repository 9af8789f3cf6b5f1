// A device context of the layer: either a surface's (text goes into its pixels) or the
// screen's. Internal.
#pragma once

#include "gfx/gdi.h"

namespace gfx {

class SurfaceImpl;

struct SurfaceDc {
  SurfaceImpl* surface = nullptr;  // null: the screen
  COLORREF textColor = 0;
  COLORREF backColor = 0xFFFFFF;
  int backMode = OPAQUE;
};

// The live context behind a handle, or null.
SurfaceDc* DcOfHandle(HDC dc);
void RegisterDc(SurfaceDc* dc);
void UnregisterDc(SurfaceDc* dc);

// Draws text into the surface behind dc (FreeType); false when no font could be loaded.
bool DrawText(SurfaceDc& dc, int x, int y, const char* text, int count);

}  // namespace gfx
