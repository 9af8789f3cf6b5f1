// The GDI subset of the graphics layer: a device context of a surface (from
// IDirectDrawSurface4::GetDC) for text, and the screen's device context for its figures.
// Text uses the font selected into the context, by default "Arial" as fontconfig resolves
// it, 16 pixels high; it is drawn without antialiasing so every text pixel has exactly the
// text colour.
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

// CreateFontA's weights and the values of its other arguments that text here always has.
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr DWORD ANSI_CHARSET = 0;
constexpr DWORD OUT_DEFAULT_PRECIS = 0;
constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
constexpr DWORD NONANTIALIASED_QUALITY = 3;
constexpr DWORD VARIABLE_PITCH = 2;
// Fonts are the only objects a context selects.
using HFONT = void*;
using HGDIOBJ = void*;
// The tallest font made: a larger height is taken as this.
constexpr int kLargestFontPixels = 1024;

// The screen's context for a window (the desktop mode's figures); release with ReleaseDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
int GetDeviceCaps(HDC dc, int index);
// The screen palette of an 8-bit desktop (a fixed 256-colour palette); 0 entries otherwise.
std::uint32_t GetSystemPaletteEntries(HDC dc, std::uint32_t start, std::uint32_t count, PALETTEENTRY* out);
// Both answer the previous value, 0 / CLR_INVALID for a context that is not valid.
int SetBkMode(HDC dc, int mode);
COLORREF SetTextColor(HDC dc, COLORREF color);
// A font of the family `face` as fontconfig resolves it (empty: "Arial"), bold for a weight
// of 600 or more, |height| pixels high (0: 16; at most kLargestFontPixels). Text is never
// antialiased: width, angles, italic, underline, strike-out, character set, precisions,
// quality and pitch are accepted and not used. Free with DeleteObject.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char* face);
// Selects a font into a surface's context: the previous font (null for the default one),
// or null, changing nothing, when the context or the font is not live.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ font);
// Frees a font; contexts that hold it return to the default font. 0 when it is not live.
BOOL DeleteObject(HGDIOBJ font);
// Draws count characters with the top-left of the text cell at (x, y), clipped to the
// surface. OPAQUE fills the cell with white first.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int count);
