// Rasterizing through the device: states in effect (Z, culling, shading, fill, alpha test,
// fog), every texture format, clears, clip codes and extents, and refused input.
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "common/dx6_reference.h"
#include "gfx/gfx_fixture.h"
#include "gfx/offscreen_windows.h"

namespace {

using namespace gfx_test;

// Draws small shapes of pre-transformed or projected vertices on a device of the test's colour
// depth and compares single pixels with colours worked out by hand or by a software reference.
// SetUp builds a scene before the test body, so a render state set in one test does not reach the
// next. Draw and Rect act on the fixture's own device, while DrawOn, RectOn and ExpectColorOf take
// the device or surface, for tests that bring a second device or a flip chain. A colour check
// reads the surface back after the scene was closed and allows a per-depth tolerance.
class DevicePixelTest : public ::testing::TestWithParam<DWORD> {
 protected:
  void SetUp() override { scene.Build(GetParam(), 64, 64, 16); }
  // Tolerance of one channel: within 3 on 32 bits, one 5:6:5 step on 16 bits.
  int Tolerance() const { return GetParam() == 16 ? 9 : 3; }
  void Draw(D3DPRIMITIVETYPE type, DWORD fvf, void* vertices, DWORD count, DWORD flags = 0) {
    DrawOn(scene.device.get(), type, fvf, vertices, count, flags);
  }
  // Opens and closes its own scene around one draw, so it must not be called while a scene is
  // open: BeginScene would return D3DERR_INBEGIN. The ASSERT macros return from this helper only;
  // the calling test carries on after a failure here.
  static void DrawOn(IDirect3DDevice3* device, D3DPRIMITIVETYPE type, DWORD fvf, void* vertices, DWORD count,
                     DWORD flags = 0) {
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(type, fvf, vertices, count, flags), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
  }
  // A screen rectangle of two clockwise triangles at depth z.
  void Rect(float x0, float y0, float x1, float y1, float z, D3DCOLOR color) {
    RectOn(scene.device.get(), x0, y0, x1, y1, z, color);
  }
  static void RectOn(IDirect3DDevice3* device, float x0, float y0, float x1, float y1, float z, D3DCOLOR color) {
    // Both triangles run clockwise on a screen whose y grows downward: (x0,y0), (x1,y0), (x0,y1),
    // then (x0,y1), (x1,y0), (x1,y1). With the default D3DCULL_CCW a triangle in the other order
    // would vanish and leave half the rectangle unfilled.
    D3DTLVERTEX v[6] = {Tl(x0, y0, z, color), Tl(x1, y0, z, color), Tl(x0, y1, z, color),
                        Tl(x0, y1, z, color), Tl(x1, y0, z, color), Tl(x1, y1, z, color)};
    DrawOn(device, D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 6);
  }
  void ExpectColor(int x, int y, std::uint32_t expected, const char* what) {
    ExpectColorOf(scene.target.get(), x, y, expected, what);
  }
  void ExpectColorOf(IDirectDrawSurface4* surface, int x, int y, std::uint32_t expected, const char* what) {
    // Reads the surface back for one pixel, so the check sees what the drawing left in the surface
    // itself. Expected colours are written as 0xRRGGBB at both depths; the 16-bit rounding is
    // absorbed by Tolerance(), as one step of a 5-bit channel is 255/31, about 8.2, and 9 covers
    // it.
    const std::uint32_t actual = gfx::ReadSurfaceImage(surface).At(x, y);
    EXPECT_LE(ChannelDiff(actual, expected), Tolerance())
        << what << ": got " << std::hex << actual << " expected " << expected << " at " << std::dec << x << "," << y;
  }
  Scene scene;
};

// Depth 0.3 is nearer than 0.6. Red at 0.3 must win whether it is drawn first, when green fails
// the test, or last, when it passes over green.
TEST_P(DevicePixelTest, DepthTestKeepsTheNearerSurfaceInEitherOrderAndZOffKeepsTheLast) {
  scene.Clear(0);
  Rect(0, 0, 64, 64, 0.3f, 0xFFFF0000);
  Rect(0, 0, 64, 64, 0.6f, 0xFF00FF00);
  ExpectColor(32, 32, 0xFF0000, "near first");
  scene.Clear(0);
  Rect(0, 0, 64, 64, 0.6f, 0xFF00FF00);
  Rect(0, 0, 64, 64, 0.3f, 0xFFFF0000);
  ExpectColor(32, 32, 0xFF0000, "near last");
  scene.Clear(0);
  // Without the depth test only the order counts: green at 0.6 is farther away but drawn last, so
  // it covers red. The states are not put back, since the next test gets a new fixture.
  ASSERT_EQ(scene.device->SetRenderState(D3DRENDERSTATE_ZENABLE, 0), D3D_OK);
  Rect(0, 0, 64, 64, 0.3f, 0xFFFF0000);
  Rect(0, 0, 64, 64, 0.6f, 0xFF00FF00);
  ExpectColor(32, 32, 0x00FF00, "Z off");
}

// Checks the two defaults that the other tests lean on before changing the cull mode: Rect needs
// clockwise triangles to be kept, and repeated drawing at one depth needs LESSEQUAL to let equal
// depths pass.
TEST_P(DevicePixelTest, CounterClockwiseTrianglesAreCulledByDefault) {
  DWORD cull = 0;
  ASSERT_EQ(scene.device->GetRenderState(D3DRENDERSTATE_CULLMODE, &cull), D3D_OK);
  EXPECT_EQ(cull, D3DCULL_CCW);
  DWORD zfunc = 0;
  ASSERT_EQ(scene.device->GetRenderState(D3DRENDERSTATE_ZFUNC, &zfunc), D3D_OK);
  EXPECT_EQ(zfunc, D3DCMP_LESSEQUAL);
  D3DTLVERTEX clockwise[3] = {Tl(4, 4, 0.5f, 0xFFFFFFFF), Tl(60, 4, 0.5f, 0xFFFFFFFF), Tl(4, 60, 0.5f, 0xFFFFFFFF)};
  // Swapping the last two corners turns the winding round but keeps the same area, so a difference
  // in the picture can come only from culling.
  D3DTLVERTEX counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
  struct Row {
    DWORD mode;
    D3DTLVERTEX* triangle;
    bool drawn;
  } rows[] = {{D3DCULL_CCW, clockwise, true}, {D3DCULL_CCW, counter, false}, {D3DCULL_CW, clockwise, false},
              {D3DCULL_CW, counter, true},    {D3DCULL_NONE, counter, true}};
  for (const Row& row : rows) {
    scene.Clear(0);
    ASSERT_EQ(scene.device->SetRenderState(D3DRENDERSTATE_CULLMODE, row.mode), D3D_OK);
    Draw(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, row.triangle, 3);
    // Pixel (16,16) lies inside the triangle in either winding: the slanted edge runs along x + y
    // = 64, and 16 + 16 is well short of it.
    ExpectColor(16, 16, row.drawn ? 0xFFFFFF : 0, row.drawn ? "drawn" : "culled");
  }
}

TEST_P(DevicePixelTest, GouraudMixesVertexColoursAndFlatTakesTheFirstVertex) {
  D3DTLVERTEX v[3] = {Tl(2, 2, 0.5f, 0xFFFF0000), Tl(62, 2, 0.5f, 0xFF00FF00), Tl(2, 62, 0.5f, 0xFF0000FF)};
  scene.Clear(0);
  Draw(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3);
  // The reference is taken at the middle of pixel (20,12). The weights are 18.5/60 = 0.308 for
  // green, 10.5/60 = 0.175 for blue and the remaining 0.517 for red, which gives about (132, 79,
  // 45).
  const auto w = dx6ref::Barycentric({20.5, 12.5}, {2, 2}, {62, 2}, {2, 62});
  const auto mixed = dx6ref::Mix(w, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1});
  const std::uint32_t expected = (static_cast<std::uint32_t>(std::lround(mixed.r * 255)) << 16) |
                                 (static_cast<std::uint32_t>(std::lround(mixed.g * 255)) << 8) |
                                 static_cast<std::uint32_t>(std::lround(mixed.b * 255));
  ExpectColor(20, 12, expected, "Gouraud");
  scene.Clear(0);
  ASSERT_EQ(scene.device->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT), D3D_OK);
  Draw(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3);
  ExpectColor(20, 12, 0xFF0000, "flat");
  // This pixel lies near the blue corner, whose weight here is 38.5/60 = 0.64. Gouraud shading
  // would make it mostly blue, so pure red shows that the first vertex colours the whole triangle.
  ExpectColor(8, 40, 0xFF0000, "flat");
}

