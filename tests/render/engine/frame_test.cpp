// What the host calls while drawing a frame: viewport clearing and its colour, the
// visibility test of boxes, the pixel read for picking, and the terrain callbacks with
// and without a device.
#include "render/engine/engine_fixture.h"

#include <cstring>

namespace {

using FrameTest = EngineFixture;

// Takes the picture of the whole window and picks one pixel from it, so a call checks what Blit
// brought to the screen and not what the render surface holds.
std::uint32_t WindowPixel(HWND window, int x, int y) { return gfx::ReadWindowImage(window).At(x, y); }

TEST_F(FrameTest, ViewportClearsToFogBeforeBackgroundAndNothingWithoutTargets) {
  CreateWindowed(40, 30);
  AddViewport();
  ASSERT_EQ(render.ClearRender(), 0);
  EXPECT_EQ(render.ClearCurrentViewport(0, 0), 0);
  ASSERT_EQ(render.Blit(), 0);
  // 0x949492 is what ClearRender leaves, so finding it here shows that the call with two zeros
  // returned 0 and drew nothing.
  EXPECT_EQ(WindowPixel(view, 20, 15), 0xFF949492) << "nothing cleared";
  struct Case {
    std::uint32_t fog, solid;
    std::uint32_t expected;  // 0xAARRGGBB in the view
  };
  // Two different colours, so that the case with both switches on tells which one wins: 0x0000FF
  // holds red in its low byte and is seen in the view as 0xFFFF0000.
  g_environmentSettings.fogColor = 0x0000FF;         // red, as 0x00BBGGRR
  g_environmentSettings.backgroundColor = 0xFF0000;  // blue
  // Without fog or a solid background the viewport's background material clears: none, black.
  for (const Case& c : {Case{0, 0, 0xFF000000}, Case{1, 1, 0xFFFF0000}, Case{0, 1, 0xFF0000FF}}) {
    g_environmentSettings.fogEnable = c.fog;
    g_environmentSettings.solidBackground = c.solid;
    // Brings back the grey ground first. Without it a viewport clear that did nothing could pass
    // on the colour of the case before.
    ASSERT_EQ(render.ClearRender(), 0);
    ASSERT_EQ(render.ClearCurrentViewport(1, 1), 0) << LastText();
    ASSERT_EQ(render.Blit(), 0);
    EXPECT_EQ(WindowPixel(view, 20, 15), c.expected) << c.fog << c.solid;
  }
  CRect rect{};
  ASSERT_EQ(render.GetCurrentViewport(&rect), 0);
  EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right, rect.bottom}), (std::vector<int>{0, 0, 40, 30}));
}

// The test is coarse on purpose of speed or not, but its rule is exact: all corners must lie
// outside the same plane. The enclosing box has no corner in the view, yet its corners are outside
// different planes, so it counts as in view.
TEST_F(FrameTest, BoxIsInViewUnlessOnePlaneHasAllItsCornersOutside) {
  CreateWindowed(64, 48);
  AddViewport();
  struct Case {
    const char* what;
    CBox box;
    int inView;
  };
  // Boxes are minimum x, y, z, then maximum x, y, z. The one left of the view spans x from -100 to
  // -50 at depths 10 to 12, so even its nearest corner is outside the left plane.
  const Case cases[] = {
      {"inside", {-1, -1, 10, 1, 1, 12}, 1},
      {"behind the camera", {-1, -1, -20, 1, 1, -5}, 0},
      {"beyond the far plane", {-1, -1, 200, 1, 1, 300}, 0},
      {"left of the view", {-100, -1, 10, -50, 1, 12}, 0},
      {"straddling the left edge", {-50, -1, 10, 0, 1, 12}, 1},
      {"enclosing the view", {-1000, -1000, 2, 1000, 1000, 50}, 1},
      {"flat in z, inside", {-1, -1, 10, 1, 1, 10}, 1},
      {"flat in z, above", {-1, 40, 10, 1, 60, 10}, 0},
      {"flat in y and x", {3, 0, 5, 3, 0, 20}, 1},
  };
  for (const Case& c : cases) {
    CBox box = c.box;
    // 7 is neither of the two answers, so a call that returns 0 without writing its result fails
    // the comparison.
    int inView = 7;
    ASSERT_EQ(render.IsBoxInView(&box, &inView), 0) << c.what << ": " << LastText();
    EXPECT_EQ(inView, c.inView) << c.what;
    // The terrain callback takes its own box type and answers by return value, where IsBoxInView
    // writes through a pointer. Both must agree on the same six numbers.
    TERRAIN_StripBox strip{c.box.minX, c.box.minY, c.box.minZ, c.box.maxX, c.box.maxY, c.box.maxZ};
    EXPECT_EQ(render.GetBoxInViewCallback()(&strip), c.inView) << c.what;
  }
}

