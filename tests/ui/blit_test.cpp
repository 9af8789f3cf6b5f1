// A bottom-up B, G, R bitmap drawn into a window, and the graphics layer's primary surface
// blitted into a window through its clipper, read back from the X screen by ImageMagick's
// import.
#include <cstdlib>
#include <filesystem>

#include "imaging/scratch_folder.h"
#include "gfx/ddraw.h"
#include "gfx/gfx_world.h"
#include "gfx/offscreen_windows.h"
#include "ui/dc.h"
#include "ui/gui_fixture.h"

using gui_test::GuiTest;

namespace {

// The outside-tool runner of the scratch folder.
struct Tools : ScratchFolder {
  using ScratchFolder::Run;
};

// 64 x 64: red | green over blue | white, stored bottom row first.
std::vector<std::uint8_t> QuadrantDib(dib::InfoHeader& header) {
  header.width = 64;
  header.height = 64;
  header.bitCount = 24;
  std::vector<std::uint8_t> bits(dib::RowStride(64, 24) * 64);
  for (int stored = 0; stored < 64; ++stored) {
    const int y = 63 - stored;
    for (int x = 0; x < 64; ++x) {
      std::uint8_t r = 255, g = 255, b = 255;
      if (y < 32 && x < 32) g = b = 0;
      if (y < 32 && x >= 32) r = b = 0;
      if (y >= 32 && x < 32) r = g = 0;
      std::uint8_t* p = &bits[stored * dib::RowStride(64, 24) + x * 3];
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  }
  return bits;
}

// The colour of one pixel of a picture as "#RRGGBB".
std::string PixelAt(const std::string& picture, int x, int y) {
  std::string output;
  Tools::Run("convert " + Quote(picture) + " -crop 1x1+" + std::to_string(x) + "+" +
                         std::to_string(y) + " txt:-",
                     &output);
  // "# ImageMagick pixel enumeration: ...\n0,0: (65535,0,0)  #FF0000  red"
  const std::size_t hash = output.find(" #");
  return hash == std::string::npos ? output : output.substr(hash + 1, 7);
}

// A rectangle of the X screen saved as a picture (kept in VXQ_TEST_KEEP when set).
std::string CaptureScreen(const RECT& onScreen, const std::string& folder, const std::string& name) {
  const std::string picture = folder + "/" + name;
  std::string output;
  EXPECT_EQ(Tools::Run("import -window root -crop " + std::to_string(onScreen.right - onScreen.left) + "x" +
                           std::to_string(onScreen.bottom - onScreen.top) + "+" + std::to_string(onScreen.left) +
                           "+" + std::to_string(onScreen.top) + " +repage " + Quote(picture),
                       &output),
            0)
      << output;
  if (const char* keep = std::getenv("VXQ_TEST_KEEP")) {
    std::filesystem::copy_file(picture, std::string(keep) + "/" + name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  return picture;
}

// Releases a graphics-layer object at the end of the scope.
template <class T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p) p->Release();
  }
};

}  // namespace

TEST_F(GuiTest, StretchedDibShowsItsQuadrantsOnTheScreen) {
  dib::InfoHeader header;
  const std::vector<std::uint8_t> bits = QuadrantDib(header);
  view_->draw = [&](CDC* dc) {
    dc->FillSolidRect(view_->GetClientRect(), MakeColorRef(0, 0, 0));
    dc->StretchDIBits(0, 0, 128, 128, 0, 0, 64, 64, bits.data(), header);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(MakeColorRef(255, 255, 0));
    dc->TextOut(140, 10, "Text");
  };
  view_->Invalidate();
  PumpFor(300);
  const POINT origin = view_->ClientToScreen(POINT{0, 0});
  const std::string picture =
      CaptureScreen(RECT{origin.x, origin.y, origin.x + 128, origin.y + 128}, folder_->Path(), "blit.png");
  EXPECT_EQ(PixelAt(picture, 20, 20), "#FF0000");
  EXPECT_EQ(PixelAt(picture, 100, 20), "#00FF00");
  EXPECT_EQ(PixelAt(picture, 20, 100), "#0000FF");
  EXPECT_EQ(PixelAt(picture, 100, 100), "#FFFFFF");
}

TEST_F(GuiTest, WindowBlitCoversTheDestinationAndRefusesOddBitmaps) {
  dib::InfoHeader header;
  const std::vector<std::uint8_t> bits = QuadrantDib(header);
  EXPECT_TRUE(BlitDibToWindow(view_->GetSafeHwnd(), RECT{0, 0, 64, 64}, bits.data(), header));
  dib::InfoHeader palette = header;
  palette.bitCount = 8;
  EXPECT_FALSE(BlitDibToWindow(view_->GetSafeHwnd(), RECT{0, 0, 64, 64}, bits.data(), palette));
  EXPECT_FALSE(BlitDibToWindow(nullptr, RECT{0, 0, 64, 64}, bits.data(), header));
}

