// Buttons taken over by a class of their own: icons of the resource file on them, their
// mouse messages and timers handled first (also inside a modal dialog), and the click
// reaching the dialog as BN_CLICKED when the handling passes the press on.
#include "ui/button.h"

#include <wx/anybutton.h>
#include <wx/app.h>

#include "common/held_pointer.h"
#include "platform/message_box.h"
#include "ui/message_loop.h"
#include "ui/controls_fixture.h"

namespace gui_test {
namespace {

constexpr std::uintptr_t kRepeatTimer = 1001;

// Steps while held: a step per timer tick and one at the release.
class RepeatButton : public CButton {
 public:
  RepeatButton() {
    AddMessage(WM_LBUTTONDOWN, [this](WPARAM wParam, LPARAM lParam) {
      seen.push_back(WM_LBUTTONDOWN);
      SetTimer(GetSafeHwnd(), kRepeatTimer, 60);
      return passPressOn ? DefWindowProc(WM_LBUTTONDOWN, wParam, lParam) : 0;
    });
    AddMessage(WM_TIMER, [this](WPARAM id, LPARAM) {
      if (id == kRepeatTimer) ++steps;
      return LRESULT{0};
    });
    AddMessage(WM_LBUTTONUP, [this](WPARAM wParam, LPARAM lParam) {
      seen.push_back(WM_LBUTTONUP);
      ++steps;
      KillTimer(GetSafeHwnd(), kRepeatTimer);
      return DefWindowProc(WM_LBUTTONUP, wParam, lParam);
    });
  }
  std::vector<std::uint32_t> seen;
  int steps = 0;
  bool passPressOn = true;
};

class IconDialog : public ControlsDialog {
 public:
  explicit IconDialog(CWnd* parent) : ControlsDialog(parent) {
    exchange = [this](CDataExchange* dx) {
      DDX_Control(dx, kLess, less);
      DDX_Control(dx, kMore, more);
    };
    // BN_CLICKED is code 0: the click comes as the control's command.
    AddCommand(kLess, [this] { clicked.push_back(kLess); });
    AddCommand(kMore, [this] { clicked.push_back(kMore); });
  }
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    less.SetIcon(AfxLoadIcon(179));
    more.SetIcon(AfxLoadIcon(180));
    return true;
  }
  RepeatButton less;
  RepeatButton more;
  std::vector<int> clicked;
};

// The colour of an icon's middle as the button holds it.
wxColour MiddleOf(CButton& button) {
  const wxImage image =
      static_cast<wxAnyButton*>(button.GetWxWindow())->GetBitmap().ConvertToImage();
  return image.IsOk() ? wxColour(image.GetRed(8, 8), image.GetGreen(8, 8), image.GetBlue(8, 8)) : wxColour();
}

TEST_F(ControlsTest, HeldIconButtonRepeatsInsideAModalDialogAndClicksOnce) {
  EXPECT_EQ(AfxLoadIcon(999), nullptr);
  ASSERT_NE(AfxLoadIcon(179), nullptr);
  EXPECT_EQ(AfxLoadIcon(179), AfxLoadIcon(179)) << "one icon per resource";
  PostThreadMessage(WM_USER + 7, 0, 0);

  IconDialog dialog(frame_);
  wxColour lessIcon;
  wxColour moreIcon;
  const HeldPointer held(
      [&] {
        lessIcon = MiddleOf(dialog.less);
        moreIcon = MiddleOf(dialog.more);
        return dialog.more.GetWindowRect();
      },
      500, [&] { dialog.EndDialog(IDOK); });
  EXPECT_EQ(dialog.DoModal(), IDOK);

  EXPECT_EQ(dialog.less.GetIcon(), AfxLoadIcon(179));
  EXPECT_EQ(dialog.more.GetIcon(), AfxLoadIcon(180));
  EXPECT_EQ(lessIcon, wxColour(255, 0, 0)) << "icon 179 on \"<\"";
  EXPECT_EQ(moreIcon, wxColour(0, 0, 255)) << "icon 180 on \">\"";
  EXPECT_EQ(dialog.more.seen, (std::vector<std::uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  EXPECT_GE(dialog.more.steps, 5) << "timer steps while held, inside the modal loop";
  EXPECT_LE(dialog.more.steps, 10);
  EXPECT_TRUE(dialog.less.seen.empty());
  EXPECT_EQ(dialog.clicked, (std::vector<int>{kMore}));

  MSG msg{};
  ASSERT_TRUE(PeekMessage(msg, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 7u) << "the thread's message waited for the main loop";
}

TEST_F(ControlsTest, ButtonClickReachesTheDialogOnlyWhenThePressIsPassedOn) {
  IconDialog dialog(frame_);
  ASSERT_TRUE(dialog.Create(400, frame_));
  dialog.ShowWindow(SW_SHOW);
  PumpFor(200);
  ASSERT_EQ(dialog.GetDlgItem(kLess), &dialog.less);
  const struct {
    bool passOn;
    std::vector<int> clicked;
  } cases[] = {{true, {kLess}}, {false, {}}};
  for (const auto& c : cases) {
    dialog.less.passPressOn = c.passOn;
    dialog.less.seen.clear();
    dialog.clicked.clear();
    const RECT rect = dialog.less.GetClientRect();
    ClickAt(dialog.less, POINT{rect.right / 2, rect.bottom / 2});
    PumpFor(300);  // past the double-click time
    EXPECT_EQ(dialog.less.seen, (std::vector<std::uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP})) << c.passOn;
    EXPECT_EQ(dialog.clicked, c.clicked) << c.passOn;
  }
}

}  // namespace
}  // namespace gui_test
