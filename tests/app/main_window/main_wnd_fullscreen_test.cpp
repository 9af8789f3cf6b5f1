// Full screen: the window covers the renderer's mode and comes back to its windowed
// place; a switch that fails while windowed shows its cause.
#include <gtest/gtest.h>

#include "app/main_window/main_wnd_fixture.h"
#include "common/null_render.h"

namespace {

// A renderer that switches as asked, or refuses with an unknown cause.
class SwitchingRender : public NullRender {
 public:
  int IsValid() override { return 1; }
  int IsFullscreen() override { return fullscreen ? 1 : 0; }
  // A refusal returns before the flag is written, so `fullscreen` keeps its value, and the
  // non-zero code is the cause the message box reports.
  long FlipToFullscreen(int on) override {
    if (refuse) return kRenderNotSupported;
    fullscreen = on != 0;
    return 0;
  }
  long GetModeInfo(std::uint32_t& width, std::uint32_t& height, std::uint32_t& bits) override {
    width = 640;
    height = 480;
    bits = 32;
    return 0;
  }
  bool fullscreen = false;
  bool refuse = false;
};

class FullscreenTest : public MainWndTest {
 protected:
  // A skip or a failed ASSERT in the base SetUp leaves only that function, so it must be checked
  // here before `frame` is used.
  void SetUp() override {
    MainWndTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    g_render = render.get();
    // The outer size is 600 x 450, unlike the 640 x 480 mode, so a window that kept its
    // full-screen size would fail the comparison.
    frame->MoveWindow(RECT{100, 100, 700, 550}, true);
    PumpFor(100);
  }
  // The window goes first, while `g_render` still points at a live renderer, which the member
  // below owns until the fixture is destroyed.
  void TearDown() override {
    MainWndTest::TearDown();
    g_render = nullptr;
  }
  std::unique_ptr<SwitchingRender> render = std::make_unique<SwitchingRender>();
};

TEST_F(FullscreenTest, TheViewCoversTheModeAndTheWindowComesBack) {
  const RECT windowed = frame->GetWindowRect();
  Command(ID_VIEW_FULLSCREEN);
  PumpFor(100);
  ASSERT_TRUE(render->fullscreen);
  EXPECT_EQ(g_view->ClientToScreen({0, 0}).x, 0);
  EXPECT_EQ(g_view->ClientToScreen({0, 0}).y, 0);
  EXPECT_EQ(g_view->GetClientRect().right, 640);
  EXPECT_EQ(g_view->GetClientRect().bottom, 480);
  MINMAXINFO limits{};
  // The limit is larger than the 640 x 480 mode, which leaves the frame room to extend past the
  // view that fills the screen.
  frame->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMaxTrackSize.x, 1280);
  EXPECT_EQ(limits.ptMaxTrackSize.y, 1024);

  Command(ID_ESCAPE);
  PumpFor(100);
  EXPECT_FALSE(render->fullscreen);
  const RECT back = frame->GetWindowRect();
  EXPECT_EQ(back.left, windowed.left);
  EXPECT_EQ(back.top, windowed.top);
  EXPECT_EQ(back.right, windowed.right);
  EXPECT_EQ(back.bottom, windowed.bottom);
  // Cleared so that the minimum read below comes from this second message alone.
  limits = MINMAXINFO{};
  frame->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 256);
  EXPECT_EQ(limits.ptMinTrackSize.y, 256);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(FullscreenTest, ARefusedSwitchWhileWindowedShowsItsCause) {
  render->refuse = true;
  Command(ID_VIEW_FULLSCREEN);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Action not supported"), std::string::npos) << boxes[0];
  EXPECT_FALSE(render->fullscreen);
}

}  // namespace
