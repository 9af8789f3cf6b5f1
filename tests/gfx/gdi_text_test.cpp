// Text on a surface's device context: not antialiased, so every pixel is either the text
// colour or untouched, and all of them lie in the text's cell.
#include <cstring>

#include "gfx/gdi.h"
#include "gfx/gfx_fixture.h"
#include "gfx/offscreen_windows.h"

namespace {

using namespace gfx_test;

// Checks text drawn through a DirectDraw surface's device context, the fonts selected into such a
// context, and the values reported by the screen's own context. The text and ink checks follow one
// path: create an off-screen surface, take its context, set the modes, draw, release the context,
// then read the surface back as an image and examine its pixels. The release has to come before
// the read, because a surface refuses locks while its context is out. Each test installs a world
// first, since the world is global state that an earlier test may have changed.
class GdiTextTest : public ::testing::TestWithParam<DWORD> {};

TEST_P(GdiTextTest, TextPixelsHaveExactlyTheTextColourInsideTheTextCell) {
  gfx::SetWorld(gfx::DefaultWorld());
  Ref<IDirectDraw4> dd;
  CreateDirectDraw(dd);
  const DDPIXELFORMAT format = gfx::RgbFormat(GetParam());
  Ref<IDirectDrawSurface4> surface;
  ASSERT_EQ(CreatePlainSurface(dd.get(), 120, 40, DDSCAPS_OFFSCREENPLAIN, &format, surface), DD_OK);
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  // Each value is pure blue in its own format: the low five bits of 5:6:5, or the low byte of a
  // 32-bit pixel. Read back, both must come out as 0x0000FF, which the pixel loop takes as
  // untouched background.
  fx.dwFillColor = GetParam() == 16 ? 0x001F : 0x0000FF;  // blue
  ASSERT_EQ(surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);

  HDC dc = nullptr;
  ASSERT_EQ(surface->GetDC(&dc), DD_OK);
  HDC second = nullptr;
  EXPECT_EQ(surface->GetDC(&second), DDERR_DCALREADYCREATED);
  // Both setters return the value they replace, so these lines also check the defaults of a fresh
  // context: opaque background and black text.
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetTextColor(dc, MakeColorRef(255, 255, 0)), 0u);
  ASSERT_TRUE(TextOutA(dc, 10, 8, "Frame 42", 8));
  DDSURFACEDESC2 d = Desc();
  EXPECT_EQ(surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);

  const gfx::Image image = gfx::ReadSurfaceImage(surface.get());
  int inked = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t c = image.At(x, y) & 0xFFFFFF;
      if (c == 0x0000FF) continue;
      ASSERT_EQ(c, 0xFFFF00u) << "a pixel neither text nor background at " << x << "," << y;
      // The limits allow eight characters of up to 16 pixels each from x 10, and 20 rows from y 8,
      // so ink may lie in rows 8 to 27.
      EXPECT_TRUE(x >= 10 && x < 10 + 8 * 16 && y >= 8 && y < 8 + 20) << "ink outside the cell at " << x << "," << y;
      ++inked;
    }
  // Without this lower bound the loop would also pass on a surface that received no text at all.
  EXPECT_GT(inked, 40);

  // A new context starts opaque again: the cell is filled with white first.
  ASSERT_EQ(surface->GetDC(&dc), DD_OK);
  EXPECT_EQ(SetBkMode(dc, OPAQUE), OPAQUE);
  ASSERT_TRUE(TextOutA(dc, 10, 8, "Frame 42", 8));
  ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
  // (10, 8) is the top left corner of the cell. It was blue or yellow after the first drawing, so
  // white shows that opaque mode painted the background.
  EXPECT_EQ(gfx::ReadSurfaceImage(surface.get()).At(10, 8) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_FALSE(TextOutA(dc, 0, 0, "x", 1)) << "a released context draws nothing";
}

INSTANTIATE_TEST_SUITE_P(Depths, GdiTextTest, ::testing::Values(16u, 32u));