TEST_F(FrameTest, ZValueReadsTheClampedPixelAndWritesThePointBack) {
  for (DWORD bits : {16u, 32u}) {
    // The desktop depth has to be in place before CreateWindowed, because the surface marked below
    // is addressed with that many bits per pixel.
    gfx::World world = gfx::DefaultWorld();
    world.drivers[0].desktop.bits = bits;
    gfx::SetWorld(world);
    CreateWindowed(800, 600);
    ASSERT_EQ(render.ClearRender(), 0);
    // Marks at the corner and at the right edge of row 10.
    DDSURFACEDESC2 desc{};
    desc.dwSize = DDSURFACEDESC2_SIZE;
    ASSERT_EQ(render.RenderSurface()->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    const int bytes = static_cast<int>(bits / 8);
    auto* pixels = static_cast<std::uint8_t*>(desc.lpSurface);
    // A 16-bit pixel keeps the low half of the mark: 0x123456 becomes 0x3456. At 32 bits the top
    // byte stays 0.
    const std::uint32_t corner = 0x00123456 & (bits == 16 ? 0xFFFF : 0xFFFFFF);
    const std::uint32_t edge = 0x00ABCDEF & (bits == 16 ? 0xFFFF : 0xFFFFFF);
    // Rows are lPitch bytes apart, which may be more than width times pixel size. At 32 bits the
    // last pixel starts 799 * 4 = 3196 bytes into row 599.
    std::memcpy(pixels + 599 * desc.lPitch + 799 * bytes, &corner, bytes);
    std::memcpy(pixels + 10 * desc.lPitch + 799 * bytes, &edge, bytes);
    ASSERT_EQ(render.RenderSurface()->Unlock(nullptr), DD_OK);

    struct Case {
      CPoint point, clamped;
      std::uint32_t value;
    };
    // The 16-bit value is the low half of 0x949492, not that colour converted to a 16-bit format.
    const std::uint32_t clear = bits == 16 ? 0x9492 : 0x949492;
    // Too large a coordinate ends on the last column or row. A negative x also ends at the right
    // edge, 799, and not at 0, which is why the second mark sits there.
    for (const Case& c : {Case{{5000, 5000}, {799, 599}, corner}, Case{{-1, 10}, {799, 10}, edge},
                          Case{{3, 4}, {3, 4}, clear}}) {
      // A copy, since GetZValue overwrites the point with the clamped one and the failure message
      // still needs the point asked for.
      CPoint point = c.point;
      std::uint32_t value = 1;
      ASSERT_EQ(render.GetZValue(&point, &value), 0) << LastText();
      EXPECT_EQ(value, c.value) << bits << " bits at " << c.point.x << "," << c.point.y;
      EXPECT_EQ(point.x, c.clamped.x);
      EXPECT_EQ(point.y, c.clamped.y);
    }
    EXPECT_EQ(render.GetZValue(nullptr, nullptr), 0) << "no value asked for";
    // The next depth needs an engine built anew on the new world.
    render.Destroy();
  }
}

TEST_F(FrameTest, StripCallbackDrawsInASceneAndOnlyTracesAFailure) {
  TERRAIN_Vertex vertices[3] = {{-1, -1, 10, 0, 0, -1, 0, 0}, {1, -1, 10, 0, 0, -1, 1, 0}, {0, 1, 10, 0, 0, -1, 0, 1}};
  TERRAIN_Strip strip{vertices, 3};
  TERRAIN_StripBox box{-1, -1, 10, 1, 1, 12};
  // Both callbacks are fetched once, before Create, and the same pointers are then called with no
  // device, with one, and after Destroy.
  TERRAIN_StripCallback draw = render.GetDrawStripCallback();
  TERRAIN_BoxCallback inView = render.GetBoxInViewCallback();
  EXPECT_EQ(draw(&strip), 0) << "before Create";
  EXPECT_EQ(inView(&box), 0) << "before Create";

  CreateWindowed(64, 48);
  AddViewport();
  ASSERT_EQ(render.BeginRender(), 0) << LastText();
  EXPECT_EQ(draw(&strip), 1);
  ASSERT_EQ(render.EndRender(), 0) << LastText();

  // A stale code, so that the 0 expected after the failed draw proves the callback reset the error
  // record and left its message in the trace alone.
  g_renderLastError.code = 9;
  EXPECT_EQ(draw(&strip), 0) << "outside a scene";
  EXPECT_EQ(g_renderLastError.code, 0);
  EXPECT_EQ(LastText(), "");
  EXPECT_TRUE(Traced("DrawStrip Callback failed\nCAUSE: D3D reports NOTINBEGIN\n")) << Trace();

  // The contrast to the callback: the same D3D error from a plain method is returned to the caller
  // and its text is kept.
  EXPECT_EQ(render.EndRender(), D3DERR_NOTINBEGIN);
  EXPECT_EQ(LastText(), "EndRender failed\nCAUSE: D3D reports NOTINBEGIN\n");

  render.Destroy();
  EXPECT_EQ(draw(&strip), 0) << "after Destroy";
  EXPECT_EQ(inView(&box), 0) << "after Destroy";
}

TEST_F(FrameTest, AmbientColourAndRawStatesReachTheDevice) {
  CreateWindowed(32, 32);
  g_environmentSettings.ambientEnable = 0;
  // One colour in two byte orders: the record keeps it as 0x00BBGGRR, 0x332211, and the device
  // gets 0x00RRGGBB, 0x112233. The call also switches the ambient setting on, which was 0 just
  // before.
  ASSERT_EQ(render.SetAmbientColor(color{0x11, 0x22, 0x33}), 0);
  EXPECT_EQ(g_environmentSettings.ambientEnable, 1u);
  EXPECT_EQ(g_environmentSettings.ambientColor, 0x332211u);
  DWORD value = 0;
  render.Device()->GetLightState(D3DLIGHTSTATE_AMBIENT, &value);
  EXPECT_EQ(value, 0x112233u);
  ASSERT_EQ(render.SetRenderState(TRenderState{D3DRENDERSTATE_CULLMODE}, D3DCULL_NONE), 0);
  render.Device()->GetRenderState(D3DRENDERSTATE_CULLMODE, &value);
  EXPECT_EQ(value, D3DCULL_NONE);
}

}  // namespace