TEST_P(DevicePixelTest, WireframeDrawsEdgesOnly) {
  scene.Clear(0);
  ASSERT_EQ(scene.device->SetRenderState(D3DRENDERSTATE_FILLMODE, D3DFILL_WIREFRAME), D3D_OK);
  // The half-pixel offsets run the top edge through the middle of pixel row 4, so the line falls
  // on that row and does not waver between two neighbours. Pixel (16,16) is far from all three
  // edges.
  D3DTLVERTEX v[3] = {Tl(4.5f, 4.5f, 0.5f, 0xFFFFFFFF), Tl(60.5f, 4.5f, 0.5f, 0xFFFFFFFF), Tl(4.5f, 60.5f, 0.5f, 0xFFFFFFFF)};
  Draw(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3);
  ExpectColor(30, 4, 0xFFFFFF, "top edge");
  ExpectColor(16, 16, 0, "inside");
}

TEST_P(DevicePixelTest, AlphaTestAgainstReference8PassesAlpha8AndRejectsAlpha7) {
  scene.Clear(0);
  ASSERT_EQ(scene.device->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 1), D3D_OK);
  ASSERT_EQ(scene.device->SetRenderState(D3DRENDERSTATE_ALPHAREF, 8), D3D_OK);
  // A pixel is kept when its alpha is at least the reference, so 7 fails and 8 passes. Alpha only
  // decides here and does not mix: the half with alpha 8 comes out as full white, not as a faint
  // tint.
  ASSERT_EQ(scene.device->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL), D3D_OK);
  Rect(0, 0, 32, 64, 0.5f, 0x07FFFFFF);
  Rect(32, 0, 64, 64, 0.5f, 0x08FFFFFF);
  ExpectColor(16, 32, 0, "alpha 7");
  ExpectColor(48, 32, 0xFFFFFF, "alpha 8");
}

TEST_P(DevicePixelTest, AlphaBlendMixesWithTheTarget) {
  scene.Clear(0xFF0000FF);
  ASSERT_EQ(scene.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1), D3D_OK);
  ASSERT_EQ(scene.device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
  ASSERT_EQ(scene.device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA), D3D_OK);
  // Alpha 0x80 is 128/255 = 0.502. Red becomes 255 * 0.502 = 128 (0x80) and the blue already in
  // the target keeps 255 * 0.498 = 127 (0x7F).
  Rect(0, 0, 64, 64, 0.5f, 0x80FF0000);
  ExpectColor(32, 32, 0x80007F, "half red over blue");
}

