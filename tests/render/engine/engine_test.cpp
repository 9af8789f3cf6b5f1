// The engine's life on offscreen windows: creation and its refusals, frames reaching the
// view window, surfaces that follow the window, lost surfaces, full-screen fallbacks and
// switches, and the device context for overlay text.
#include "render/engine/engine_fixture.h"

#include "gfx/gdi.h"

namespace {

// Drives one render object through creation, frames, window changes, surface loss and mode
// switches, and judges it by return codes, last error text, trace lines and the pixels that reach
// the view window. A frame is ClearRender, then optional drawing, then Blit; kClear32 is the
// opaque colour the view shows after a frame that was only cleared. Failures are produced through
// the fault settings and display modes of the current graphics world. The fixture puts the default
// world back around each test, so a test may change it freely.
constexpr std::uint32_t kClear32 = 0xFF949492;

using EngineTest = EngineFixture;

// The pixels at (0,0) and (63,47) are opposite corners of the 64 x 48 view, so a blit that is
// shifted or too small fails. The width is asserted first because reading those positions relies
// on it.
TEST_F(EngineTest, WindowedFrameShowsTheClearColourInTheView) {
  CreateWindowed(64, 48);
  EXPECT_EQ(render.IsValid(), 1);
  EXPECT_EQ(render.IsFullscreen(), 0);
  EXPECT_EQ(render.IsPalettized(), 0);
  ASSERT_EQ(render.Restore(), 0);
  ASSERT_EQ(render.ClearRender(), 0);
  ASSERT_EQ(render.Blit(), 0);
  EXPECT_EQ(LastText(), "");
  const gfx::Image image = gfx::ReadWindowImage(view);
  ASSERT_EQ(image.width, 64);
  for (auto [x, y] : {std::pair{0, 0}, {63, 47}, {31, 20}}) EXPECT_EQ(image.At(x, y), kClear32) << x << "," << y;
  // While windowed, GetModeInfo answers with the desktop's mode, and GetFullModeInfo with the mode
  // a switch to full screen would use, here 800 x 600 x 16.
  std::uint32_t w = 0, h = 0, bits = 0;
  ASSERT_EQ(render.GetModeInfo(w, h, bits), 0);
  EXPECT_EQ((std::vector<std::uint32_t>{w, h, bits}), (std::vector<std::uint32_t>{1024, 768, 32})) << "the desktop";
  ASSERT_EQ(render.GetFullModeInfo(w, h, bits), 0);
  EXPECT_EQ((std::vector<std::uint32_t>{w, h, bits}), (std::vector<std::uint32_t>{800, 600, 16}));
}

// The address of a local int serves as a handle that is not null and yet no window. The three
// cases run on the same render object, so a refusal must also leave it ready for the next Create.
TEST_F(EngineTest, CreateRefusesHandlesThatAreNoWindowsAndMakesNothing) {
  HWND good = Window(32, 32);
  int notAWindow = 0;
  struct Case {
    HWND main, view;
    const char* text;
  };
  for (const Case& c : {Case{&notAWindow, good, "Invalid MainWindow handle"},
                        Case{good, &notAWindow, "Invalid ViewWindow handle"},
                        Case{good, nullptr, "Invalid ViewWindow handle"}}) {
    EXPECT_EQ(render.Create(c.main, c.view, 0, 0, 0, 0), kRenderOwnError) << c.text;
    EXPECT_EQ(LastText(), c.text);
    EXPECT_EQ(render.DirectDraw(), nullptr);
    EXPECT_EQ(render.IsValid(), 0);
  }
}

// A missing DirectDraw 4 interface has its own return value, distinct from kRenderOwnError, so a
// caller can tell it from other refusals.
TEST_F(EngineTest, WithoutDirectX6CreateAnswersOldVersion) {
  gfx::CurrentWorld().faults.noDirectDraw4 = true;
  EXPECT_EQ(render.Create(Window(32, 32), Window(32, 32), 0, 0, 0, 0), kRenderOldDirectX);
  EXPECT_EQ(render.IsValid(), 0);
}

// Growing to 1100 rebuilds the buffers at that width. Shrinking to 600 keeps the 1100 wide surface
// and changes only the viewport, while 500 rebuilds them again. The steps depend on their order,
// because each starts from the surface width the previous one left.
TEST_F(EngineTest, RenderSurfaceFollowsGrowthAndLargeShrinkingOnly) {
  CreateWindowed(1024, 768);
  ASSERT_EQ(Width(render.RenderRect()), 1024);
  struct Step {
    int width;
    LONG renderWidth;
    const char* line;
  };
  for (const Step& s : {Step{1100, 1100, "Buffers resing...\n"}, Step{600, 1100, "Viewport resing...\n"},
                        Step{500, 500, "Buffers resing...\n"}}) {
    // Without a reset in each step, the "Buffers resing..." line of the first would also satisfy
    // the third.
    ResetTraceForTesting();
    g_traceLevel = 1;
    Resize(s.width, 768);
    ASSERT_EQ(render.OnResize(), 0) << s.width;
    EXPECT_EQ(Width(render.RenderRect()), s.renderWidth) << s.width;
    EXPECT_TRUE(Traced(s.line)) << s.width;
    EXPECT_EQ(render.ClearRender(), 0);
    EXPECT_EQ(render.Blit(), 0) << s.width << ": " << LastText();
  }
  // The last pixel of the final 500 x 768 view must be covered as well.
  EXPECT_EQ(gfx::ReadWindowImage(view).At(499, 767), kClear32);
}

// The window moves without changing size, so the destination goes from 80 x 60 at the origin to
// 200..280 by 100..160 in screen coordinates. The image is read in window coordinates, which makes
// (79,59) its last pixel.
TEST_F(EngineTest, OnMoveShiftsTheBlitDestinationKeepingItsSize) {
  CreateWindowed(80, 60);
  gfx::PlaceOffscreenWindow(view, RECT{200, 100, 280, 160});
  ASSERT_EQ(render.OnMove(), 0);
  const RECT r = render.ScreenRect();
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{200, 100, 280, 160}));
  ASSERT_EQ(render.ClearRender(), 0);
  ASSERT_EQ(render.Blit(), 0) << LastText();
  EXPECT_EQ(gfx::ReadWindowImage(view).At(79, 59), kClear32);
}

// A single busy answer is swallowed: Blit returns 0 and leaves no last error, and only the trace
// tells that something happened.
TEST_F(EngineTest, BusyBlitCountsAsShown) {
  CreateWindowed(32, 32);
  gfx::CurrentWorld().faults.busyBlits = 1;
  EXPECT_EQ(render.Blit(), 0);
  EXPECT_EQ(g_renderLastError.code, 0);
  EXPECT_EQ(LastText(), "");
  EXPECT_TRUE(Traced("Blit fault, just wait..."));
}

// Covers three losses in turn: one repaired by Restore before a frame, one met by Blit itself, and
// one that cannot be repaired.
TEST_F(EngineTest, LostSurfacesComeBackBeforeAFrameAndAtTheBlit) {
  CreateWindowed(32, 32);
  ASSERT_NE(render.ZBuffer(), nullptr);
  gfx::LoseAllSurfaces();
  ASSERT_EQ(render.Restore(), 0) << LastText();
  const std::string trace = Trace();
  const auto primary = trace.find("Primary Restored...\n");
  const auto rendered = trace.find("Render Restored...\n");
  const auto z = trace.find("Z-buffer Restored...\n");
  // Only the last position needs its own check. A missing earlier line gives npos, the largest
  // value, and then fails one of the comparisons below.
  ASSERT_NE(z, std::string::npos);
  EXPECT_LT(primary, rendered);
  EXPECT_LT(rendered, z);

  // No Restore is called this time, so Blit has to recover by itself. The pixels are checked only
  // after a new clear and blit, because restoring a DirectDraw surface does not bring back its
  // contents.
  gfx::LoseAllSurfaces();
  EXPECT_EQ(render.Blit(), 0) << LastText();
  EXPECT_TRUE(Traced("Blit fault, trying to restore..."));
  ASSERT_EQ(render.ClearRender(), 0);
  ASSERT_EQ(render.Blit(), 0);
  EXPECT_EQ(gfx::ReadWindowImage(view).At(5, 5), kClear32);

  // With restoring refused for a wrong mode, the code 0x8876024B comes through unchanged, and the
  // text names the primary surface, the first in the restore order.
  gfx::CurrentWorld().faults.restoreWrongMode = true;
  gfx::LoseAllSurfaces();
  EXPECT_EQ(render.Restore(), static_cast<std::int32_t>(0x8876024Bu));
  EXPECT_EQ(LastText().rfind("Restore Primary failed", 0), 0u) << LastText();
}

TEST_F(EngineTest, DeviceContextOnlyAfterCreateAndTextReachesTheFrame) {
  HDC dc = reinterpret_cast<HDC>(1);
  EXPECT_EQ(render.GetDC(dc), kRenderOwnError);
  EXPECT_EQ(LastText(), "Render not initialized");
  CreateWindowed(120, 40);
  ASSERT_EQ(render.ClearRender(), 0);
  ASSERT_EQ(render.GetDC(dc), 0);
  ASSERT_NE(dc, nullptr);
  SetBkMode(dc, TRANSPARENT);
  // GDI colours are 0x00BBGGRR, so 0x0000FF is red and reads back from the window as ARGB
  // 0xFFFF0000.
  SetTextColor(dc, 0x0000FF);
  EXPECT_TRUE(TextOutA(dc, 2, 2, "Hi", 2));
  // The context must go back before the blit, since DirectDraw keeps a surface locked while its
  // device context is out.
  render.ReleaseDC();
  ASSERT_EQ(render.Blit(), 0) << LastText();
  const gfx::Image image = gfx::ReadWindowImage(view);
  int red = 0;
  // Counting pure red pixels instead of checking positions keeps the test independent of the
  // font's glyph shapes.
  for (std::uint32_t pixel : image.argb) red += pixel == 0xFFFF0000;
  EXPECT_GT(red, 5);
}

// A display on which 1600 x 1200 x 32 is listed but refused, and maybe 640 x 480 x 32 too.
gfx::World RefusingWorld(bool refuse640x32) {
  gfx::World world = gfx::DefaultWorld();
  world.drivers[0].modes.push_back(gfx::DisplayModeConfig{1600, 1200, 32, DDSURFACEDESC2_SIZE, true});
  // Matching on width and depth leaves the 1600 wide mode added above refused, whatever the
  // argument says.
  for (auto& mode : world.drivers[0].modes)
    if (mode.width == 640 && mode.bits == 32) mode.refused = refuse640x32;
  return world;
}

TEST_F(EngineTest, RefusedFullScreenModeFallsBackTo640x480) {
  struct Case {
    bool refuse640x32;
    std::uint32_t bits;
    bool secondLine;
  };
  // In the first case 640 x 480 x 32 is accepted. In the second it is refused too, so the engine
  // drops to 16 bits and traces a second line.
  for (const Case& c : {Case{false, 32, false}, Case{true, 16, true}}) {
    gfx::SetWorld(RefusingWorld(c.refuse640x32));
    ResetTraceForTesting();
    g_traceLevel = 1;
    ASSERT_EQ(render.Create(Window(32, 32), Window(32, 32), 1, 1600, 1200, 32), 0) << LastText();
    EXPECT_EQ(render.IsFullscreen(), 1);
    std::uint32_t w = 0, h = 0, bits = 0;
    ASSERT_EQ(render.GetModeInfo(w, h, bits), 0);
    EXPECT_EQ((std::vector<std::uint32_t>{w, h, bits}), (std::vector<std::uint32_t>{640, 480, c.bits}));
    EXPECT_EQ(Width(render.RenderRect()), 640);
    EXPECT_TRUE(Traced("SetDisplayMode failed (1600x1200x32), trying (640x480x32) in fullscreen\n"));
    EXPECT_EQ(Traced("SetDisplayMode failed (640x480x32), trying (640x480x16)\n"), c.secondLine);
    ASSERT_EQ(render.ClearRender(), 0);
    EXPECT_EQ(render.Blit(), 0) << "a flip";
    // The engine has to let go of the current world's objects before the next case installs
    // another world.
    render.Destroy();
  }
}

// When the fallbacks are refused as well, the driver's own error is returned, and the DirectDraw
// object made on the way is gone again.
TEST_F(EngineTest, DisplayRefusingEveryModeFailsCreateAndReleasesAll) {
  gfx::World world = gfx::DefaultWorld();
  for (auto& mode : world.drivers[0].modes) mode.refused = true;
  gfx::SetWorld(world);
  EXPECT_EQ(render.Create(Window(32, 32), Window(32, 32), 1, 0, 0, 0), DDERR_INVALIDMODE);
  EXPECT_EQ(LastText().rfind("SetDisplayMode failed", 0), 0u) << LastText();
  EXPECT_EQ(render.DirectDraw(), nullptr);
}

// Asking for full screen twice succeeds and changes nothing the second time. Going back uses the
// remembered windowed choice, so the surface is 64 wide again instead of 800.
TEST_F(EngineTest, FlipToFullscreenSwitchesOnceAndBackToTheWindowedChoice) {
  CreateWindowed(64, 48);
  ASSERT_EQ(render.FlipToFullscreen(1), 0) << LastText();
  EXPECT_EQ(render.IsFullscreen(), 1);
  EXPECT_EQ(Width(render.RenderRect()), 800);
  EXPECT_EQ(render.FlipToFullscreen(1), 0);
  EXPECT_EQ(render.IsFullscreen(), 1);
  EXPECT_EQ(render.FullscreenChoice().mode, render.CurrentChoice().mode);
  ASSERT_EQ(render.FlipToFullscreen(0), 0) << LastText();
  EXPECT_EQ(render.IsFullscreen(), 0);
  EXPECT_EQ(Width(render.RenderRect()), 64);
  ASSERT_EQ(render.ClearRender(), 0);
  ASSERT_EQ(render.Blit(), 0);
  EXPECT_EQ(gfx::ReadWindowImage(view).At(63, 47), kClear32);
}

TEST_F(EngineTest, FailedDriverChangeFallsBackToTheOldChoice) {
  CreateWindowed(64, 48);
  const RenderChoice before = render.CurrentChoice();
  // The fault is set after the windowed engine exists and lasts for one surface creation, so it
  // hits the switch and leaves the fallback able to succeed. FlipToFullscreen still returns 0, so
  // a caller has to ask IsFullscreen for the real outcome.
  gfx::CurrentWorld().faults.failedSurfaceCreations = 1;
  gfx::CurrentWorld().faults.createSurfaceError = DDERR_GENERIC;
  ASSERT_EQ(render.FlipToFullscreen(1), 0) << LastText();
  EXPECT_TRUE(Traced("Can't Init Render engine with new Driver"));
  EXPECT_EQ(render.IsFullscreen(), 0);
  EXPECT_EQ(render.CurrentChoice().mode, before.mode);
  EXPECT_EQ(render.IsValid(), 1);
}

TEST_F(EngineTest, DeviceAndModeChangesKeepOrRestoreTheChoice) {
  CreateWindowed(64, 48);
  // These three requests are turned down with a text in the returned result, and the engine stays
  // usable for the changes that follow.
  EXPECT_EQ(render.ChangeDevice(nullptr, nullptr, 0).text, "Invalid D3D GUID");
  const GUID unknown{1, 2, 3, {4}};
  EXPECT_EQ(render.ChangeDevice(&unknown, nullptr, 0).text, "Requested Device not found");
  EXPECT_EQ(render.ChangeMode(999, 999, 32, 0, 1).text, "Invalid Mode parameters");

  // Moving to the software device also rewrites the texture settings, with mip mapping off, and
  // updates the windowed choice along with the current one.
  const CD3DResult toSoftware = render.ChangeDevice(&IID_IDirect3DRGBDevice, nullptr, 0);
  ASSERT_EQ(toSoftware.code, 0) << toSoftware.text;
  EXPECT_FALSE(render.CurrentChoice().device->IsHardware());
  EXPECT_EQ(render.WindowedChoice().device, render.CurrentChoice().device);
  EXPECT_EQ(g_textureSettings.reduceFilter, 2u);
  EXPECT_EQ(g_textureSettings.mipMapping, 0u);

  // One failed creation spoils the way back to the hardware device. The result is still code 0
  // because the fallback worked; only the trace and the current choice show that the software
  // device stayed.
  gfx::CurrentWorld().faults.failedSurfaceCreations = 1;
  gfx::CurrentWorld().faults.createSurfaceError = DDERR_GENERIC;
  const CD3DResult back = render.ChangeDevice(&IID_IDirect3DHALDevice, nullptr, 0);
  EXPECT_EQ(back.code, 0) << back.text;
  EXPECT_TRUE(Traced("Can't InitRender new Device"));
  EXPECT_FALSE(render.CurrentChoice().device->IsHardware()) << "the old device again";

  const CD3DResult mode = render.ChangeMode(640, 480, 16, 0, 1);
  ASSERT_EQ(mode.code, 0) << mode.text;
  EXPECT_EQ(render.IsFullscreen(), 1);
  EXPECT_EQ(Width(render.RenderRect()), 640);
  EXPECT_EQ(render.FullscreenChoice().mode, render.CurrentChoice().mode);
}

// The same object must be usable again after Destroy, and Restore without surfaces counts as
// success.
TEST_F(EngineTest, DestroyReleasesEverythingAndCreateRunsAgain) {
  CreateWindowed(32, 32);
  render.InitGroup(2, nullptr);
  render.Destroy();
  EXPECT_EQ(render.IsValid(), 0);
  EXPECT_EQ(render.GroupCount(), 0u);
  EXPECT_EQ(render.DirectDraw(), nullptr);
  EXPECT_EQ(LastText(), "");
  EXPECT_TRUE(Traced("Fini DrvMgr\n"));
  EXPECT_EQ(render.Restore(), 0) << "nothing to restore";
  CreateWindowed(40, 30);
  EXPECT_EQ(render.IsValid(), 1);
}

}  // namespace