// The render plug-in's windowed present: the window queries answer for a real window, and
// a blit to the primary surface through a clipper bound to it lands in its client area,
// placed by screen coordinates and clipped to the window.
TEST_F(GuiTest, PrimaryBlitThroughAClipperLandsInTheRealWindow) {
  const HWND view = view_->GetSafeHwnd();
  const POINT origin = view_->ClientToScreen(POINT{0, 0});
  ASSERT_TRUE(IsWindow(view));
  RECT client{};
  ASSERT_TRUE(GetClientRect(view, &client));
  EXPECT_EQ(client.right, view_->GetClientRect().right);
  EXPECT_EQ(client.bottom, view_->GetClientRect().bottom);
  POINT point{3, 4};
  ASSERT_TRUE(ClientToScreen(view, &point));
  EXPECT_EQ(point.x, origin.x + 3);
  EXPECT_EQ(point.y, origin.y + 4);

  gfx::SetWorld(gfx::DefaultWorld());  // a 32-bit desktop
  Released<IDirectDraw> first;
  ASSERT_EQ(DirectDrawCreate(nullptr, &first.p, nullptr), DD_OK);
  Released<IDirectDraw4> dd;
  ASSERT_EQ(first.p->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd.p)), S_OK);
  ASSERT_EQ(dd.p->SetCooperativeLevel(frame_->GetSafeHwnd(), DDSCL_NORMAL), DD_OK);
  DDSURFACEDESC2 d{};
  d.dwSize = DDSURFACEDESC2_SIZE;
  d.dwFlags = DDSD_CAPS;
  d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  Released<IDirectDrawSurface4> primary;
  ASSERT_EQ(dd.p->CreateSurface(&d, &primary.p, nullptr), DD_OK);
  Released<IDirectDrawClipper> clipper;
  ASSERT_EQ(dd.p->CreateClipper(0, &clipper.p, nullptr), DD_OK);
  ASSERT_EQ(clipper.p->SetHWnd(0, view), DD_OK);
  ASSERT_EQ(primary.p->SetClipper(clipper.p), DD_OK);

  // The rendered picture: red | green over blue | white, 64 x 64.
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  d.dwWidth = d.dwHeight = 64;
  d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
  Released<IDirectDrawSurface4> picture;
  ASSERT_EQ(dd.p->CreateSurface(&d, &picture.p, nullptr), DD_OK);
  const struct {
    RECT rect;
    DWORD raw;
  } quadrants[] = {{{0, 0, 32, 32}, 0xFF0000}, {{32, 0, 64, 32}, 0x00FF00},
                   {{0, 32, 32, 64}, 0x0000FF}, {{32, 32, 64, 64}, 0xFFFFFF}};
  for (auto quadrant : quadrants) {
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = quadrant.raw;
    ASSERT_EQ(picture.p->Blt(&quadrant.rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  }

  auto blit = [&] {
    RECT whole{origin.x, origin.y, origin.x + 64, origin.y + 64};
    ASSERT_EQ(primary.p->Blt(&whole, picture.p, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // Half of it left of the client area: only its right half shows, at the left edge.
    RECT straddling{origin.x - 32, origin.y + 64, origin.x + 32, origin.y + 128};
    ASSERT_EQ(primary.p->Blt(&straddling, picture.p, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = 0xFFFF00;
    RECT filled{origin.x + 128, origin.y, origin.x + 160, origin.y + 32};
    ASSERT_EQ(primary.p->Blt(&filled, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  };
  view_->draw = [&](CDC* dc) {
    dc->FillSolidRect(view_->GetClientRect(), MakeColorRef(0, 0, 0));
    blit();
  };
  view_->Invalidate();
  PumpFor(300);
  blit();
  PumpFor(100);
  const std::string shot =
      CaptureScreen(RECT{origin.x, origin.y, origin.x + 160, origin.y + 128}, folder_->Path(), "primary.png");
  EXPECT_EQ(PixelAt(shot, 16, 16), "#FF0000");
  EXPECT_EQ(PixelAt(shot, 48, 16), "#00FF00");
  EXPECT_EQ(PixelAt(shot, 16, 48), "#0000FF");
  EXPECT_EQ(PixelAt(shot, 48, 48), "#FFFFFF");
  EXPECT_EQ(PixelAt(shot, 16, 80), "#00FF00");
  EXPECT_EQ(PixelAt(shot, 16, 112), "#FFFFFF");
  EXPECT_EQ(PixelAt(shot, 48, 80), "#000000");
  EXPECT_EQ(PixelAt(shot, 144, 16), "#FFFF00");
  EXPECT_EQ(PixelAt(shot, 144, 48), "#000000");
}