TEST_P(DevicePixelTest, VertexFogMixesTheFogColourByCameraDepth) {
  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1;
  D3DMATRIX projection = identity;
  projection._34 = 1;  // w = z: depth is the camera distance
  projection._44 = 0;
  // With w = z the projected depth is 0.01 * z / z = 0.01 for each of the distances used. The
  // quads therefore stay inside the depth range wherever they stand, and only the fog depends on
  // their distance.
  projection._33 = 0.01f;
  ASSERT_EQ(scene.device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection), D3D_OK);
  ASSERT_EQ(scene.device->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1), D3D_OK);
  ASSERT_EQ(scene.device->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0x000080), D3D_OK);
  // Light states take a DWORD, and the fog distances and density are passed as the bit pattern of
  // a float, not as a converted integer: a plain cast would turn the density 0.1 into 0.
  auto bits = [](float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
  };
  // The kept share of the vertex colour is (10 - 6) / 8 = 0.5 in the first row, (10 - 9) / 8 =
  // 0.125 in the second and exp(-0.1 * 5) = 0.607 in the third. Fields that a mode does not use
  // are 0.
  struct Row {
    DWORD mode;
    float start, end, density, depth;
  } rows[] = {{D3DFOG_LINEAR, 2, 10, 0, 6}, {D3DFOG_LINEAR, 2, 10, 0, 9}, {D3DFOG_EXP, 0, 0, 0.1f, 5}};
  for (const Row& row : rows) {
    ASSERT_EQ(scene.device->SetLightState(D3DLIGHTSTATE_FOGMODE, row.mode), D3D_OK);
    ASSERT_EQ(scene.device->SetLightState(D3DLIGHTSTATE_FOGSTART, bits(row.start)), D3D_OK);
    ASSERT_EQ(scene.device->SetLightState(D3DLIGHTSTATE_FOGEND, bits(row.end)), D3D_OK);
    ASSERT_EQ(scene.device->SetLightState(D3DLIGHTSTATE_FOGDENSITY, bits(row.density)), D3D_OK);
    struct V {
      float x, y, z;
      D3DCOLOR c;
    };
    // After the division by w = d the corners land at -2 and 2, beyond the view on all sides, so
    // the centre pixel is covered at whichever depth the row asks for.
    const float d = row.depth, e = row.depth * 2;  // covers the whole view at that depth
    V quad[6] = {{-e, e, d, 0xFFFFFFFF},  {e, e, d, 0xFFFFFFFF}, {-e, -e, d, 0xFFFFFFFF},
                 {-e, -e, d, 0xFFFFFFFF}, {e, e, d, 0xFFFFFFFF}, {e, -e, d, 0xFFFFFFFF}};
    scene.Clear(0);
    Draw(D3DPT_TRIANGLELIST, D3DFVF_XYZ | D3DFVF_DIFFUSE, quad, 6);
    const double kept = dx6ref::FogKept(static_cast<int>(row.mode), row.start, row.end, row.density, row.depth);
    // The fog colour 0x000080 has only blue, 128, so red and green just fade while blue moves
    // toward 128. For the depth 9 row, red and green are 0.125 * 255 = 32 and blue is 31.9 + 0.875
    // * 128 = 144.
    const auto white = static_cast<std::uint32_t>(std::lround(kept * 255));
    const auto blue = static_cast<std::uint32_t>(std::lround(kept * 255 + (1 - kept) * 128));
    ExpectColor(32, 32, (white << 16) | (white << 8) | blue, "fog");
  }
}

TEST_P(DevicePixelTest, EveryTextureFormatModulatesTheWhiteVertexColour) {
  // A mip filter on textures without levels samples their one level.
  ASSERT_EQ(scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_MIPNEAREST), D3D_OK);
  std::vector<DDPIXELFORMAT> formats;
  ASSERT_EQ(scene.device->EnumTextureFormats(
                [](DDPIXELFORMAT* f, void* c) -> HRESULT {
                  // The callback is a lambda without captures, as it must convert to a plain
                  // function pointer; the vector travels through the context argument. Each format
                  // is copied, and D3DENUMRET_OK asks for the next one.
                  static_cast<std::vector<DDPIXELFORMAT>*>(c)->push_back(*f);
                  return D3DENUMRET_OK;
                },
                &formats),
            D3D_OK);
  ASSERT_EQ(formats.size(), 6u);
  // The palette format is added by hand after the count of the enumerated formats was checked, so
  // it runs through the same loop without changing the expected six.
  formats.push_back(gfx::RgbFormat(8));
  // Four texels: red, green, blue, white (palette indices 1..4 for the 8-bit format).
  const std::uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  for (const DDPIXELFORMAT& format : formats) {
    Ref<IDirectDrawSurface4> surface;
    ASSERT_EQ(CreatePlainSurface(scene.dd.get(), 2, 2, DDSCAPS_TEXTURE, &format, surface), DD_OK);
    const bool indexed = (format.dwFlags & DDPF_PALETTEINDEXED8) != 0;
    Ref<IDirectDrawPalette> palette;
    if (indexed) {
      // Entry 0 stays black and the texels use 1 to 4, so a texel that was left at 0 would show as
      // black and match none of the four expected colours.
      std::vector<PALETTEENTRY> entries(256, PALETTEENTRY{0, 0, 0, 0});
      entries[1] = {255, 0, 0, 0};
      entries[2] = {0, 255, 0, 0};
      entries[3] = {0, 0, 255, 0};
      entries[4] = {255, 255, 255, 0};
      ASSERT_EQ(scene.dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries.data(), palette.out(), nullptr), DD_OK);
      ASSERT_EQ(surface->SetPalette(palette.get()), DD_OK);
    }
    DDSURFACEDESC2 d = Desc();
    ASSERT_EQ(surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    for (int i = 0; i < 4; ++i) {
      // Rows are found through lPitch, not through the width: a surface row may be longer than its
      // two texels. Texel i sits in row i / 2 and column i % 2.
      auto* row = static_cast<std::uint8_t*>(d.lpSurface) + (i / 2) * d.lPitch;
      const int bytes = static_cast<int>(format.dwRGBBitCount / 8);
      std::uint32_t raw = static_cast<std::uint32_t>(i + 1);
      if (!indexed) {
        auto channel = [&](std::uint32_t mask, std::uint32_t value8) {
          if (!mask) return 0u;
          // Places an 8-bit value in a channel by its mask. For the mask 0xF800 the shift is 11
          // and the width 5, so 0xFF >> 3 = 31 and 31 << 11 = 0xF800. A zero mask has to return
          // earlier, as __builtin_ctz(0) is undefined, and the width is capped at 8 so that the
          // right shift cannot go negative.
          const int shift = __builtin_ctz(mask), width = __builtin_popcount(mask);
          return ((value8 >> (8 - std::min(width, 8))) << shift) & mask;
        };
        const std::uint32_t c = texels[i];
        raw = channel(format.dwRBitMask, (c >> 16) & 0xFF) | channel(format.dwGBitMask, (c >> 8) & 0xFF) |
              channel(format.dwBBitMask, c & 0xFF) | channel(format.dwRGBAlphaBitMask, 0xFF);
      }
      // Copies just the low bytes of raw, which come first in memory on the little-endian x86.
      // Writing all four bytes of a 16-bit or 8-bit texel would run over its neighbour.
      std::memcpy(row + (i % 2) * bytes, &raw, static_cast<size_t>(bytes));
    }
    ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
    Ref<IDirect3DTexture2> texture;
    ASSERT_EQ(surface->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(texture.out())), S_OK);
    ASSERT_EQ(scene.device->SetTexture(0, texture.get()), D3D_OK);
    // The 2x2 texture is stretched over 64x64 pixels, so each texel covers a 32x32 block. The
    // checks at 16 and 48 fall near the middle of the blocks, away from the borders where
    // filtering could mix two texels.
    D3DTLVERTEX v[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}, {64, 0, 0.5f, 1, 0xFFFFFFFF, 0, 1, 0},
                        {0, 64, 0.5f, 1, 0xFFFFFFFF, 0, 0, 1}, {64, 64, 0.5f, 1, 0xFFFFFFFF, 0, 1, 1}};
    scene.Clear(0);
    Draw(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4);
    const std::uint32_t expectedAt[4][3] = {{16, 16, 0xFF0000}, {48, 16, 0x00FF00}, {16, 48, 0x0000FF}, {48, 48, 0xFFFFFF}};
    for (const auto& e : expectedAt)
      ExpectColor(static_cast<int>(e[0]), static_cast<int>(e[1]), e[2],
                  (std::string("texture of ") + std::to_string(format.dwRGBBitCount) + " bits, flags " +
                   std::to_string(format.dwFlags) + ", alpha " + std::to_string(format.dwRGBAlphaBitMask))
                      .c_str());
    // Takes the texture off the stage before the local references end with this round, so nothing
    // from this format stays bound when the next one is set up.
    ASSERT_EQ(scene.device->SetTexture(0, nullptr), D3D_OK);
    D3DTEXTUREHANDLE handle = 0;
    ASSERT_EQ(texture->GetHandle(nullptr, &handle), D3D_OK);
    EXPECT_GE(handle, 2u);
  }
}

