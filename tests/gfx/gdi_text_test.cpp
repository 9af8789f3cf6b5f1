// Text on a surface's device context: not antialiased, so every pixel is either the text
// colour or untouched, and all of them lie in the text's cell.
#include <cstring>

#include "gfx/gdi.h"
#include "gfx/gfx_fixture.h"
#include "gfx/offscreen_windows.h"

namespace {

using namespace gfx_test;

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
  fx.dwFillColor = GetParam() == 16 ? 0x001F : 0x0000FF;  // blue
  ASSERT_EQ(surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);

  HDC dc = nullptr;
  ASSERT_EQ(surface->GetDC(&dc), DD_OK);
  HDC second = nullptr;
  EXPECT_EQ(surface->GetDC(&second), DDERR_DCALREADYCREATED);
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
      EXPECT_TRUE(x >= 10 && x < 10 + 8 * 16 && y >= 8 && y < 8 + 20) << "ink outside the cell at " << x << "," << y;
      ++inked;
    }
  EXPECT_GT(inked, 40);

  // A new context starts opaque again: the cell is filled with white first.
  ASSERT_EQ(surface->GetDC(&dc), DD_OK);
  EXPECT_EQ(SetBkMode(dc, OPAQUE), OPAQUE);
  ASSERT_TRUE(TextOutA(dc, 10, 8, "Frame 42", 8));
  ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
  EXPECT_EQ(gfx::ReadSurfaceImage(surface.get()).At(10, 8) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_FALSE(TextOutA(dc, 0, 0, "x", 1)) << "a released context draws nothing";
}

INSTANTIATE_TEST_SUITE_P(Depths, GdiTextTest, ::testing::Values(16u, 32u));

TEST(GdiScreenTest, TheScreenContextReportsTheDesktopMode) {
  gfx::World world = gfx::DefaultWorld();
  world.drivers[0].desktop = gfx::DisplayModeConfig{800, 600, 8};
  gfx::SetWorld(world);
  HDC screen = GetDC(GetDesktopWindow());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 800);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES), 8);
  EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 256);
  PALETTEENTRY entries[256];
  EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 256, entries), 256u);
  EXPECT_EQ(entries[255].peRed, 255);
  EXPECT_EQ(entries[0].peRed, 0);
  EXPECT_EQ(ReleaseDC(GetDesktopWindow(), screen), 1);
  gfx::SetWorld(gfx::DefaultWorld());
}

}  // namespace
