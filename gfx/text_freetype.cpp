// Text on surfaces: glyphs of the selected font rendered by FreeType without antialiasing.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <climits>
#include <deque>
#include <string>
#include <vector>

#include "gfx/gdi_dc.h"
#include "gfx/surface.h"

namespace gfx {
namespace {

// The default font's family and pixel height.
constexpr const char* kDefaultFamily = "Arial";
constexpr int kDefaultPixelHeight = 16;
// Faces kept loaded at once; the one loaded longest ago makes room for a new one.
constexpr std::size_t kFacesKept = 8;

std::string FindFontFile(const char* family, bool bold) {
  // A configuration of our own, destroyed afterwards, so nothing of fontconfig stays behind.
  std::string file;
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcPattern* pattern = FcPatternCreate();
  if (config && pattern) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
    if (match) FcPatternDestroy(match);
  }
  if (pattern) FcPatternDestroy(pattern);
  if (config) FcConfigDestroy(config);
  return file;
}

// One character rendered without antialiasing.
struct Glyph {
  bool loaded = false;
  bool present = false;
  int left = 0;
  int top = 0;
  int advance = 0;
  unsigned width = 0;
  unsigned rows = 0;
  int pitch = 0;
  std::vector<unsigned char> bits;
};

// A loaded face at one pixel height with its glyphs, each kept after its first use so
// that drawing the same text every frame allocates nothing.
struct LoadedFace {
  std::string family;
  int pixelHeight = 0;
  bool bold = false;
  FT_Face face = nullptr;
  std::array<Glyph, 256> glyphs;
};

FT_Library Library() {
  static FT_Library library = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  return library;
}

// The face of a font, loaded at its first use; null when no font file can be opened (a
// failure is remembered too, so a missing font is not searched for on every frame).
LoadedFace* FaceOf(const std::string& family, int pixelHeight, bool bold) {
  static std::deque<LoadedFace> faces;
  for (LoadedFace& loaded : faces)
    if (loaded.pixelHeight == pixelHeight && loaded.bold == bold && loaded.family == family)
      return loaded.face ? &loaded : nullptr;
  FT_Library library = Library();
  if (!library) return nullptr;
  const std::string file = FindFontFile(family.c_str(), bold);
  FT_Face face = nullptr;
  if (file.empty() || FT_New_Face(library, file.c_str(), 0, &face) != 0)
    face = nullptr;
  else
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight));
  if (faces.size() >= kFacesKept) {
    if (faces.front().face) FT_Done_Face(faces.front().face);
    faces.pop_front();
  }
  LoadedFace& added = faces.emplace_back();
  added.family = family;
  added.pixelHeight = pixelHeight;
  added.bold = bold;
  added.face = face;
  return face ? &added : nullptr;
}

const Glyph& GlyphOf(LoadedFace& loaded, unsigned char character) {
  Glyph& glyph = loaded.glyphs[character];
  if (glyph.loaded) return glyph;
  glyph.loaded = true;
  FT_Face face = loaded.face;
  if (FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) return glyph;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  glyph.present = true;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.advance = static_cast<int>(slot->advance.x >> 6);
  glyph.width = bitmap.width;
  glyph.rows = bitmap.rows;
  glyph.pitch = bitmap.pitch;
  // FreeType's monochrome bitmaps run top-down (positive pitch).
  if (bitmap.buffer && bitmap.pitch > 0)
    glyph.bits.assign(bitmap.buffer, bitmap.buffer + static_cast<std::size_t>(bitmap.pitch) * bitmap.rows);
  else
    glyph.rows = 0;
  return glyph;
}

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
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<std::uint32_t>(i);
    }
  }
  return best;
}

void PutPixel(SurfaceImpl& surface, int x, int y, std::uint32_t raw) {
  if (x < 0 || y < 0 || x >= static_cast<int>(surface.Width()) || y >= static_cast<int>(surface.Height())) return;
  const int bpp = surface.Layout().bytesPerPixel;
  StoreRaw(surface.Pixels() + static_cast<std::ptrdiff_t>(y) * surface.Pitch() + static_cast<std::ptrdiff_t>(x) * bpp, bpp,
           raw);
}

}  // namespace

bool DrawText(SurfaceDc& dc, int x, int y, const char* text, int count) {
  LoadedFace* loaded = dc.font ? FaceOf(dc.font->family, dc.font->pixelHeight, dc.font->bold)
                               : FaceOf(kDefaultFamily, kDefaultPixelHeight, false);
  if (!loaded) return false;
  FT_Face face = loaded->face;
  SurfaceImpl& surface = *dc.surface;
  const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
  const int cellHeight = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);

  if (dc.backMode == OPAQUE) {
    int width = 0;
    for (int i = 0; i < count; ++i) width += GlyphOf(*loaded, static_cast<unsigned char>(text[i])).advance;
    const std::uint32_t back = RawOf(surface, dc.backColor);
    for (int py = y; py < y + cellHeight; ++py)
      for (int px = x; px < x + width; ++px) PutPixel(surface, px, py, back);
  }
  const std::uint32_t ink = RawOf(surface, dc.textColor);
  int penX = x;
  for (int i = 0; i < count; ++i) {
    const Glyph& glyph = GlyphOf(*loaded, static_cast<unsigned char>(text[i]));
    if (!glyph.present) continue;
    const int left = penX + glyph.left;
    const int top = y + ascent - glyph.top;
    for (unsigned row = 0; row < glyph.rows; ++row) {
      const unsigned char* bits = glyph.bits.data() + static_cast<std::ptrdiff_t>(row) * glyph.pitch;
      for (unsigned col = 0; col < glyph.width; ++col)
        if (bits[col >> 3] & (0x80 >> (col & 7))) PutPixel(surface, left + int(col), top + int(row), ink);
    }
    penX += glyph.advance;
  }
  surface.WrittenByCpu();
  return true;
}

}  // namespace gfx