TEST_P(DevicePixelTest, TextureLoadCopiesPixelsAndPaletteIntoTheDeviceTexture) {
  const DDPIXELFORMAT p8 = gfx::RgbFormat(8);
  Ref<IDirectDrawSurface4> system, video;
  ASSERT_EQ(CreatePlainSurface(scene.dd.get(), 4, 4, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, &p8, system), DD_OK);
  ASSERT_EQ(CreatePlainSurface(scene.dd.get(), 4, 4, DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY, &p8, video), DD_OK);
  std::vector<PALETTEENTRY> entries(256, PALETTEENTRY{0, 0, 0, 0});
  // Only index 9 has a colour. If Load copied the indices but not the palette, or the palette but
  // not the indices, the pixel read from the destination would not be (10, 200, 30).
  entries[9] = {10, 200, 30, 0};
  Ref<IDirectDrawPalette> palette;
  ASSERT_EQ(scene.dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries.data(), palette.out(), nullptr), DD_OK);
  ASSERT_EQ(system->SetPalette(palette.get()), DD_OK);
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = 9;
  ASSERT_EQ(system->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  Ref<IDirect3DTexture2> from, to;
  ASSERT_EQ(system->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(from.out())), S_OK);
  ASSERT_EQ(video->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(to.out())), S_OK);
  ASSERT_EQ(to->Load(from.get()), D3D_OK);
  // 10, 200 and 30 are 0x0A, 0xC8 and 0x1E. The test gave the destination no palette of its own,
  // so this colour shows that the palette came along; (3,3) is the last pixel, so the copy reached
  // the end.
  EXPECT_EQ(gfx::ReadSurfaceImage(video.get()).At(3, 3) & 0xFFFFFF, 0x0AC81Eu);
  Ref<IDirectDrawSurface4> mismatched;
  // A source of 8x4 does not fit the 4x4 destination: Load refuses the pair and does not scale it.
  ASSERT_EQ(CreatePlainSurface(scene.dd.get(), 8, 4, DDSCAPS_TEXTURE, &p8, mismatched), DD_OK);
  Ref<IDirect3DTexture2> other;
  ASSERT_EQ(mismatched->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(other.out())), S_OK);
  EXPECT_EQ(to->Load(other.get()), DDERR_INVALIDPARAMS);

  // The DirectDraw object behind the device, as the texture loader finds it.
  Ref<IDirectDrawSurface4> target;
  ASSERT_EQ(scene.device->GetRenderTarget(target.out()), D3D_OK);
  Ref<IDirectDraw4> owner;
  ASSERT_EQ(target->GetDDInterface(reinterpret_cast<void**>(owner.out())), DD_OK);
  EXPECT_EQ(owner.get(), scene.dd.get());
}

