// Spin buttons: arrow clicks through XTest step the position inside the range (or
// without one), ask the dialog first (UDN_DELTAPOS may change or refuse the step) and
// report the position after (WM_VSCROLL); a buddy shows the position as a number.
#include "ui/spin_button_ctrl.h"

#include "ui/key_mapping.h"
#include "ui/controls_fixture.h"

namespace gui_test {
namespace {

// GTK 3 draws the arrows side by side: "-" left, "+" right.
POINT UpArrow(CWnd& spin) {
  // Three quarters across is the middle of the right half: in a client area 40 wide, x is 30. The
  // client area starts at 0, so right and bottom serve as width and height.
  const RECT area = spin.GetClientRect();
  return POINT{area.right * 3 / 4, area.bottom / 2};
}

POINT DownArrow(CWnd& spin) {
  // One quarter across is the middle of the left half, where the "-" arrow is.
  const RECT area = spin.GetClientRect();
  return POINT{area.right / 4, area.bottom / 2};
}

class SpinDialog : public ControlsDialog {
 public:
  explicit SpinDialog(CWnd* parent) : ControlsDialog(parent) {
    // The delta and position are noted before the factor is applied, so deltas holds what the
    // control proposed and not what the dialog made of it. A result of 1 refuses the step.
    AddNotifyHandler(kSpin, UDN_DELTAPOS, [this](NMHDR* header, LRESULT* result) {
      auto* info = reinterpret_cast<NMUPDOWN*>(header);
      deltas.push_back(info->iDelta);
      positions.push_back(info->iPos);
      info->iDelta *= deltaFactor;
      *result = refuse ? 1 : 0;
    });
    // The position travels in the upper 16 bits of wParam. The cast to a signed 16-bit value keeps
    // a negative position negative.
    AddMessage(WM_VSCROLL, [this](WPARAM wParam, LPARAM lParam) {
      EXPECT_EQ(LOWORD(wParam), SB_THUMBPOSITION);
      EXPECT_EQ(lParam, reinterpret_cast<LPARAM>(GetDlgItem(kSpin)));
      reported.push_back(static_cast<std::int16_t>(HIWORD(wParam)));
      return LRESULT{0};
    });
  }
  std::vector<int> deltas;
  std::vector<int> positions;
  std::vector<int> reported;
  int deltaFactor = 1;
  bool refuse = false;
};

TEST_F(ControlsTest, SpinArrowsStepInsideTheRangeAskingTheDialogFirst) {
  SpinDialog dialog(frame_);
  CSpinButtonCtrl spin;
  // Ties spin to the template's control during the dialog's data exchange, so spin can be used
  // only after Create has succeeded.
  dialog.exchange = [&](CDataExchange* dx) { DDX_Control(dx, kSpin, spin); };
  ASSERT_TRUE(dialog.Create(400, frame_));
  dialog.ShowWindow(SW_SHOW);
  PumpFor(200);
  // Taken after the dialog is shown and its events are pumped, since the points depend on the
  // laid-out size.
  const POINT up = UpArrow(spin);
  const POINT down = DownArrow(spin);

  struct Case {
    const char* what;
    bool ranged;
    int lower, upper, start;
    std::uint32_t style;
    int factor;
    bool refuse;
    std::vector<POINT> clicks;
    std::vector<int> deltas;    // as the dialog is asked
    std::vector<int> reported;  // positions after each click
  };
  // With wrapping, 3 + 1 gives 0 and 0 - 1 gives 3; without it, the step at 3 is still asked and 3
  // reported. In 100..0 up moves towards the upper value 0, so its delta is -1. The factor 5 turns
  // 10 + 1 into 15. A refused click still reports the unchanged 10.
  const Case cases[] = {
      {"no range: up counts up", false, 0, 0, 0, 0, 1, false, {up, up, down}, {1, 1, -1}, {1, 2, 1}},
      {"no range stops at 0", false, 0, 0, 0, 0, 1, false, {down}, {-1}, {0}},
      {"0..3 stops at 3", true, 0, 3, 3, 0, 1, false, {up, down}, {1, -1}, {3, 2}},
      {"0..3 wraps round", true, 0, 3, 3, UDS_WRAP, 1, false, {up, down}, {1, -1}, {0, 3}},
      {"100..0: the up arrow counts down", true, 100, 0, 50, 0, 1, false, {up, down}, {-1, 1}, {49, 50}},
      {"the dialog changes the delta", true, 0, 100, 10, 0, 5, false, {up, down}, {1, -1}, {15, 10}},
      {"the dialog refuses", true, 0, 100, 10, 0, 1, true, {up, down}, {1, -1}, {10, 10}},
  };
  for (const Case& c : cases) {
    // The first argument removes and the second adds, so wrapping from an earlier case does not
    // carry over.
    spin.ModifyStyle(UDS_WRAP, c.style);
    // The same control serves all cases and its range is never taken back, so the cases without a
    // range must stay first in the table.
    if (c.ranged) spin.SetRange(c.lower, c.upper);
    spin.SetPos(c.start);
    dialog.deltaFactor = c.factor;
    dialog.refuse = c.refuse;
    dialog.deltas.clear();
    dialog.positions.clear();
    dialog.reported.clear();
    for (const POINT& click : c.clicks) ClickAt(spin, click);
    EXPECT_EQ(dialog.deltas, c.deltas) << c.what;
    EXPECT_EQ(dialog.reported, c.reported) << c.what;
    ASSERT_FALSE(dialog.positions.empty()) << c.what;
    // The dialog hears the position before the step, which for the first click is the start value.
    EXPECT_EQ(dialog.positions[0], c.start) << c.what;
    EXPECT_EQ(spin.GetPos(), c.reported.back()) << c.what;
    int lower = 0;
    int upper = 0;
    spin.GetRange(lower, upper);
    EXPECT_EQ(lower, c.ranged ? c.lower : 0) << c.what;
    // Without SetRange the control reports 0 to UD_MAXVAL, which is why the down arrow stops at 0
    // in the second case.
    EXPECT_EQ(upper, c.ranged ? c.upper : UD_MAXVAL) << c.what;
  }
  // SetPos returns the position it replaces, the 10 left by the refused case, and limits 500 to
  // the range 0..100 set there.
  EXPECT_EQ(spin.SetPos(500), 10);
  EXPECT_EQ(spin.GetPos(), 100) << "kept inside the range";
}

// Pairs a spin with an edit field by code and checks both directions: the position is written to
// the field, and a typed number becomes the base of the next step.
TEST_F(ControlsTest, SpinBuddyShowsThePositionAndStepsFromItsNumber) {
  SpinDialog dialog(frame_);
  CSpinButtonCtrl spin;
  dialog.exchange = [&](CDataExchange* dx) { DDX_Control(dx, kSpin, spin); };
  ASSERT_TRUE(dialog.Create(400, frame_));
  dialog.ShowWindow(SW_SHOW);
  PumpFor(200);
  CWnd* buddy = dialog.GetDlgItem(kBuddy);
  ASSERT_NE(buddy, nullptr);
  // Returns the previous buddy, and there was none.
  EXPECT_EQ(spin.SetBuddy(buddy), nullptr);
  EXPECT_EQ(spin.GetBuddy(), buddy);
  spin.SetPos(7);
  EXPECT_EQ(buddy->GetWindowText(), "") << "without UDS_SETBUDDYINT the buddy is left alone";
  spin.ModifyStyle(0, UDS_SETBUDDYINT);
  spin.SetPos(25);
  EXPECT_EQ(buddy->GetWindowText(), "25");

  const POINT up = UpArrow(spin);
  // The rows depend on each other. For "x", which is no number, the spin goes on from its own
  // position, the 41 left by the row before, and shows 42.
  const struct {
    const char* typed;
    int asked;  // the position the dialog is told
    const char* shown;
  } cases[] = {{"25", 25, "26"}, {"40", 40, "41"}, {"x", 41, "42"}};
  for (const auto& c : cases) {
    // The first row leaves the text alone, so it steps from the 25 that SetPos wrote.
    if (std::string(c.typed) != "25") buddy->SetWindowText(c.typed);
    dialog.positions.clear();
    ClickAt(spin, up);
    ASSERT_EQ(dialog.positions.size(), 1u) << c.typed;
    EXPECT_EQ(dialog.positions[0], c.asked) << c.typed;
    EXPECT_EQ(buddy->GetWindowText(), c.shown) << c.typed;
  }
}

}  // namespace
}  // namespace gui_test
