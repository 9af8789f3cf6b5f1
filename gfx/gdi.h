// The GDI subset of the graphics layer: a device context of a surface (from
// IDirectDrawSurface4::GetDC) for text, and the screen's device context for its figures.
// Text uses the default font, "Arial" as fontconfig resolves it, 16 pixels high, drawn
// without antialiasing so every text pixel has exactly the text colour.
#pragma once

#include <cstdint>

#include "gfx/dx_types.h"

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// GetDeviceCaps indices.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int RASTERCAPS = 38;
constexpr int SIZEPALETTE = 104;
constexpr int RC_PALETTE = 0x100;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// The screen's context for a window (the desktop mode's figures); release with ReleaseDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
int GetDeviceCaps(HDC dc, int index);
// The screen palette of an 8-bit desktop (a fixed 256-colour palette); 0 entries otherwise.
std::uint32_t GetSystemPaletteEntries(HDC dc, std::uint32_t start, std::uint32_t count, PALETTEENTRY* out);
// Both answer the previous value, 0 / CLR_INVALID for a context that is not valid.
int SetBkMode(HDC dc, int mode);
COLORREF SetTextColor(HDC dc, COLORREF color);
// Draws count characters with the top-left of the text cell at (x, y), clipped to the
// surface. OPAQUE fills the cell with white first.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int count);