// Ink of "Wide" drawn in white on black with the font selected (null: the default one).
int InkOf(IDirectDraw4* dd, HFONT font) {
  const DDPIXELFORMAT format = gfx::RgbFormat(32);
  Ref<IDirectDrawSurface4> surface;
  // -1 marks a failed set-up and stays distinct from 0, which means that the text left no ink.
  if (CreatePlainSurface(dd, 200, 120, DDSCAPS_OFFSCREENPLAIN, &format, surface) != DD_OK) return -1;
  HDC dc = nullptr;
  if (surface->GetDC(&dc) != DD_OK) return -1;
  if (font) SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, MakeColorRef(255, 255, 255));
  TextOutA(dc, 2, 2, "Wide", 4);
  surface->ReleaseDC(dc);
  const gfx::Image image = gfx::ReadSurfaceImage(surface.get());
  int inked = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) inked += (image.At(x, y) & 0xFFFFFF) != 0;
  return inked;
}

// A selected font sets the face's weight and pixel height; deleting it puts the contexts
// that hold it back to the default font.
TEST(GdiFontTest, SelectedFontsSetWeightAndHeightAndDeletingOneRestoresTheDefault) {
  gfx::SetWorld(gfx::DefaultWorld());
  Ref<IDirectDraw4> dd;
  CreateDirectDraw(dd);
  const auto font = [](int height, int weight) {
    return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       NONANTIALIASED_QUALITY, VARIABLE_PITCH, "Arial");
  };
  HFONT regular = font(32, FW_NORMAL), bold = font(32, FW_BOLD), small = font(-12, FW_BOLD);
  const int defaultInk = InkOf(dd.get(), nullptr);
  const int regularInk = InkOf(dd.get(), regular);
  EXPECT_GT(defaultInk, 0);
  // Ink grows with both height and width, so twice the size gives roughly four times as much;
  // asking for more than double leaves a margin.
  EXPECT_GT(regularInk, 2 * defaultInk) << "32 pixels high against the default 16";
  // Multiplying before dividing keeps the integer result close: 400 regular pixels require more
  // than 500 bold ones.
  EXPECT_GT(InkOf(dd.get(), bold), regularInk * 5 / 4);
  EXPECT_LT(InkOf(dd.get(), small), regularInk);

  Ref<IDirectDrawSurface4> surface;
  const DDPIXELFORMAT format = gfx::RgbFormat(32);
  ASSERT_EQ(CreatePlainSurface(dd.get(), 8, 8, DDSCAPS_OFFSCREENPLAIN, &format, surface), DD_OK);
  HDC dc = nullptr;
  ASSERT_EQ(surface->GetDC(&dc), DD_OK);
  // SelectObject returns the font it replaces, and null stands for the default font.
  EXPECT_EQ(SelectObject(dc, bold), nullptr) << "the default font was selected";
  EXPECT_EQ(SelectObject(dc, regular), bold);
  // The font is deleted while the context still holds it, so the null from the next selection
  // proves the fallback to the default.
  EXPECT_EQ(DeleteObject(regular), 1);
  EXPECT_EQ(SelectObject(dc, bold), nullptr) << "the deleted font left the context";
  // Null means refusal here, not the default font, because bold was selected just before.
  EXPECT_EQ(SelectObject(dc, regular), nullptr) << "a deleted font is no font";
  EXPECT_EQ(DeleteObject(regular), 0);
  ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
  EXPECT_EQ(DeleteObject(bold), 1);
  EXPECT_EQ(DeleteObject(small), 1);
}

TEST(GdiScreenTest, TheScreenContextReportsTheDesktopMode) {
  gfx::World world = gfx::DefaultWorld();
  world.drivers[0].desktop = gfx::DisplayModeConfig{800, 600, 8};
  gfx::SetWorld(world);
  HDC screen = GetDC(GetDesktopWindow());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 800);
  // Colour depth is the product of the two values, so neither is checked alone.
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES), 8);
  EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 256);
  PALETTEENTRY entries[256];
  EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 256, entries), 256u);
  EXPECT_EQ(entries[255].peRed, 255);
  EXPECT_EQ(entries[0].peRed, 0);
  EXPECT_EQ(ReleaseDC(GetDesktopWindow(), screen), 1);
  // The world outlives the test, so the 8-bit desktop must not be left installed.
  gfx::SetWorld(gfx::DefaultWorld());
}

}  // namespace
