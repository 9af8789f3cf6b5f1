// Lightweight child windows of the view: z-order walks, moves, hit tests, capture, focus.
#include <wx/uiaction.h>

#include "ui/input_state.h"
#include "ui/key_mapping.h"
#include "ui/gui_fixture.h"

using gui_test::GuiTest;
using gui_test::Received;

namespace {

// Checks how child windows of the view stack, take clicks and keys, and end with their parent.
// Port records button and key presses and its own destruction, then passes the message on to CWnd;
// Order spells the sibling chain as letters. The test is one long sequence: the stacking left by
// the moves decides which window gets the first click, and later counts include earlier clicks.
class Port : public CWnd {
 public:
  LRESULT WindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LBUTTONDOWN || message == WM_KEYDOWN) {
      // Key presses add a point too, though their lParam is no position, which keeps both lists
      // the same length.
      received.push_back({message, wParam});
      points.push_back(PointFromLParam(lParam));
    }
    if (message == WM_DESTROY) destroyed = true;
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<Received> received;
  std::vector<POINT> points;
  bool destroyed = false;
};

std::string Order(CWnd* parent, const std::vector<Port*>& ports, bool upward) {
  std::string order;
  CWnd* w = parent->GetWindow(GW_CHILD);
  // GW_CHILD gives the top child, so the upward walk first jumps to the bottom one.
  if (upward && w) w = w->GetWindow(GW_HWNDLAST);
  for (; w; w = w->GetWindow(upward ? GW_HWNDPREV : GW_HWNDNEXT)) {
    for (std::size_t i = 0; i < ports.size(); ++i) {
      if (ports[i] == w) order += static_cast<char>('a' + i);
    }
  }
  return order;
}

}  // namespace

TEST_F(GuiTest, LightweightChildrenKeepZOrderAndTakeInputByHitTest) {
  Port a, b, c;
  ASSERT_TRUE(a.CreateChild(view_, "a", RECT{0, 0, 100, 100}));
  ASSERT_TRUE(b.CreateChild(view_, "b", RECT{50, 50, 150, 150}, 7));
  ASSERT_TRUE(c.CreateChild(view_, "c", RECT{200, 0, 250, 50}));
  const std::vector<Port*> ports{&a, &b, &c};
  EXPECT_EQ(Order(view_, ports, false), "abc") << "the first created lies on top";
  EXPECT_EQ(Order(view_, ports, true), "cba");
  EXPECT_EQ(b.GetParent(), view_);
  EXPECT_EQ(b.GetDlgCtrlID(), 7);
  EXPECT_EQ(b.GetWindowText(), "b");

  struct Move {
    Port* port;
    HWND after;
    const char* order;
  };
  // Each move starts from the order the last one left: c placed after a turns "abc" into "acb".
  // The final "bca" puts b on top for the clicks.
  const Move moves[] = {
      {&c, a.GetSafeHwnd(), "acb"},
      {&b, HWND_TOP, "bac"},
      {&b, HWND_BOTTOM, "acb"},
      {&a, c.GetSafeHwnd(), "cab"},
      {&b, HWND_TOP, "bca"},
  };
  for (const Move& move : moves) {
    ASSERT_TRUE(move.port->SetWindowPos(move.after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(Order(view_, ports, false), move.order);
  }
  EXPECT_FALSE(a.SetWindowPos(view_->GetSafeHwnd(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE))
      << "only siblings can be the place";

  const RECT onScreen = view_->GetWindowRect();
  wxUIActionSimulator input;
  const auto clickAt = [&](int x, int y) {
    input.MouseMove(onScreen.left + x, onScreen.top + y);
    PumpFor(50);
    input.MouseClick();
    PumpFor(150);
  };
  clickAt(60, 60);  // b lies above a here
  clickAt(10, 10);
  ASSERT_EQ(b.points.size(), 1u);
  // b starts at (50, 50), so view point (60, 60) arrives as (10, 10).
  EXPECT_EQ(b.points[0].x, 10);
  EXPECT_EQ(b.points[0].y, 10);
  ASSERT_EQ(a.points.size(), 1u);
  EXPECT_EQ(a.points[0].x, 10);

  SetCapture(a.GetSafeHwnd());
  EXPECT_EQ(GetCapture(), a.GetSafeHwnd());
  clickAt(140, 140);  // inside b, but a holds the capture
  ReleaseCapture();
  ASSERT_EQ(a.points.size(), 2u);
  // a starts at the view's origin, so it sees 140, beyond its own width of 100.
  EXPECT_EQ(a.points[1].x, 140);
  EXPECT_EQ(b.points.size(), 1u);

  a.SetFocus();
  input.Char('k');
  PumpFor(200);
  ASSERT_FALSE(a.received.empty());
  EXPECT_EQ(a.received.back().message, static_cast<std::uint32_t>(WM_KEYDOWN));
  // The key message carries the key's code, which is the capital letter even for a typed 'k'.
  EXPECT_EQ(a.received.back().wParam, static_cast<WPARAM>('K'));

  c.DestroyWindow();
  EXPECT_TRUE(c.destroyed);
  EXPECT_EQ(Order(view_, ports, false), "ba");
  frame_->SendMessage(WM_CLOSE);
  PumpFor(50);
  EXPECT_TRUE(a.destroyed && b.destroyed) << "children go with their parent";
  EXPECT_EQ(a.GetSafeHwnd(), nullptr);
}
