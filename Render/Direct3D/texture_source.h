// Where a texture's pixels come from: the image of a material record of the texture table
// (g_textureTable), read through three callbacks that check every entry a record names
// before reading it.
#pragma once

#include <string>

#include "gfx/ddraw.h"

// Name, size of one frame, bits per pixel and frame count of material m's image. 1, or 0
// when the table has no such material.
int GetMaterialImageInfo(int material, std::string& name, int& width, int& height, int& bitsPerPixel, int& frames);
// The 256 colours of material m's palette: its own, else the table's; a 24-bit image
// without either gets one chosen from its first frame, added to the table as the record's
// own palette. 1, or 0 when there is none.
int GetMaterialPalette(int material, PALETTEENTRY* out);
// Fills the locked surface with frame `frame` (modulo the frame count) of material m's
// image, resized and converted to the current texture format. 1, or 0 when the record's
// entries do not hold the image it describes or the surface cannot be locked.
int FillTextureSurface(int material, int frame, IDirectDrawSurface4* surface);
