// Text on surfaces: glyphs of the default font rendered by FreeType without antialiasing.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <climits>
#include <string>

#include "platform/gfx/gdi_dc.h"
#include "platform/gfx/surface.h"

namespace gfx {
namespace {

// The default font's family and pixel height.
constexpr const char* kDefaultFamily = "Arial";
constexpr int kDefaultPixelHeight = 16;

// Returns the path of the font file that fontconfig matches best to the family name, or an empty
// string when the configuration, the pattern or the match fails.
std::string FindFontFile(const char* family) {
  // A configuration of our own, destroyed afterwards, so nothing of fontconfig stays behind.
  std::string file;
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (config && pattern) {
    // Both substitutions complete the pattern and have to come before FcFontMatch, which expects a
    // pattern prepared this way.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* path = nullptr;
    // The path belongs to the match, so it is copied into the string before the match is
    // destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
    if (match) FcPatternDestroy(match);
  }
  if (pattern) FcPatternDestroy(pattern);
  if (config) FcConfigDestroy(config);
  return file;
}

// The default font, loaded once per process; null when no font file can be opened.
FT_Face DefaultFace() {
  static FT_Library library = nullptr;
  static FT_Face face = nullptr;
  static bool tried = false;
  if (tried) return face;
  // Set before the first attempt, so a failure is remembered too: later calls return null without
  // searching for the font again.
  tried = true;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  const std::string file = FindFontFile(kDefaultFamily);
  if (file.empty() || FT_New_Face(library, file.c_str(), 0, &face) != 0) {
    face = nullptr;
    return nullptr;
  }
  FT_Set_Pixel_Sizes(face, 0, kDefaultPixelHeight);
  return face;
}

// A COLORREF holds red in its lowest byte, so red and blue trade places and alpha becomes opaque:
// 0x00332211 gives 0xFF112233.
std::uint32_t ArgbOf(COLORREF color) {
  return 0xFF000000u | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

// The raw value of a colour on the surface: for a palettized surface the nearest entry.
std::uint32_t RawOf(SurfaceImpl& surface, COLORREF color) {
  const PixelLayout& layout = surface.Layout();
  const std::uint32_t argb = ArgbOf(color);
  if (!layout.palettized) return EncodePixel(argb, layout);
  const PALETTEENTRY* palette = surface.PaletteEntries();
  if (!palette) return 0;
  std::uint32_t best = 0;
  int bestDistance = INT_MAX;
  for (int i = 0; i < 256; ++i) {
    const int dr = palette[i].peRed - int((argb >> 16) & 0xFF);
    const int dg = palette[i].peGreen - int((argb >> 8) & 0xFF);
    const int db = palette[i].peBlue - int(argb & 0xFF);
    const int distance = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index when several entries are equally near.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<std::uint32_t>(i);
    }
  }
  return best;
}

// Clips each pixel on its own, so text may start or end outside the surface.
void PutPixel(SurfaceImpl& surface, int x, int y, std::uint32_t raw) {
  if (x < 0 || y < 0 || x >= static_cast<int>(surface.Width()) || y >= static_cast<int>(surface.Height())) return;
  const int bpp = surface.Layout().bytesPerPixel;
  StoreRaw(surface.Pixels() + static_cast<std::ptrdiff_t>(y) * surface.Pitch() + static_cast<std::ptrdiff_t>(x) * bpp, bpp,
           raw);
}

}  // namespace

// Draws count bytes of text with (x, y) as the top left corner of the first character cell, not
// the baseline. It reads no terminator, takes each byte as one character code, and needs
// dc.surface to be set. False means that there is no font and nothing was drawn.
bool DrawText(SurfaceDc& dc, int x, int y, const char* text, int count) {
  FT_Face face = DefaultFace();
  if (!face) return false;
  SurfaceImpl& surface = *dc.surface;
  // FreeType's metrics are in 64ths of a pixel, hence the shifts by 6: 960 becomes 15. The
  // descender is negative below the baseline, so subtracting it adds to the cell height.
  const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
  const int cellHeight = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
  const FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;

  // An opaque background needs the text's whole width first, so one pass adds up the advances. The
  // box is filled before any glyph is drawn, as it would otherwise cover the ink.
  if (dc.backMode == OPAQUE) {
    int width = 0;
    for (int i = 0; i < count; ++i)
      if (FT_Load_Char(face, static_cast<unsigned char>(text[i]), FT_LOAD_DEFAULT) == 0)
        width += static_cast<int>(face->glyph->advance.x >> 6);
    const std::uint32_t back = RawOf(surface, dc.backColor);
    for (int py = y; py < y + cellHeight; ++py)
      for (int px = x; px < x + width; ++px) PutPixel(surface, px, py, back);
  }
  const std::uint32_t ink = RawOf(surface, dc.textColor);
  int penX = x;
  for (int i = 0; i < count; ++i) {
    // A character that fails to load is left out and does not move the pen.
    if (FT_Load_Char(face, static_cast<unsigned char>(text[i]), flags) != 0) continue;
    const FT_GlyphSlot glyph = face->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    const int left = penX + glyph->bitmap_left;
    // bitmap_top counts upwards from the baseline while surface rows count downwards: with y 10,
    // ascent 15 and bitmap_top 12, the glyph's first row is 13.
    const int top = y + ascent - glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const unsigned char* bits = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      // A monochrome bitmap packs eight pixels to a byte, leftmost in the highest bit: column 10
      // is tested in byte 1 with mask 0x20.
      for (unsigned col = 0; col < bitmap.width; ++col)
        if (bits[col >> 3] & (0x80 >> (col & 7))) PutPixel(surface, left + int(col), top + int(row), ink);
    }
    penX += static_cast<int>(glyph->advance.x >> 6);
  }
  surface.Touch();
  return true;
}

}  // namespace gfx
