// Minimised and maximised frames, under a window manager (Xvfb alone carries out
// neither): what the frame reports, and where restoring takes it.
#include <functional>
#include <memory>
#include <ostream>

#include <wx/toplevel.h>

#include "ui/gui_fixture.h"
#include "ui/window_manager.h"

// RECT is a global type: its comparison and printing for the checks live beside it.
bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace gui_test {
namespace {

// The same place on the screen: the same corner, and a size that may differ by a
// border's width. When the window manager's borders change (they do as a frame leaves
// the maximised state) the toolkit keeps the client size and the outer size follows.
bool SamePlace(const RECT& a, const RECT& b) {
  const auto near = [](int x, int y) { return x - y <= 8 && y - x <= 8; };
  return a.left == b.left && a.top == b.top && near(a.right, b.right) && near(a.bottom, b.bottom);
}

class WindowStateTest : public GuiTest {
 protected:
  void SetUp() override {
    if (!DisplayAvailable()) GTEST_SKIP() << "window tests need a display (run under xvfb-run)";
    manager_ = std::make_unique<TestWindowManager>();
    if (!manager_->Running()) GTEST_SKIP() << "openbox did not start (package openbox)";
    GuiTest::SetUp();
    // The window manager places a new frame where it likes: put it back.
    frame_->ShowWindow(SW_SHOWNORMAL);
    normal_ = RECT{40, 40, 440, 340};
    frame_->MoveWindow(normal_);
    ASSERT_TRUE(PumpUntil([&] { return frame_->GetWindowRect() == normal_; }));
  }
  void TearDown() override {
    GuiTest::TearDown();
    manager_.reset();
  }

  // Pumps until `done` holds (the window manager answers in its own time), at most 3 s.
  bool PumpUntil(const std::function<bool()>& done) {
    const std::uint32_t end = TimeMs() + 3000;
    while (!done()) {
      if (static_cast<std::int32_t>(TimeMs() - end) >= 0) return false;
      PumpFor(20);
    }
    PumpFor(100);  // the last moves and sizes
    return true;
  }
  WINDOWPLACEMENT Placement() {
    WINDOWPLACEMENT placement;
    EXPECT_TRUE(frame_->GetWindowPlacement(placement));
    return placement;
  }

  std::unique_ptr<TestWindowManager> manager_;
  RECT normal_{};
};

TEST_F(WindowStateTest, AMaximisedFrameKeepsItsNormalRectangleAndGoesBackToIt) {
  const RECT placed{100, 120, 700, 520};
  const struct {
    const char* how;
    std::function<void(CFrameWnd*)> maximise;
    bool placedRect;  // restoring takes the frame to `placed`, else where it was
  } cases[] = {
      {"show command", [](CFrameWnd* f) { f->ShowWindow(SW_SHOWMAXIMIZED); }, false},
      {"the window manager",
       [](CFrameWnd* f) { dynamic_cast<wxTopLevelWindow*>(f->GetWxWindow())->Maximize(true); },
       false},
      {"placement",
       [&placed](CFrameWnd* f) {
         WINDOWPLACEMENT placement;
         placement.showCmd = SW_SHOWMAXIMIZED;
         placement.rcNormalPosition = placed;
         ASSERT_TRUE(f->SetWindowPlacement(placement));
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const RECT normal = c.placedRect ? placed : frame_->GetWindowRect();
    c.maximise(frame_);
    ASSERT_TRUE(PumpUntil([&] {
      return frame_->IsZoomed() && frame_->GetWindowRect().right - frame_->GetWindowRect().left > 1200;
    })) << frame_->GetWindowRect();
    WINDOWPLACEMENT placement = Placement();
    EXPECT_EQ(placement.showCmd, static_cast<std::uint32_t>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(placement.rcNormalPosition, normal);

    frame_->ShowWindow(SW_RESTORE);
    ASSERT_TRUE(PumpUntil([&] { return !frame_->IsZoomed() && SamePlace(frame_->GetWindowRect(), normal); }))
        << frame_->GetWindowRect();
    placement = Placement();
    EXPECT_EQ(placement.showCmd, static_cast<std::uint32_t>(SW_SHOWNORMAL));
    EXPECT_TRUE(SamePlace(placement.rcNormalPosition, normal)) << placement.rcNormalPosition;
    frame_->MoveWindow(normal_);
    ASSERT_TRUE(PumpUntil([&] { return SamePlace(frame_->GetWindowRect(), normal_); }));
  }
}

TEST_F(WindowStateTest, AMinimisedFrameIsIconicAndRestoresAsItWas) {
  frame_->ShowWindow(SW_MINIMIZE);
  ASSERT_TRUE(PumpUntil([&] { return frame_->IsIconic(); }));
  EXPECT_TRUE(view_->IsIconic()) << "a child of a minimised frame";
  WINDOWPLACEMENT placement = Placement();
  EXPECT_EQ(placement.showCmd, static_cast<std::uint32_t>(SW_SHOWMINIMIZED));
  EXPECT_EQ(placement.rcNormalPosition, normal_);
  frame_->ShowWindow(SW_RESTORE);
  // The window manager maps the frame before it has put it back in place.
  ASSERT_TRUE(PumpUntil([&] { return !frame_->IsIconic() && SamePlace(frame_->GetWindowRect(), normal_); }))
      << frame_->GetWindowRect();
  EXPECT_FALSE(frame_->IsZoomed());

  // Minimised from maximised: restoring gives the maximised frame back, and the normal
  // rectangle stays the one before both.
  const RECT normal = frame_->GetWindowRect();
  frame_->ShowWindow(SW_SHOWMAXIMIZED);
  ASSERT_TRUE(PumpUntil([&] { return frame_->IsZoomed(); }));
  frame_->ShowWindow(SW_MINIMIZE);
  ASSERT_TRUE(PumpUntil([&] { return frame_->IsIconic(); }));
  EXPECT_EQ(Placement().rcNormalPosition, normal);
  frame_->ShowWindow(SW_RESTORE);
  ASSERT_TRUE(PumpUntil([&] { return !frame_->IsIconic(); }));
  EXPECT_TRUE(frame_->IsZoomed());
  frame_->ShowWindow(SW_SHOWNORMAL);
  ASSERT_TRUE(PumpUntil([&] { return !frame_->IsZoomed() && SamePlace(frame_->GetWindowRect(), normal); }))
      << frame_->GetWindowRect();
}

}  // namespace
}  // namespace gui_test
