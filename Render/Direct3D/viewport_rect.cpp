#include "Render/Direct3D/viewport_rect.h"

namespace {

// A fraction of a side truncated to whole pixels; NaN and negative sizes give 0.
DWORD Pixels(float value) { return value >= 1.0f ? static_cast<DWORD>(value) : 0; }

}  // namespace

D3DVIEWPORT2 ViewportFromRect(const CFRect& rect, const RECT& surface) {
  const float w = static_cast<float>(surface.right - surface.left);
  const float h = static_cast<float>(surface.bottom - surface.top);
  D3DVIEWPORT2 v{};
  v.dwSize = sizeof v;
  v.dwX = Pixels(w * rect.left + static_cast<float>(surface.left));
  v.dwY = Pixels(h * rect.top + static_cast<float>(surface.top));
  v.dwWidth = Pixels(w * (rect.right - rect.left));
  v.dwHeight = Pixels(h * (rect.bottom - rect.top));
  // A viewport under one pixel would make the clip height a division by zero.
  if (v.dwWidth < 1) v.dwWidth = 1;
  if (v.dwHeight < 1) v.dwHeight = 1;
  const float aspect = static_cast<float>(v.dwHeight) / static_cast<float>(v.dwWidth);
  v.dvClipX = -1.0f;
  v.dvClipY = aspect;
  v.dvClipWidth = 2.0f;
  v.dvClipHeight = 2.0f * aspect;
  v.dvMinZ = 0.0f;
  v.dvMaxZ = 1.0f;
  return v;
}