TEST_P(DevicePixelTest, ClearsFillRectanglesWithAColourOrTheBackgroundMaterial) {
  D3DRECT left{0, 0, 32, 64};
  ASSERT_EQ(scene.viewport->Clear2(1, &left, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), D3D_OK);
  // The two rectangles share the border x = 32. Right edges are exclusive, so pixel 31 belongs to
  // the first clear and pixel 32 to the second.
  D3DRECT right{32, 0, 64, 64};
  ASSERT_EQ(scene.viewport->Clear2(1, &right, D3DCLEAR_TARGET, 0xFF405060, 1.0f, 0), D3D_OK);
  ExpectColor(31, 10, 0x102030, "left");
  ExpectColor(32, 10, 0x405060, "right");

  Ref<IDirect3DMaterial3> material;
  ASSERT_EQ(scene.d3d->CreateMaterial(material.out(), nullptr), D3D_OK);
  D3DMATERIAL m{};
  m.dwSize = sizeof m;
  // Clear2 takes its colour as an argument, while Clear takes it from the background material. The
  // diffuse 0.5, 0.25 and 1.0 become 128, 64 and 255, which is 0x8040FF.
  m.dcvDiffuse = {0.5f, 0.25f, 1.0f, 1.0f};
  ASSERT_EQ(material->SetMaterial(&m), D3D_OK);
  D3DMATERIALHANDLE handle = 0;
  ASSERT_EQ(material->GetHandle(scene.device.get(), &handle), D3D_OK);
  ASSERT_EQ(scene.viewport->SetBackground(handle), D3D_OK);
  D3DRECT all{0, 0, 64, 64};
  ASSERT_EQ(scene.viewport->Clear(1, &all, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER), D3D_OK);
  ExpectColor(10, 10, 0x8040FF, "background diffuse");

  // A background texture: left half black, right half white, stretched over the viewport.
  Ref<IDirectDrawSurface4> surface;
  ASSERT_EQ(CreatePlainSurface(scene.dd.get(), 2, 1, DDSCAPS_TEXTURE, nullptr, surface), DD_OK);
  DDSURFACEDESC2 d = Desc();
  ASSERT_EQ(surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  const std::uint32_t texels[2] = {0, 0xFFFFFF};
  std::memcpy(d.lpSurface, texels, sizeof texels);
  ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
  Ref<IDirect3DTexture2> texture;
  ASSERT_EQ(surface->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(texture.out())), S_OK);
  ASSERT_EQ(texture->GetHandle(nullptr, &m.hTexture), D3D_OK);
  // The texture handle was written into the local structure only, so the material has to be set
  // again before it applies. The diffuse colour is still in the structure, yet the clear below
  // shows the texture and not 0x8040FF.
  ASSERT_EQ(material->SetMaterial(&m), D3D_OK);
  ASSERT_EQ(scene.viewport->Clear(1, &all, D3DCLEAR_TARGET), D3D_OK);
  // The probes lie close to the outer edges, because a filter may blend black and white around the
  // middle of the stretched two-texel texture.
  ExpectColor(2, 32, 0x000000, "background texture, left");
  ExpectColor(61, 32, 0xFFFFFF, "background texture, right");
  D3DRECT inverted{10, 0, 5, 5};
  EXPECT_EQ(scene.viewport->Clear2(1, &inverted, D3DCLEAR_TARGET, 0, 1, 0), DDERR_INVALIDRECT);
}

