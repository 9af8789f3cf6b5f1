// DirectDraw side of the graphics layer: the configured world as enumerated, surfaces in
// memory, blits (fills, stretches, clipped blits into offscreen windows), flipping chains,
// palettes, and the injected faults the render engine must survive.
#include <cstring>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "common/temp_folder.h"
#include "gfx/gfx_fixture.h"
#include "gfx/offscreen_windows.h"

namespace {

using namespace gfx_test;

class DirectDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { gfx::SetWorld(gfx::DefaultWorld()); }
  void TearDown() override { gfx::SetWorld(gfx::DefaultWorld()); }
};

// Raw pixel at (x, y) of a locked 32-bit surface.
std::uint32_t Pixel32(IDirectDrawSurface4* surface, int x, int y) {
  DDSURFACEDESC2 d = Desc();
  EXPECT_EQ(surface->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
  std::uint32_t v;
  std::memcpy(&v, static_cast<std::uint8_t*>(d.lpSurface) + static_cast<std::ptrdiff_t>(y) * d.lPitch + x * 4, 4);
  surface->Unlock(nullptr);
  return v;
}

// Fills the whole surface with raw value `value`.
void Fill(IDirectDrawSurface4* surface, DWORD value, RECT* rect = nullptr) {
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = value;
  ASSERT_EQ(surface->Blt(rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
}

TEST_F(DirectDrawTest, DriversAreEnumeratedPrimaryFirstWithNullGuidAndTheCallbackCanStop) {
  gfx::World world = gfx::DefaultWorld();
  gfx::DriverConfig second = world.drivers.front();
  second.primary = false;
  second.guid = GUID{0x12345678, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
  second.description = "Second Display";
  world.drivers.push_back(second);
  gfx::SetWorld(world);

  struct Seen {
    std::vector<std::string> names;
    std::vector<bool> nullGuid;
    size_t stopAfter;
  } seen{{}, {}, 99};
  auto callback = [](GUID* guid, char* description, char*, void* context) -> BOOL {
    auto* s = static_cast<Seen*>(context);
    s->names.push_back(description);
    s->nullGuid.push_back(guid == nullptr);
    return s->names.size() < s->stopAfter;
  };
  ASSERT_EQ(DirectDrawEnumerateA(callback, &seen), DD_OK);
  EXPECT_EQ(seen.names, (std::vector<std::string>{"Primary Display Driver", "Second Display"}));
  EXPECT_EQ(seen.nullGuid, (std::vector<bool>{true, false}));

  Seen once{{}, {}, 1};
  DirectDrawEnumerateA(callback, &once);
  EXPECT_EQ(once.names.size(), 1u);

  Ref<IDirectDraw> unknown;
  GUID missing{1, 1, 1, {0}};
  EXPECT_EQ(DirectDrawCreate(&missing, unknown.out(), nullptr), DDERR_INVALIDPARAMS);
  Ref<IDirectDraw> byGuid;
  EXPECT_EQ(DirectDrawCreate(&second.guid, byGuid.out(), nullptr), DD_OK);
}

TEST_F(DirectDrawTest, ModesIncludeTheDesktopModeAndReportTheConfiguredSizeField) {
  gfx::World world = gfx::DefaultWorld();
  world.drivers[0].modes.push_back(gfx::DisplayModeConfig{320, 200, 8, 108});
  gfx::SetWorld(world);
  Ref<IDirectDraw4> dd;
  CreateDirectDraw(dd);
  struct Mode {
    DWORD w, h, bits, size;
  };
  std::vector<Mode> modes;
  ASSERT_EQ(dd->EnumDisplayModes(0, nullptr, &modes,
                                 [](DDSURFACEDESC2* d, void* c) -> HRESULT {
                                   static_cast<std::vector<Mode>*>(c)->push_back(
                                       {d->dwWidth, d->dwHeight, d->ddpfPixelFormat.dwRGBBitCount, d->dwSize});
                                   return DDENUMRET_OK;
                                 }),
            DD_OK);
  ASSERT_EQ(modes.size(), 9u);
  bool desktop = false;
  for (const Mode& m : modes) desktop |= m.w == 1024 && m.h == 768 && m.bits == 32 && m.size == 124;
  EXPECT_TRUE(desktop);
  EXPECT_EQ(modes.back().size, 108u);

  DDCAPS hw{}, hel{};
  hw.dwSize = hel.dwSize = sizeof(DDCAPS);
  ASSERT_EQ(dd->GetCaps(&hw, &hel), DD_OK);
  EXPECT_EQ(hw.dwVidMemTotal, 64u << 20);
  gfx::CurrentWorld().faults.getCapsFails = true;
  EXPECT_EQ(dd->GetCaps(&hw, &hel), DDERR_GENERIC);
}

TEST_F(DirectDrawTest, DevicesDescribeHardwareAndSoftwareWithTheirLimits) {
  gfx::World world = gfx::DefaultWorld();
  world.drivers[0].devices[0].textureCaps |= D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY;
  world.drivers[0].devices[0].maxTextureWidth = 1024;
  gfx::SetWorld(world);
  Ref<IDirectDraw4> dd;
  CreateDirectDraw(dd);
  Ref<IDirect3D3> d3d;
  ASSERT_EQ(dd->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(d3d.out())), S_OK);
  struct Device {
    GUID guid;
    D3DDEVICEDESC hw, hel;
  };
  std::vector<Device> devices;
  ASSERT_EQ(d3d->EnumDevices(
                [](GUID* g, char*, char*, D3DDEVICEDESC* hw, D3DDEVICEDESC* hel, void* c) -> HRESULT {
                  static_cast<std::vector<Device>*>(c)->push_back({*g, *hw, *hel});
                  return D3DENUMRET_OK;
                },
                &devices),
            D3D_OK);
  ASSERT_EQ(devices.size(), 2u);
  const D3DDEVICEDESC& hal = devices[0].hw;
  EXPECT_EQ(hal.dwSize, 252u);
  EXPECT_NE(hal.dcmColorModel, 0u);
  EXPECT_EQ(hal.dwMaxTextureWidth, 1024u);
  EXPECT_EQ(hal.dpcTriCaps.dwTextureCaps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY),
            D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY);
  EXPECT_EQ(hal.dpcTriCaps.dwRasterCaps &
                (D3DPRASTERCAPS_ANTIALIASSORTDEPENDENT | D3DPRASTERCAPS_ANTIALIASSORTINDEPENDENT),
            0u);
  EXPECT_EQ(hal.dwDeviceZBufferBitDepth, DDBD_16 | DDBD_24);
  EXPECT_EQ(devices[1].guid, IID_IDirect3DRGBDevice);
  EXPECT_EQ(devices[1].hw.dcmColorModel, 0u);
  EXPECT_EQ(devices[1].hel.dcmColorModel, D3DCOLOR_RGB);
  EXPECT_EQ(devices[1].hel.dwMaxVertexCount, 65535u);

  std::vector<DWORD> zDepths;
  ASSERT_EQ(d3d->EnumZBufferFormats(IID_IDirect3DRGBDevice,
                                    [](DDPIXELFORMAT* f, void* c) -> HRESULT {
                                      EXPECT_EQ(f->dwFlags, DDPF_ZBUFFER);
                                      static_cast<std::vector<DWORD>*>(c)->push_back(f->dwRGBBitCount);
                                      return D3DENUMRET_OK;
                                    },
                                    &zDepths),
            D3D_OK);
  EXPECT_EQ(zDepths, (std::vector<DWORD>{16, 24}));
}

TEST_F(DirectDrawTest, WithoutTheDirectX6InterfaceTheQueryFails) {
  gfx::CurrentWorld().faults.noDirectDraw4 = true;
  Ref<IDirectDraw> first;
  ASSERT_EQ(DirectDrawCreate(nullptr, first.out(), nullptr), DD_OK);
  Ref<IDirectDraw4> dd;
  EXPECT_EQ(first->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(dd.out())), E_NOINTERFACE);
  EXPECT_EQ(dd.get(), nullptr);
}

TEST_F(DirectDrawTest, LockGivesThePixelsOfTheRectangleWithThePitch) {
  Ref<IDirectDraw4> dd;
  CreateDirectDraw(dd);
  const DDPIXELFORMAT rgb565 = gfx::RgbFormat(16);
  Ref<IDirectDrawSurface4> surface;
  ASSERT_EQ(CreatePlainSurface(dd.get(), 5, 3, DDSCAPS_OFFSCREENPLAIN, &rgb565, surface), DD_OK);
  DDSURFACEDESC2 whole = Desc();
  ASSERT_EQ(surface->Lock(nullptr, &whole, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(whole.lPitch, 12);  // 5 x 2 bytes, rows on 4-byte boundaries
  EXPECT_EQ(whole.ddpfPixelFormat.dwRBitMask, 0xF800u);
  ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
  RECT part{2, 1, 4, 3};
  DDSURFACEDESC2 d = Desc();
  ASSERT_EQ(surface->Lock(&part, &d, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(static_cast<std::uint8_t*>(d.lpSurface) - static_cast<std::uint8_t*>(whole.lpSurface), 12 + 4);
  ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
  EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);

  RECT outside{3, 0, 6, 1};
  EXPECT_EQ(surface->Lock(&outside, &d, DDLOCK_WAIT, nullptr), DDERR_INVALIDRECT);
  DDSURFACEDESC2 wrongSize = Desc();
  wrongSize.dwSize = sizeof(DDSURFACEDESC2);
  EXPECT_EQ(surface->Lock(nullptr, &wrongSize, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(DirectDrawTest, NewSurfacesReadZeroAndOnlyAWholeWriteOnlyLockSkipsTheFill) {
  Ref<IDirectDraw4> dd;
  CreateDirectDraw(dd);
  const DDPIXELFORMAT rgb565 = gfx::RgbFormat(16);
  constexpr int kPitch = 12, kRowBytes = 10, kRows = 3;  // 5 x 3 pixels of 2 bytes
  // Each surface takes the memory the previous one gave back after writing 0xAB over all of it.
  auto bytesAfter = [&](RECT* rect, DWORD flags) {
    Ref<IDirectDrawSurface4> surface;
    EXPECT_EQ(CreatePlainSurface(dd.get(), 5, kRows, DDSCAPS_OFFSCREENPLAIN, &rgb565, surface), DD_OK);
    DDSURFACEDESC2 d = Desc();
    EXPECT_EQ(surface->Lock(rect, &d, DDLOCK_WAIT | flags, nullptr), DD_OK);
    for (int y = 0; y < (rect ? 1 : kRows); ++y) std::memset(static_cast<std::uint8_t*>(d.lpSurface) + y * kPitch, 0x5C, 2);
    surface->Unlock(nullptr);
    EXPECT_EQ(surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(d.lpSurface),
                                    static_cast<std::uint8_t*>(d.lpSurface) + kPitch * kRows);
    std::memset(d.lpSurface, 0xAB, kPitch * kRows);
    surface->Unlock(nullptr);
    return bytes;
  };
  bytesAfter(nullptr, 0);
  RECT firstPixel{0, 0, 1, 1};
  for (auto [rect, flags] : {std::pair<RECT*, DWORD>{nullptr, 0}, {&firstPixel, DDLOCK_WRITEONLY}}) {
    const std::vector<std::uint8_t> bytes = bytesAfter(rect, flags);
    for (int i = 0; i < kPitch * kRows; ++i) EXPECT_EQ(bytes[i], i < 2 || (!rect && i % kPitch < 2) ? 0x5C : 0) << i;
  }
  // A write-only lock of the whole surface: what the caller wrote, nothing filled between
  // the pixels, but the bytes between rows are still zero.
  const std::vector<std::uint8_t> bytes = bytesAfter(nullptr, DDLOCK_WRITEONLY);
  for (int i = 0; i < kPitch * kRows; ++i) {
    if (i % kPitch < 2) {
      EXPECT_EQ(bytes[i], 0x5C) << i;
    } else if (i % kPitch >= kRowBytes) {
      EXPECT_EQ(bytes[i], 0) << i;
    }
  }
}

TEST_F(DirectDrawTest, ColorFillWritesTheRawValueAndBlitsStretchByNearestPixel) {
  Ref<IDirectDraw4> dd;
  CreateDirectDraw(dd);
  Ref<IDirectDrawSurface4> source, dest;
  ASSERT_EQ(CreatePlainSurface(dd.get(), 2, 2, DDSCAPS_OFFSCREENPLAIN, nullptr, source), DD_OK);
  ASSERT_EQ(CreatePlainSurface(dd.get(), 4, 4, DDSCAPS_OFFSCREENPLAIN, nullptr, dest), DD_OK);
  Fill(source.get(), 0x949492);
  RECT right{1, 0, 2, 2};
  Fill(source.get(), 0x00FF00, &right);
  Fill(dest.get(), 0);
  ASSERT_EQ(dest->Blt(nullptr, source.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel32(dest.get(), x, y), x < 2 ? 0x949492u : 0x00FF00u) << x << "," << y;

  RECT bad{0, 0, 5, 1};
  EXPECT_EQ(dest->Blt(&bad, source.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
  RECT inverted{2, 0, 1, 1};
  EXPECT_EQ(dest->Blt(nullptr, source.get(), &inverted, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
}

TEST_F(DirectDrawTest, WindowedBlitLandsInTheWindowClippedToItsClientArea) {
  Ref<IDirectDraw4> dd;
  CreateDirectDraw(dd);
  HWND window = gfx::CreateOffscreenWindow(RECT{100, 50, 140, 80});
  ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_NORMAL | DDSCL_FPUSETUP), DD_OK);
  DDSURFACEDESC2 d = Desc();
  d.dwFlags = DDSD_CAPS;
  d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  Ref<IDirectDrawSurface4> primary;
  ASSERT_EQ(dd->CreateSurface(&d, primary.out(), nullptr), DD_OK);
  DDSURFACEDESC2 pd = Desc();
  ASSERT_EQ(primary->GetSurfaceDesc(&pd), DD_OK);
  EXPECT_EQ(pd.dwWidth, 1024u);
  EXPECT_EQ(pd.dwHeight, 768u);

  Ref<IDirectDrawClipper> clipper;
  ASSERT_EQ(dd->CreateClipper(0, clipper.out(), nullptr), DD_OK);
  ASSERT_EQ(clipper->SetHWnd(0, window), DD_OK);
  ASSERT_EQ(primary->SetClipper(clipper.get()), DD_OK);
  Ref<IDirectDrawSurface4> render;
  ASSERT_EQ(CreatePlainSurface(dd.get(), 40, 30, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, nullptr, render), DD_OK);
  Fill(render.get(), 0x112233);
  RECT lower{0, 20, 40, 30};
  Fill(render.get(), 0x445566, &lower);

  // The window's client area shifted 10 left and 10 up: only its lower right part shows.
  RECT screen{90, 40, 130, 70};
  ASSERT_EQ(primary->Blt(&screen, render.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
  const gfx::Image image = gfx::ReadWindowImage(window);
  ASSERT_EQ(image.width, 40);
  EXPECT_EQ(image.At(0, 0) & 0xFFFFFF, 0x112233u);    // source (10, 10)
  EXPECT_EQ(image.At(29, 9) & 0xFFFFFF, 0x112233u);   // source (39, 19)
  EXPECT_EQ(image.At(29, 10) & 0xFFFFFF, 0x445566u);  // source (39, 20), the lower band
  EXPECT_EQ(image.At(30, 0) & 0xFFFFFF, 0u);          // right of the blit
  EXPECT_EQ(image.At(0, 20) & 0xFFFFFF, 0u);          // below the blit

  RECT fill{95, 45, 105, 55};
  Fill(primary.get(), 0xABCDEF, &fill);
  EXPECT_EQ(gfx::ReadWindowImage(window).At(4, 4) & 0xFFFFFF, 0xABCDEFu);
  EXPECT_EQ(gfx::ReadWindowImage(window).At(5, 5) & 0xFFFFFF, 0x112233u);
  gfx::DestroyOffscreenWindow(window);
}

TEST_F(DirectDrawTest, FullScreenFlippingChainShowsTheBackBufferAndRefusedModesFail) {
  gfx::World world = gfx::DefaultWorld();
  world.drivers[0].modes[0].refused = true;  // 640 x 480 x 16
  gfx::SetWorld(world);
  Ref<IDirectDraw4> dd;
  CreateDirectDraw(dd);
  HWND window = gfx::CreateOffscreenWindow(RECT{0, 0, 640, 480});
  EXPECT_EQ(dd->SetDisplayMode(640, 480, 32, 0, 0), DDERR_NOEXCLUSIVEMODE);
  ASSERT_EQ(dd->SetCooperativeLevel(window, 0x813), DD_OK);
  EXPECT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DDERR_INVALIDMODE);
  EXPECT_EQ(dd->SetDisplayMode(1600, 1200, 32, 0, 0), DDERR_INVALIDMODE);
  ASSERT_EQ(dd->SetDisplayMode(640, 480, 32, 0, 0), DD_OK);

  DDSURFACEDESC2 d = Desc();
  d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  d.ddsCaps.dwCaps = 0x2218;
  d.dwBackBufferCount = 1;
  Ref<IDirectDrawSurface4> primary, back;
  ASSERT_EQ(dd->CreateSurface(&d, primary.out(), nullptr), DD_OK);
  DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
  ASSERT_EQ(primary->GetAttachedSurface(&caps, back.out()), DD_OK);
  DDSURFACEDESC2 bd = Desc();
  ASSERT_EQ(back->GetSurfaceDesc(&bd), DD_OK);
  EXPECT_EQ(bd.dwWidth, 640u);
  EXPECT_TRUE(bd.ddsCaps.dwCaps & DDSCAPS_3DDEVICE);

  Fill(primary.get(), 0x000001);
  Fill(back.get(), 0x0000FF);
  ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(Pixel32(primary.get(), 5, 5), 0x0000FFu);
  EXPECT_EQ(Pixel32(back.get(), 5, 5), 0x000001u);
  EXPECT_EQ(back->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
  ASSERT_EQ(dd->RestoreDisplayMode(), DD_OK);
  gfx::DestroyOffscreenWindow(window);
}

// As when another program switches the display mode: what lies in video memory (the primary
// among it) is lost until restored and comes back filled with the marker; surfaces in system
// memory keep their pixels.
TEST_F(DirectDrawTest, LosingSurfacesTakesVideoMemoryOnlyAndRestoreFillsTheMarker) {
  Ref<IDirectDraw4> dd;
  CreateDirectDraw(dd);
  struct Case {
    const char* what;
    DWORD caps;
    bool lost;
  };
  const Case cases[] = {
      {"plain in video memory", DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY, true},
      {"plain in system memory", DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, false},
      {"primary", DDSCAPS_PRIMARYSURFACE, true},
      {"mip-mapped texture in video memory", DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX,
       true},
      {"texture in system memory", DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, false},
  };
  Ref<IDirectDrawSurface4> other;
  ASSERT_EQ(CreatePlainSurface(dd.get(), 8, 8, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, nullptr, other), DD_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<IDirectDrawSurface4> surface, level;
    if (c.caps & DDSCAPS_PRIMARYSURFACE) {
      DDSURFACEDESC2 d = Desc();
      d.dwFlags = DDSD_CAPS;
      d.ddsCaps.dwCaps = c.caps;
      ASSERT_EQ(dd->CreateSurface(&d, surface.out(), nullptr), DD_OK);
    } else {
      ASSERT_EQ(CreatePlainSurface(dd.get(), 8, 8, c.caps, nullptr, surface), DD_OK);
    }
    DDSURFACEDESC2 d = Desc();
    ASSERT_EQ(surface->GetSurfaceDesc(&d), DD_OK);
    EXPECT_EQ((d.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY) != 0, c.lost) << "the memory the surface reports";
    if (c.caps & DDSCAPS_MIPMAP) {
      DDSCAPS2 mip{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, 0};
      ASSERT_EQ(surface->GetAttachedSurface(&mip, level.out()), DD_OK);
    }
    Fill(surface.get(), 0x123456);
    gfx::LoseAllSurfaces();
    if (!c.lost) {
      EXPECT_EQ(surface->IsLost(), DD_OK);
      EXPECT_EQ(Pixel32(surface.get(), 1, 1), 0x123456u);
      continue;
    }
    EXPECT_EQ(surface->IsLost(), DDERR_SURFACELOST);
    if (level.get()) {
      EXPECT_EQ(level->IsLost(), DDERR_SURFACELOST);
    }
    EXPECT_EQ(surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(other->Blt(nullptr, surface.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
    HDC dc = nullptr;
    EXPECT_EQ(surface->GetDC(&dc), DDERR_SURFACELOST);

    gfx::CurrentWorld().faults.restoreWrongMode = true;
    EXPECT_EQ(surface->Restore(), DDERR_WRONGMODE);
    gfx::CurrentWorld().faults.restoreWrongMode = false;
    ASSERT_EQ(surface->Restore(), DD_OK);
    EXPECT_EQ(surface->IsLost(), DD_OK);
    if (level.get()) {
      EXPECT_EQ(level->IsLost(), DD_OK) << "a texture brings back its mip levels";
    }
    EXPECT_EQ(Pixel32(surface.get(), 1, 1), 0xA5A5A5A5u);
  }
  EXPECT_EQ(other->IsLost(), DD_OK);
}

TEST_F(DirectDrawTest, BusyBlitsAndFailedCreationsAreReportedOnce) {
  Ref<IDirectDraw4> dd;
  CreateDirectDraw(dd);
  Ref<IDirectDrawSurface4> surface;
  gfx::CurrentWorld().faults.failedSurfaceCreations = 1;
  EXPECT_EQ(CreatePlainSurface(dd.get(), 4, 4, DDSCAPS_OFFSCREENPLAIN, nullptr, surface), DDERR_OUTOFMEMORY);
  ASSERT_EQ(CreatePlainSurface(dd.get(), 4, 4, DDSCAPS_OFFSCREENPLAIN, nullptr, surface), DD_OK);
  gfx::CurrentWorld().faults.busyBlits = 1;
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  EXPECT_EQ(surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DDERR_WASSTILLDRAWING);
  EXPECT_EQ(surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
}

TEST_F(DirectDrawTest, VideoSurfacesUseUpVideoMemoryAndGiveItBack) {
  gfx::World world = gfx::DefaultWorld();
  world.drivers[0].videoMemory = 3 * 64 * 64 * 4;
  gfx::SetWorld(world);
  Ref<IDirectDraw4> dd;
  CreateDirectDraw(dd);
  const DDPIXELFORMAT xrgb = gfx::RgbFormat(32);
  Ref<IDirectDrawSurface4> a, b, c;
  ASSERT_EQ(CreatePlainSurface(dd.get(), 64, 64, DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY, &xrgb, a), DD_OK);
  ASSERT_EQ(CreatePlainSurface(dd.get(), 64, 64, DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY, &xrgb, b), DD_OK);
  DDSCAPS2 caps{DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM, 0, 0, 0};
  DWORD total = 0, free = 0;
  ASSERT_EQ(dd->GetAvailableVidMem(&caps, &total, &free), DD_OK);
  EXPECT_EQ(total, 3u * 64 * 64 * 4);
  EXPECT_EQ(free, 64u * 64 * 4);
  // A mip-mapped texture needs more than the one level left.
  DDSURFACEDESC2 d = Desc();
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  d.dwWidth = d.dwHeight = 64;
  d.ddpfPixelFormat = xrgb;
  d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
  EXPECT_EQ(dd->CreateSurface(&d, c.out(), nullptr), DDERR_OUTOFVIDEOMEMORY);
  a.reset();
  ASSERT_EQ(dd->CreateSurface(&d, c.out(), nullptr), DD_OK);
  DDSURFACEDESC2 cd = Desc();
  ASSERT_EQ(c->GetSurfaceDesc(&cd), DD_OK);
  EXPECT_EQ(cd.dwMipMapCount, 7u);
  DDSCAPS2 mip{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, 0};
  Ref<IDirectDrawSurface4> level;
  ASSERT_EQ(c->GetAttachedSurface(&mip, level.out()), DD_OK);
  ASSERT_EQ(level->GetSurfaceDesc(&cd), DD_OK);
  EXPECT_EQ(cd.dwWidth, 32u);
}

TEST_F(DirectDrawTest, PalettesKeepTheirEntriesAndOnlyPalettizedSurfacesTakeThem) {
  Ref<IDirectDraw4> dd;
  CreateDirectDraw(dd);
  std::vector<PALETTEENTRY> entries(256);
  for (int i = 0; i < 256; ++i) entries[i] = PALETTEENTRY{BYTE(i), BYTE(255 - i), 7, D3DPAL_READONLY};
  Ref<IDirectDrawPalette> palette;
  ASSERT_EQ(dd->CreatePalette(0x4C, entries.data(), palette.out(), nullptr), DD_OK);
  PALETTEENTRY back[2];
  ASSERT_EQ(palette->GetEntries(0, 254, 2, back), DD_OK);
  EXPECT_EQ(back[1].peRed, 255);
  EXPECT_EQ(palette->GetEntries(0, 255, 2, back), DDERR_INVALIDPARAMS);

  const DDPIXELFORMAT p8 = gfx::RgbFormat(8);
  Ref<IDirectDrawSurface4> indexed, rgb;
  ASSERT_EQ(CreatePlainSurface(dd.get(), 4, 4, DDSCAPS_OFFSCREENPLAIN, &p8, indexed), DD_OK);
  ASSERT_EQ(CreatePlainSurface(dd.get(), 4, 4, DDSCAPS_OFFSCREENPLAIN, nullptr, rgb), DD_OK);
  EXPECT_EQ(indexed->SetPalette(palette.get()), DD_OK);
  EXPECT_EQ(rgb->SetPalette(palette.get()), DDERR_INVALIDPIXELFORMAT);
  Ref<IDirectDrawPalette> attached;
  ASSERT_EQ(indexed->GetPalette(attached.out()), DD_OK);
  EXPECT_EQ(attached.get(), palette.get());
  Fill(indexed.get(), 200);
  EXPECT_EQ(gfx::ReadSurfaceImage(indexed.get()).At(0, 0) & 0xFFFFFF, 0xC83707u);
}

TEST_F(DirectDrawTest, WindowPicturesAreSavedAsPngWith565WidenedByBitReplication) {
  gfx::World world = gfx::DefaultWorld();
  world.drivers[0].desktop.bits = 16;
  gfx::SetWorld(world);
  HWND window = gfx::CreateOffscreenWindow(RECT{0, 0, 3, 2});
  gfx::WindowImage* pixels = gfx::OffscreenWindowImage(window);
  ASSERT_NE(pixels, nullptr);
  ASSERT_EQ(pixels->bytesPerPixel, 2);
  // 5:6:5 values 0b10001 (red), 0b100001 (green), 0b00001 (blue) in pixel 0.
  const std::uint16_t value = (0x11 << 11) | (0x21 << 5) | 0x01;
  std::memcpy(pixels->pixels.data(), &value, 2);
  TempFolder folder("vxq-gfx-");
  const std::string png = folder.Path() + "/window.png";
  const std::string rgb = folder.Path() + "/window.rgb";
  ASSERT_TRUE(gfx::SavePng(gfx::ReadWindowImage(window), png));
  ASSERT_EQ(std::system(("convert '" + png + "' -depth 8 'rgb:" + rgb + "'").c_str()), 0);
  const std::string bytes = ReadBytes(rgb);
  ASSERT_EQ(bytes.size(), 3u * 2 * 3);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]), 0x8C);  // 10001 -> 10001100
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[1]), 0x86);  // 100001 -> 10000110
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[2]), 0x08);  // 00001 -> 00001000
  EXPECT_EQ(bytes[3], 0);
  gfx::DestroyOffscreenWindow(window);
}

TEST_F(DirectDrawTest, WindowQueriesAnswerForOffscreenWindowsOnly) {
  HWND window = gfx::CreateOffscreenWindow(RECT{10, 20, 110, 70});
  EXPECT_TRUE(IsWindow(window));
  EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(0x1234)));
  RECT client{};
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.right, 100);
  EXPECT_EQ(client.bottom, 50);
  POINT origin{0, 0};
  ASSERT_TRUE(ClientToScreen(window, &origin));
  EXPECT_EQ(origin.x, 10);
  EXPECT_EQ(origin.y, 20);
  ASSERT_TRUE(GetClientRect(GetDesktopWindow(), &client));
  EXPECT_EQ(client.right, 1024);
  gfx::SetForegroundOffscreenWindow(window);
  EXPECT_EQ(GetForegroundWindow(), window);
  gfx::SetKeyDown(VK_SHIFT, true);
  EXPECT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
  gfx::SetKeyDown(VK_SHIFT, false);
  EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
  gfx::DestroyOffscreenWindow(window);
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace
