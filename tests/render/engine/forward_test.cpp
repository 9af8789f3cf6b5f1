// The outside frame receiver: "Forward.dll" from the program folder only, opened with the
// render surface's pixel format, handed each windowed frame with its dirty rectangle, and
// closed with its option; a missing library is silent, one without a target is reported once.
#include <filesystem>

#include "Render/Direct3D/forward_receiver.h"
#include "platform/shared_library.h"
#include "render/engine/engine_fixture.h"
#include "render/engine/forward_test_log.h"

namespace {

// Follows frames from the engine into a library installed beside the program. Setting
// sendToExternalTarget and calling ApplyStates loads and opens the library, each windowed Blit
// then hands it a frame, and a key message closes it. The library's log, read through Log(), shows
// what arrived. Install has to come before the ApplyStates call that is meant to find the library.
class ForwardTest : public EngineFixture {
 protected:
  // copy_file throws if the destination already exists, so a test can install only one library.
  void Install(const char* library) {
    std::filesystem::copy_file(library, home.ProgramFolder() + kForwardLibraryName);
  }
  // The log of the installed library, through a second handle on the same file.
  ForwardTestLog* Log() {
    // Loading the same file again yields the module the engine uses, so both see one log. This
    // second handle also keeps the log readable after the engine has closed its target.
    if (!logLibrary.IsLoaded()) logLibrary.Load(home.ProgramFolder() + kForwardLibraryName);
    auto get = reinterpret_cast<ForwardTestLogFunction>(logLibrary.Symbol("ForwardTestLogOf"));
    return get ? get() : nullptr;
  }
  // A frame as the host draws one: the viewport cleared to its solid background (the
  // clear colour here), then maybe a triangle.
  void Frame(bool drawTriangle) {
    // The background is a 0x00BBGGRR value: 0x929494 means red 94, green 94, blue 92, which
    // arrives as pixel 0x949492. A failed ASSERT in this helper leaves only the helper, not the
    // calling test.
    g_environmentSettings.solidBackground = 1;
    g_environmentSettings.backgroundColor = 0x929494;
    ASSERT_EQ(render.ClearRender(), 0);
    ASSERT_EQ(render.ClearCurrentViewport(1, 1), 0) << LastText();
    ASSERT_EQ(render.BeginRender(), 0) << LastText();
    if (drawTriangle) {
      D3DTLVERTEX triangle[3] = {{11, 5, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                                 {30, 5, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                                 {20, 20, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}};
      ASSERT_EQ(render.Device()->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, triangle, 3, 0), D3D_OK);
    }
    ASSERT_EQ(render.EndRender(), 0) << LastText();
    ASSERT_EQ(render.Blit(), 0) << LastText();
  }
  // Runs before the fixture's own destructor. The engine is destroyed first, so it has finished
  // with the library before the test's handle is dropped.
  ~ForwardTest() override {
    render.Destroy();
    logLibrary.Unload();
  }
  SharedLibrary logLibrary;
};

TEST_F(ForwardTest, TargetIsOpenedFedEveryFrameAndClosedWithTheOption) {
  Install(VXQ_FORWARD_TARGET_LIBRARY);
  CreateWindowed(64, 48);
  AddViewport();
  g_renderSettings.sendToExternalTarget = 1;
  ASSERT_EQ(render.ApplyStates().code, 0);
  ForwardTestLog* log = Log();
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->opens, 1);
  // Depth first, then the red, green and blue masks of a 32-bit surface.
  EXPECT_EQ((std::vector<std::uint32_t>(log->openArguments, log->openArguments + 6)),
            (std::vector<std::uint32_t>{32, 0xFF0000, 0xFF00, 0xFF, 0, 0}));

  Frame(false);
  ASSERT_EQ(log->sends, 1);
  EXPECT_EQ(log->width, 64);
  EXPECT_EQ(log->height, 48);
  EXPECT_EQ(log->pitch, 64 * 4);
  // The mask drops the top byte, so only the colour is compared.
  EXPECT_EQ(log->firstPixel & 0xFFFFFF, 0x949492u);
  EXPECT_EQ((std::vector<LONG>{log->dirty.left, log->dirty.top, log->dirty.right, log->dirty.bottom}),
            (std::vector<LONG>{0, 0, 0, 0}))
      << "nothing updated the extents";

  // The triangle spans x 11 to 30 and y 5 to 20. The left edge is lowered to the even number 10
  // and the other edges stay as drawn.
  Frame(true);
  ASSERT_EQ(log->sends, 2);
  EXPECT_EQ((std::vector<LONG>{log->dirty.left, log->dirty.top, log->dirty.right, log->dirty.bottom}),
            (std::vector<LONG>{10, 5, 30, 20}))
      << "the drawn triangle, left edge even";

  ASSERT_EQ(render.FlipToFullscreen(1), 0);
  ASSERT_EQ(render.ClearRender(), 0);
  ASSERT_EQ(render.Blit(), 0) << LastText();
  EXPECT_EQ(log->sends, 2) << "never in full screen";
  ASSERT_EQ(render.FlipToFullscreen(0), 0);

  // The E key closes the target through the engine's message hook, after the switch to full screen
  // and back.
  MSG key{};
  key.message = WM_KEYDOWN;
  key.wParam = 'E';
  render.systemMessage(&key);
  EXPECT_EQ(log->closes, 1);
  EXPECT_FALSE(ForwardTargetOpen());
}

// A missing library leaves the option at 1 and shows no message, which is why a later ApplyStates
// can still find it.
TEST_F(ForwardTest, MissingLibraryIsSilentAndTriedAgain) {
  CreateWindowed(32, 32);
  AddViewport();
  g_renderSettings.sendToExternalTarget = 1;
  EXPECT_EQ(render.ApplyStates().code, 0);
  Frame(false);
  EXPECT_EQ(LastText(), "");
  EXPECT_EQ(g_renderSettings.sendToExternalTarget, 1u);
  EXPECT_TRUE(boxes.empty());

  // Found once it is there.
  Install(VXQ_FORWARD_TARGET_LIBRARY);
  EXPECT_EQ(render.ApplyStates().code, 0);
  EXPECT_TRUE(ForwardTargetOpen());
}

// The first failure clears the option, so the second ApplyStates has nothing to open and returns
// 0.
TEST_F(ForwardTest, LibraryWithoutTargetIsReportedOnceAndTurnsTheOptionOff) {
  Install(VXQ_FORWARD_NO_TARGET_LIBRARY);
  CreateWindowed(32, 32);
  g_renderSettings.sendToExternalTarget = 1;
  const CD3DResult first = render.ApplyStates();
  EXPECT_EQ(first.code, kRenderOwnError);
  EXPECT_EQ(first.text, "Invalid Forward DLL!");
  EXPECT_EQ(g_renderSettings.sendToExternalTarget, 0u);
  EXPECT_EQ(render.ApplyStates().code, 0) << "reported once";
}

TEST_F(ForwardTest, RefusedOpenTurnsTheOptionOff) {
  Install(VXQ_FORWARD_TARGET_LIBRARY);
  CreateWindowed(32, 32);
  // Log() loads the library before the engine does, so the refusal is in place when ApplyStates
  // opens the target.
  Log()->openResult = 5;
  g_renderSettings.sendToExternalTarget = 1;
  const CD3DResult result = render.ApplyStates();
  EXPECT_EQ(result.text, "Open Forward failed");
  EXPECT_EQ(g_renderSettings.sendToExternalTarget, 0u);
  EXPECT_FALSE(ForwardTargetOpen());
}

}  // namespace