// Whatever the CPU writes into the target (colour fill, locked write, blit from another
// surface) is what the next drawing starts from: a Z-only clear and a triangle drawn
// elsewhere leave it alone.
TEST_P(DevicePixelTest, CpuWritesIntoTheTargetAreWhatTheNextDrawingStartsFrom) {
  const bool deep = GetParam() == 32;
  // Colour fills and locked writes take the pixel value in the surface's own layout, not a
  // D3DCOLOR. Full red in 5:6:5 is the top five bits, 0xF800, and full blue the low five, 0x001F.
  const std::uint32_t rawRed = deep ? 0xFF0000u : 0xF800u;
  const std::uint32_t rawBlue = deep ? 0x0000FFu : 0x001Fu;
  const int bytes = deep ? 4 : 2;
  Ref<IDirectDrawSurface4> blue;
  const DDPIXELFORMAT format = gfx::RgbFormat(GetParam());
  ASSERT_EQ(CreatePlainSurface(scene.dd.get(), 64, 64, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, &format, blue),
            DD_OK);
  DDBLTFX blueFill{};
  blueFill.dwSize = sizeof blueFill;
  blueFill.dwFillColor = rawBlue;
  ASSERT_EQ(blue->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &blueFill), DD_OK);

  RECT left{0, 0, 32, 64};
  // One way of writing the left half of the target and the colour it leaves there. The functions
  // capture by reference, so they use the test's surfaces and raw values when the loop calls them;
  // an ASSERT inside one ends that function and not the test.
  struct Write {
    const char* what;
    std::function<void()> write;
    std::uint32_t expected;
  } writes[] = {
      {"colour fill",
       [&] {
         DDBLTFX fx{};
         fx.dwSize = sizeof fx;
         fx.dwFillColor = rawRed;
         ASSERT_EQ(scene.target->Blt(&left, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
       },
       0xFF0000},
      {"locked write",
       [&] {
         DDSURFACEDESC2 d = Desc();
         ASSERT_EQ(scene.target->Lock(&left, &d, DDLOCK_WAIT, nullptr), DD_OK);
         // The pointer from Lock addresses the top left corner of the locked rectangle, so x and y
         // count from there. Only the 32 pixels inside the rectangle are written in each row; the
         // right half must stay white for the check beside the write.
         for (int y = 0; y < 64; ++y)
           for (int x = 0; x < 32; ++x)
             std::memcpy(static_cast<std::uint8_t*>(d.lpSurface) + y * d.lPitch + x * bytes, &rawRed, bytes);
         ASSERT_EQ(scene.target->Unlock(&left), DD_OK);
       },
       0xFF0000},
      {"blit from another surface",
       [&] { ASSERT_EQ(scene.target->Blt(&left, blue.get(), &left, DDBLT_WAIT, nullptr), DD_OK); },
       0x0000FF},
  };
  for (const Write& w : writes) {
    SCOPED_TRACE(w.what);
    scene.Clear(0xFF00FF00);
    Rect(0, 0, 64, 64, 0.5f, 0xFFFFFFFF);  // drawing pending in the target when the CPU writes
    w.write();
    // The clear covers the whole target but names only the Z buffer. A device that restored its
    // own older picture at this point would bring back the white drawn before the CPU write.
    D3DRECT all{0, 0, 64, 64};
    ASSERT_EQ(scene.viewport->Clear2(1, &all, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    ExpectColor(16, 32, w.expected, "after a Z-only clear");
    ExpectColor(48, 32, 0xFFFFFF, "beside the write");
    // Drawing on the right forces the device to work on the target again without touching x = 16.
    // That pixel must still hold the CPU's colour, while (56,32) proves that the drawing did
    // happen.
    Rect(40, 0, 64, 64, 0.5f, 0xFF000000);
    ExpectColor(16, 32, w.expected, "after drawing elsewhere");
    ExpectColor(56, 32, 0x000000, "the new drawing");
  }

}

// A flip swaps the back buffer's memory for what the front buffer showed: drawing that
// does not clear starts from that picture, not from the frame drawn before the flip.
TEST_P(DevicePixelTest, DrawingAfterAFlipStartsFromTheSwappedInPicture) {
  Ref<IDirectDraw4> dd;
  CreateDirectDraw(dd);
  HWND window = gfx::CreateOffscreenWindow(RECT{0, 0, 640, 480});
  // A primary surface with a flip chain needs the exclusive full-screen level, so this comes
  // before the mode change and the surface creation. The test uses its own DirectDraw object and
  // leaves the fixture's scene out of it.
  ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_FPUSETUP), DD_OK);
  ASSERT_EQ(dd->SetDisplayMode(640, 480, GetParam(), 0, 0), DD_OK);
  DDSURFACEDESC2 d = Desc();
  d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
  d.dwBackBufferCount = 1;
  Ref<IDirectDrawSurface4> front, back;
  ASSERT_EQ(dd->CreateSurface(&d, front.out(), nullptr), DD_OK);
  DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
  // The back buffer is created together with the front one and fetched as its attachment. A flip
  // exchanges the memory behind the two and not the objects, so back remains the surface the
  // device draws into.
  ASSERT_EQ(front->GetAttachedSurface(&caps, back.out()), DD_OK);
  Ref<IDirect3D3> d3d;
  ASSERT_EQ(dd->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(d3d.out())), S_OK);
  Ref<IDirect3DDevice3> device;
  ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DRGBDevice, back.get(), device.out(), nullptr), D3D_OK);
  Ref<IDirect3DViewport3> viewport;
  ASSERT_EQ(d3d->CreateViewport(viewport.out(), nullptr), D3D_OK);
  ASSERT_EQ(device->AddViewport(viewport.get()), D3D_OK);
  D3DVIEWPORT2 v{sizeof(D3DVIEWPORT2), 0, 0, 640, 480, -1, 0.75f, 2, 1.5f, 0, 1};
  ASSERT_EQ(viewport->SetViewport2(&v), D3D_OK);
  ASSERT_EQ(device->SetCurrentViewport(viewport.get()), D3D_OK);

  D3DRECT all{0, 0, 640, 480};
  // The steps leave a known colour in both buffers: blue is drawn and flipped to the front, then
  // red is drawn and flipped, which puts red in front and blue behind. A device that kept its last
  // drawn frame would continue from red.
  ASSERT_EQ(viewport->Clear2(1, &all, D3DCLEAR_TARGET, 0xFF0000FF, 1, 0), D3D_OK);
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);  // blue shows
  ASSERT_EQ(viewport->Clear2(1, &all, D3DCLEAR_TARGET, 0xFFFF0000, 1, 0), D3D_OK);
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);  // red shows, blue comes back
  RectOn(device.get(), 0, 0, 64, 64, 0.5f, 0xFFFFFFFF);
  ExpectColorOf(back.get(), 32, 32, 0xFFFFFF, "drawn after the flip");
  // The first check shows that the new square arrived; this one looks far outside it, where blue
  // can come only from the memory that the flip brought back.
  ExpectColorOf(back.get(), 320, 240, 0x0000FF, "the swapped-in picture");
  ExpectColorOf(front.get(), 320, 240, 0xFF0000, "the picture shown");
  ExpectColorOf(front.get(), 32, 32, 0xFF0000, "the picture shown, where the back buffer was drawn");

  // A clear of part of the back buffer keeps the rest of the swapped-in picture.
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  D3DRECT corner{600, 440, 640, 480};
  ASSERT_EQ(viewport->Clear2(1, &corner, D3DCLEAR_TARGET, 0xFF00FF00, 1, 0), D3D_OK);
  ExpectColorOf(back.get(), 620, 460, 0x00FF00, "the cleared corner");
  ExpectColorOf(back.get(), 320, 240, 0xFF0000, "the picture swapped in by the second flip");
  // Lets go of the device before the display mode is put back and its window is destroyed.
  device.reset();
  ASSERT_EQ(dd->RestoreDisplayMode(), DD_OK);
  gfx::DestroyOffscreenWindow(window);
}

// OSMesa gives targets of one format and size one colour buffer: devices drawing in turn
// on such targets each keep their own picture.
TEST_P(DevicePixelTest, DevicesOfOneSizeTakingTurnsEachKeepTheirOwnPicture) {
  Scene other;
  other.Build(GetParam(), 64, 64, 16);
  scene.Clear(0xFFFF0000);
  other.Clear(0xFF00FF00);
  // Two rounds make the change of device happen in both directions, including back to the first
  // after the second has drawn. Redrawing the same squares at depth 0.5 works because the default
  // depth test accepts equal depths.
  for (int turn = 0; turn < 2; ++turn) {
    SCOPED_TRACE(turn);
    Rect(0, 0, 16, 16, 0.5f, 0xFFFFFFFF);
    // The two devices draw in opposite corners on different clear colours, so a picture carried
    // over from the other device would show at (8,8), (32,32) or (56,56).
    RectOn(other.device.get(), 48, 48, 64, 64, 0.5f, 0xFF0000FF);
    ExpectColor(8, 8, 0xFFFFFF, "first device, its drawing");
    ExpectColor(32, 32, 0xFF0000, "first device, its clear");
    ExpectColor(56, 56, 0xFF0000, "first device, where the second drew");
    ExpectColorOf(other.target.get(), 56, 56, 0x0000FF, "second device, its drawing");
    ExpectColorOf(other.target.get(), 32, 32, 0x00FF00, "second device, its clear");
    ExpectColorOf(other.target.get(), 8, 8, 0x00FF00, "second device, where the first drew");
  }
}

// Runs each test of the fixture at 16 and at 32 bits; GetParam() is the depth that the scene and
// the raw pixel values are built for.
INSTANTIATE_TEST_SUITE_P(Depths, DevicePixelTest, ::testing::Values(16u, 32u));

// Fixture for tests that do not depend on the colour depth: one 32-bit target of 64x48 pixels. The
// sides differ, so a mix-up of width and height would show.
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { scene.Build(32, 64, 48, 16); }
  Scene scene;
};

