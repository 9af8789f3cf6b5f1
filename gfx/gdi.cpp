/*
 * Provides a small set of GDI calls for text and screen figures. Handles are plain pointers to
 * contexts and fonts, and each call looks them up in a list of live objects before using them, so
 * an unlisted handle gives the call's failure value. Contexts from GetDC have no surface and serve
 * for queries, while TextOutA needs one with a surface. A font goes from CreateFontA through
 * SelectObject to drawing, and DeleteObject detaches it from the contexts before freeing it.
 */
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "gfx/gdi_dc.h"
#include "gfx/gfx_world.h"
#include "gfx/offscreen_windows.h"

namespace gfx {
namespace {

// The contexts handed out and not yet released: a few at a time, kept in a vector whose
// room stays, so handing one out per frame allocates nothing.
std::vector<SurfaceDc*>& LiveDcs() {
  static std::vector<SurfaceDc*> dcs;
  return dcs;
}

// The desktop mode of the first configured driver, whether or not it is the primary; a full-screen
// mode set through DirectDraw does not show here.
DisplayModeConfig Desktop() {
  const World& world = CurrentWorld();
  return world.drivers.empty() ? DisplayModeConfig{} : world.drivers.front().desktop;
}

// The 8-bit screen's palette: the 20 reserved colours at both ends and a 6x6x6 cube with
// a grey ramp between, so every index has a stable colour.
PALETTEENTRY SystemPaletteEntry(std::uint32_t i) {
  static constexpr BYTE kLow[10][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                       {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                       {192, 220, 192}, {166, 202, 240}};
  static constexpr BYTE kHigh[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
                                        {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},
                                        {0, 255, 255},   {255, 255, 255}};
  if (i < 10) return PALETTEENTRY{kLow[i][0], kLow[i][1], kLow[i][2], 0};
  if (i >= 246) return PALETTEENTRY{kHigh[i - 246][0], kHigh[i - 246][1], kHigh[i - 246][2], 0};
  // Indices 10 to 225 are the cube, with red changing slowest, in steps of 51. Index 52 gives k =
  // 42, so red 1, green 1, blue 0: (51, 51, 0).
  const std::uint32_t k = i - 10;
  if (k < 216) return PALETTEENTRY{BYTE(k / 36 * 51), BYTE(k / 6 % 6 * 51), BYTE(k % 6 * 51), 0};
  // Indices 226 to 245 are 20 greys from 0 to 255; index 236 is step 10, 2550 / 19 = 134.
  const BYTE grey = BYTE((k - 216) * 255 / 19);
  return PALETTEENTRY{grey, grey, grey, 0};
}

}  // namespace

// Compares the pointer with the live list without dereferencing it, so any value may be passed in.
SurfaceDc* DcOfHandle(HDC dc) {
  auto* candidate = static_cast<SurfaceDc*>(dc);
  const std::vector<SurfaceDc*>& live = LiveDcs();
  return candidate && std::find(live.begin(), live.end(), candidate) != live.end() ? candidate : nullptr;
}

void RegisterDc(SurfaceDc* dc) { LiveDcs().push_back(dc); }
void UnregisterDc(SurfaceDc* dc) {
  std::vector<SurfaceDc*>& live = LiveDcs();
  live.erase(std::remove(live.begin(), live.end(), dc), live.end());
}

// A null font stands for the default one, so contexts holding this font fall back to it.
void ForgetFont(const GdiFont* font) {
  for (SurfaceDc* dc : LiveDcs())
    if (dc->font == font) dc->font = nullptr;
}

}  // namespace gfx

HDC GetDC(HWND window) {
  if (!IsWindow(window)) return nullptr;
  auto* dc = new gfx::SurfaceDc();
  gfx::RegisterDc(dc);
  return dc;
}

int ReleaseDC(HWND, HDC dc) {
  gfx::SurfaceDc* live = gfx::DcOfHandle(dc);
  // A context with a surface is refused here; just the screen contexts made by GetDC are freed.
  if (!live || live->surface) return 0;
  gfx::UnregisterDc(live);
  delete live;
  return 1;
}

int GetDeviceCaps(HDC dc, int index) {
  if (!gfx::DcOfHandle(dc)) return 0;
  const gfx::DisplayModeConfig desktop = gfx::Desktop();
  switch (index) {
    case HORZRES: return static_cast<int>(desktop.width);
    case VERTRES: return static_cast<int>(desktop.height);
    case BITSPIXEL: return static_cast<int>(desktop.bits);
    case PLANES: return 1;
    case RASTERCAPS: return desktop.bits == 8 ? RC_PALETTE : 0;
    case SIZEPALETTE: return desktop.bits == 8 ? 256 : 0;
    default: return 0;
  }
}

std::uint32_t GetSystemPaletteEntries(HDC dc, std::uint32_t start, std::uint32_t count, PALETTEENTRY* out) {
  if (!gfx::DcOfHandle(dc) || !out || gfx::Desktop().bits != 8 || start >= 256) return 0;
  // The check for start >= 256 above keeps this subtraction from wrapping. Start 250 with count 10
  // fills 6 entries.
  const std::uint32_t n = std::min(count, 256 - start);
  for (std::uint32_t i = 0; i < n; ++i) out[i] = gfx::SystemPaletteEntry(start + i);
  return n;
}

int SetBkMode(HDC dc, int mode) {
  gfx::SurfaceDc* live = gfx::DcOfHandle(dc);
  if (!live || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int old = live->backMode;
  live->backMode = mode;
  return old;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  gfx::SurfaceDc* live = gfx::DcOfHandle(dc);
  if (!live) return CLR_INVALID;
  const COLORREF old = live->textColor;
  // Dropping the top byte keeps a stored colour from ever equalling CLR_INVALID, the failure
  // value.
  live->textColor = color & 0xFFFFFF;
  return old;
}

namespace {

// The fonts made and not yet deleted.
std::vector<gfx::GdiFont*>& LiveFonts() {
  static std::vector<gfx::GdiFont*> fonts;
  return fonts;
}

gfx::GdiFont* FontOfHandle(HGDIOBJ object) {
  auto* candidate = static_cast<gfx::GdiFont*>(object);
  const std::vector<gfx::GdiFont*>& live = LiveFonts();
  return candidate && std::find(live.begin(), live.end(), candidate) != live.end() ? candidate : nullptr;
}

}  // namespace

HFONT CreateFontA(int height, int, int, int, int weight, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                  const char* face) {
  auto* font = new gfx::GdiFont();
  font->family = face && *face ? face : "Arial";
  // A negative height counts by its magnitude, so -24 gives 24 pixels. The limit is applied before
  // narrowing back to int: 5000 becomes 1024.
  const long pixels = height == 0 ? 16 : std::labs(static_cast<long>(height));
  font->pixelHeight = static_cast<int>(std::min<long>(pixels, kLargestFontPixels));
  font->bold = weight >= 600;
  LiveFonts().push_back(font);
  return font;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  gfx::SurfaceDc* live = gfx::DcOfHandle(dc);
  gfx::GdiFont* font = FontOfHandle(object);
  if (!live || !font) return nullptr;
  const gfx::GdiFont* previous = live->font;
  live->font = font;
  return const_cast<gfx::GdiFont*>(previous);
}

BOOL DeleteObject(HGDIOBJ object) {
  gfx::GdiFont* font = FontOfHandle(object);
  if (!font) return 0;
  // Contexts must let go of the font before it is deleted, or later drawing would use a freed
  // pointer.
  gfx::ForgetFont(font);
  std::vector<gfx::GdiFont*>& live = LiveFonts();
  live.erase(std::remove(live.begin(), live.end(), font), live.end());
  delete font;
  return 1;
}

BOOL TextOutA(HDC dc, int x, int y, const char* text, int count) {
  gfx::SurfaceDc* live = gfx::DcOfHandle(dc);
  // Null text is accepted only with a count of 0.
  if (!live || !live->surface || (!text && count > 0) || count < 0) return 0;
  return gfx::DrawText(*live, x, y, text, count) ? 1 : 0;
}
