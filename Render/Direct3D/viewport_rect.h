// Where a group's viewport lies on the render surface: a rectangle in fractions of the
// surface turned into the device's viewport description.
#pragma once

#include "gfx/d3d.h"
#include "vxq/frect.h"

// The viewport slots of a group.
constexpr int kMaxViewports = 16;

// X, Y, width and height of `rect` on `surface` (each truncated; a side under one pixel
// becomes one), the clip volume x -1..1 with y scaled by height / width, z 0..1.
D3DVIEWPORT2 ViewportFromRect(const CFRect& rect, const RECT& surface);