// Box corners around a centre with a half size, in the engine's 32-byte vertex stride.
std::vector<float> Box(float cx, float cy, float cz, float half) {
  std::vector<float> corners;
  // The three low bits of i choose the side on x, y and z: corner 5 (binary 101) is at +half,
  // -half, +half. Five zeros after the position fill the vertex up to eight floats, the 32 bytes
  // that dwInSize announces.
  for (int i = 0; i < 8; ++i) {
    corners.insert(corners.end(), {cx + ((i & 1) ? half : -half), cy + ((i & 2) ? half : -half),
                                   cz + ((i & 4) ? half : -half), 0, 0, 0, 0, 0});
  }
  return corners;
}

TEST_F(DeviceTest, TransformVerticesGivesClipCodesAndTheirIntersection) {
  D3DMATRIX projection{};
  projection._11 = projection._22 = 1;
  // A projection with the near plane at 1 and the far plane at 100: _33 is 1.0101 and _43 is
  // -1.0101, so z = 1 gives 0 and z = 100 gives 100, equal to w.
  projection._33 = 1 / (1 - 1.0f / 100);
  projection._34 = 1;
  projection._43 = -projection._33 * 1;
  ASSERT_EQ(scene.device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection), D3D_OK);
  dx6ref::Viewport reference;
  reference.width = 64;
  reference.height = 48;
  reference.clipX = -1;
  reference.clipY = 0.75;
  reference.clipWidth = 2;
  reference.clipHeight = 1.5;
  // A box counts as offscreen only when all eight corners lie beyond one common plane. The last
  // box has its corners outside the view too, but on different sides, so the codes share no bit
  // and it must not be dropped although the camera is inside it.
  struct Row {
    const char* name;
    float cx, cy, cz, half;
    bool offscreen;
  } rows[] = {{"in view", 0, 0, 10, 1, false},
              {"behind the camera", 0, 0, -10, 1, true},
              {"left of the view", -30, 0, 10, 1, true},
              {"straddling the near plane", 0, 0, 1, 2, false},
              {"enclosing the camera", 0, 0, 0, 50, false}};
  for (const Row& row : rows) {
    std::vector<float> in = Box(row.cx, row.cy, row.cz, row.half);
    std::vector<float> out(8 * 8);
    D3DHVERTEX h[8];
    D3DTRANSFORMDATA data{};
    data.dwSize = sizeof data;
    data.lpIn = in.data();
    data.dwInSize = 32;
    data.lpOut = out.data();
    data.dwOutSize = 32;
    data.lpHOut = h;
    DWORD offscreen = 0;
    // D3DTRANSFORM_CLIPPED asks for clip codes along with the transformed vertices. The codes go
    // into h, one per vertex, and offscreen receives the bits common to them all.
    ASSERT_EQ(scene.viewport->TransformVertices(8, &data, D3DTRANSFORM_CLIPPED, &offscreen), D3D_OK);
    EXPECT_EQ(offscreen != 0, row.offscreen) << row.name;
    DWORD unionCodes = 0;
    for (int i = 0; i < 8; ++i) {
      const dx6ref::Vec p{in[i * 8], in[i * 8 + 1], in[i * 8 + 2]};
      // The same projection worked out in double precision: x and y pass through, z is scaled and
      // shifted, and w is the camera depth. The reference then derives the expected code from this
      // point.
      const auto clip = std::array<double, 4>{p.x, p.y, p.z * projection._33 + projection._43, p.z};
      EXPECT_EQ(h[i].dwFlags, dx6ref::ClipCode(clip, reference)) << row.name << " corner " << i;
      unionCodes |= h[i].dwFlags;
    }
    EXPECT_EQ(data.dwClipUnion, unionCodes) << row.name;
    EXPECT_EQ(data.dwClipIntersection, offscreen) << row.name;
  }
}

// A draw large enough to be worked on in parts: every part's vertices are drawn and its
// extents count.
TEST_F(DeviceTest, LargeDrawsDrawAndMeasureEveryVertex) {
  scene.Clear(0xFF000000);
  std::vector<D3DTLVERTEX> v;
  for (int i = 0; i < 6000; ++i) {
    v.push_back(Tl(20, 20, 0.5f, 0xFFFFFFFF));
    v.push_back(Tl(22, 20, 0.5f, 0xFFFFFFFF));
    v.push_back(Tl(20, 22, 0.5f, 0xFFFFFFFF));
  }
  // This makes the corners (20,20), (5,20), (20,22), which run counter-clockwise, so the triangle
  // is culled and yet its x = 5 is expected as the minimum: extents count vertices, not drawn
  // pixels.
  v[7000].sx = 5;     // in the second of four parts
  v[12001].sy = 45;   // in the third
  v[17997] = Tl(40, 4, 0.5f, 0xFFFF0000);  // the last triangle, in the last part
  v[17998] = Tl(62, 4, 0.5f, 0xFFFF0000);
  v[17999] = Tl(40, 30, 0.5f, 0xFFFF0000);
  // The minimums start at 65535 and the maximums at 0, an inverted range, so the first vertex
  // measured replaces them all. Starting from zeros would hold the minimums at 0.
  D3DCLIPSTATUS reset{D3DCLIPSTATUS_STATUS | D3DCLIPSTATUS_EXTENTS2, 0, 65535.0f, 0, 65535.0f, 0, 0, 0};
  ASSERT_EQ(scene.device->SetClipStatus(&reset), D3D_OK);
  ASSERT_EQ(scene.device->BeginScene(), D3D_OK);
  ASSERT_EQ(scene.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v.data(), static_cast<DWORD>(v.size()), 0),
            D3D_OK);
  ASSERT_EQ(scene.device->EndScene(), D3D_OK);
  D3DCLIPSTATUS status{};
  ASSERT_EQ(scene.device->GetClipStatus(&status), D3D_OK);
  // The four limits come from different parts of the draw: 5 from vertex 7000, 45 from vertex
  // 12001, and 62 and 4 from the last triangle. A part left out of the merge would change one of
  // them.
  EXPECT_EQ(status.minx, 5.0f);
  EXPECT_EQ(status.maxx, 62.0f);
  EXPECT_EQ(status.miny, 4.0f);
  EXPECT_EQ(status.maxy, 45.0f);
  const gfx::Image picture = scene.Read();
  EXPECT_EQ(picture.At(44, 8) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(picture.At(20, 20) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(picture.At(30, 30) & 0xFFFFFF, 0u);
}

TEST_F(DeviceTest, DrawsGrowTheClipExtentsUnlessAskedNotTo) {
  D3DCLIPSTATUS reset{D3DCLIPSTATUS_STATUS | D3DCLIPSTATUS_EXTENTS2, 0, 65535.0f, 0, 65535.0f, 0, 0, 0};
  ASSERT_EQ(scene.device->SetClipStatus(&reset), D3D_OK);
  ASSERT_EQ(scene.device->BeginScene(), D3D_OK);
  D3DTLVERTEX v[3] = {Tl(10, 12, 0.5f, 0xFFFFFFFF), Tl(30, 12, 0.5f, 0xFFFFFFFF), Tl(10, 40, 0.5f, 0xFFFFFFFF)};
  // The scene stays open across several draws here, so the test calls the device directly. With
  // this flag the vertices are drawn but the minimum must still be the 65535 of the reset.
  ASSERT_EQ(scene.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, D3DDP_DONOTUPDATEEXTENTS), D3D_OK);
  D3DCLIPSTATUS status{};
  ASSERT_EQ(scene.device->GetClipStatus(&status), D3D_OK);
  EXPECT_EQ(status.minx, 65535.0f);
  ASSERT_EQ(scene.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, 0), D3D_OK);
  ASSERT_EQ(scene.device->GetClipStatus(&status), D3D_OK);
  EXPECT_EQ(status.minx, 10.0f);
  EXPECT_EQ(status.maxx, 30.0f);
  EXPECT_EQ(status.miny, 12.0f);
  EXPECT_EQ(status.maxy, 40.0f);

  // The closing point of a frame: one vertex of zeros, rhw 0, draws nothing.
  std::uint8_t zeros[32] = {};
  ASSERT_EQ(scene.device->SetTexture(0, nullptr), D3D_OK);
  // The flag matters here as well: a vertex at (0,0) would otherwise pull the measured minimums
  // down to 0.
  ASSERT_EQ(scene.device->DrawPrimitive(D3DPT_POINTLIST, D3DFVF_TLVERTEX, zeros, 1, D3DDP_DONOTUPDATEEXTENTS), D3D_OK);
  ASSERT_EQ(scene.device->EndScene(), D3D_OK);
  EXPECT_EQ(scene.Read().At(0, 0) & 0xFFFFFF, 0u);
}

TEST_F(DeviceTest, RefusedInputAndLostTargets) {
  ASSERT_EQ(scene.device->BeginScene(), D3D_OK);
  // The refused second call leaves the first scene open: the draws below are turned down for their
  // arguments and not with D3DERR_NOTINBEGIN.
  EXPECT_EQ(scene.device->BeginScene(), D3DERR_INBEGIN);
  D3DTLVERTEX v[3] = {Tl(0, 0, 0.5f, 0), Tl(8, 0, 0.5f, 0), Tl(0, 8, 0.5f, 0)};
  // Index 3 is one past the last of the three vertices, so the device has to check the indices
  // against the vertex count before it reads through them.
  WORD bad[3] = {0, 1, 3};
  EXPECT_EQ(scene.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, bad, 3, 0),
            DDERR_INVALIDPARAMS);
  EXPECT_EQ(scene.device->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(9), D3DFVF_TLVERTEX, v, 3, 0), DDERR_INVALIDPARAMS);
  EXPECT_EQ(scene.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0x8, v, 3, 0), D3DERR_INVALIDVERTEXFORMAT);
  ASSERT_EQ(scene.device->EndScene(), D3D_OK);
  EXPECT_EQ(scene.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, 0), D3DERR_NOTINBEGIN);

  // States the device does not apply are kept and read back.
  ASSERT_EQ(scene.device->SetRenderState(D3DRENDERSTATE_DITHERENABLE, 1), D3D_OK);
  DWORD value = 0;
  ASSERT_EQ(scene.device->GetRenderState(D3DRENDERSTATE_DITHERENABLE, &value), D3D_OK);
  EXPECT_EQ(value, 1u);
  // The legacy modulate blend sets the colour operation and keeps the alpha operation.
  ASSERT_EQ(scene.device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE), D3D_OK);
  // Both operations are first set to something other than modulate, so the checks can tell a
  // colour operation that was changed from one that already had the value.
  ASSERT_EQ(scene.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
  ASSERT_EQ(scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE), D3D_OK);
  ASSERT_EQ(scene.device->GetTextureStageState(0, D3DTSS_COLOROP, &value), D3D_OK);
  EXPECT_EQ(value, D3DTOP_MODULATE);
  ASSERT_EQ(scene.device->GetTextureStageState(0, D3DTSS_ALPHAOP, &value), D3D_OK);
  EXPECT_EQ(value, D3DTOP_DISABLE);

  // Losing the surfaces takes the HAL device's target in video memory, not the software
  // device's in system memory.
  Scene hal;
  hal.Build(32, 64, 48, 16, IID_IDirect3DHALDevice);
  // The loss reaches beyond one scene, so it comes at the end, after the state checks. The
  // software device must still begin a scene, while the HAL device reports the loss at BeginScene.
  gfx::LoseAllSurfaces();
  EXPECT_EQ(scene.device->BeginScene(), D3D_OK);
  EXPECT_EQ(scene.device->EndScene(), D3D_OK);
  EXPECT_EQ(hal.device->BeginScene(), DDERR_SURFACELOST);
  // The target and its Z buffer are restored one by one before the device is tried again;
  // BeginScene then succeeds on the same device, without creating it anew.
  ASSERT_EQ(hal.target->Restore(), DD_OK);
  ASSERT_EQ(hal.z->Restore(), DD_OK);
  EXPECT_EQ(hal.device->BeginScene(), D3D_OK);
  EXPECT_EQ(hal.device->EndScene(), D3D_OK);
}

}  // namespace
