// Docking toolbars: buttons and images from resources, the update route, commands, and
// the layout kept in the profile.
#include "ui/tool_bar.h"

#include <wx/combobox.h>
#include <wx/image.h>
#include <wx/slider.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "gui_fixture.h"
#include "platform/profile.h"
#include "ui/dialog.h"
#include "ui/menu.h"
#include "platform/scoped_test_home.h"

namespace gui_test {
namespace {

// A COLORREF is laid out as 0x00BBGGRR, so this is the same pure green that WriteStrip paints with
// SetRGB(0, 255, 0). The two must match for the masking checks to hold.
constexpr COLORREF kGreen = 0x0000FF00;

// A strip of three 16 x 16 images: red, blue, white, each with a green top-left quarter.
void WriteStrip(const std::string& path) {
  wxImage strip(48, 16);
  const unsigned char colours[3][3] = {{255, 0, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int x = 0; x < 48; ++x) {
    for (int y = 0; y < 16; ++y) {
      // x / 16 picks the image and x % 16 the column within it: x = 20 falls in image 1 (blue) at
      // column 4, so it is green for y below 8 and blue from there down.
      const auto* c = colours[x / 16];
      if (x % 16 < 8 && y < 8) {
        strip.SetRGB(x, y, 0, 255, 0);
      } else {
        strip.SetRGB(x, y, c[0], c[1], c[2]);
      }
    }
  }
  // ASSERT_TRUE returns from this helper only; the calling test goes on after a failure here.
  ASSERT_TRUE(strip.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_BMP));
}

void ClickTool(CToolBar& bar, unsigned id) {
  // Built by hand and handed straight to the control, so no pointer or pumping is involved: the
  // handlers have run by the time ProcessWindowEvent returns.
  wxCommandEvent click(wxEVT_TOOL, WxIdFromCommand(id));
  click.SetEventObject(bar.GetToolBarCtrl());
  click.SetInt(bar.IsButtonChecked(id) ? 0 : 1);  // a toggle tool reports its new state
  bar.GetToolBarCtrl()->ProcessWindowEvent(click);
}

// A bar that notes the WM_HSCROLL of its slider.
class ScrollNotingBar : public CToolBar {
 public:
  ScrollNotingBar() {
    AddMessage(WM_HSCROLL, [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
      scrolls.push_back({wParam, lParam});
      return 0;
    });
  }
  // In order of arrival, with both parameters raw, so a test can check the sequence as well as the
  // values.
  std::vector<std::pair<WPARAM, LPARAM>> scrolls;
};

}  // namespace

TEST_F(GuiTest, ControlsOnSeparatorsSitInTheirPlaceTakeInputAndNotify) {
  ScrollNotingBar bar;
  ASSERT_TRUE(bar.CreateEx(frame_, 4003));
  // The two separators share one id, so they can be addressed only by index (1 and 2) until
  // SetButtonInfo gives them the ids of their controls.
  const unsigned ids[] = {40020, ID_SEPARATOR, ID_SEPARATOR, 32825};
  ASSERT_TRUE(bar.SetButtons(ids, 4));
  wxToolBar* tools = bar.GetToolBarCtrl();
  const wxString choices[] = {"Near", "Far"};
  auto* combo = new wxComboBox(tools, WxIdFromCommand(5001), "Near", wxDefaultPosition,
                               wxDefaultSize, 2, choices, wxCB_READONLY);
  // The range 0 to 10 fixes what the End key must reach further down.
  auto* slider = new wxSlider(tools, WxIdFromCommand(5002), 0, 0, 10);
  EXPECT_FALSE(bar.SetButtonControl(0, combo)) << "a button is no separator";
  // Each separator takes the id its control was created with and a width in pixels before the
  // control is attached. The widths 120 and 100 are the ones measured after layout.
  bar.SetButtonInfo(1, 5001, TBBS_SEPARATOR, 120);
  bar.SetButtonInfo(2, 5002, TBBS_SEPARATOR, 100);
  ASSERT_TRUE(bar.SetButtonControl(1, combo));
  ASSERT_TRUE(bar.SetButtonControl(2, slider));
  bar.EnableDocking(CBRS_ALIGN_ANY);
  frame_->EnableDocking(CBRS_ALIGN_ANY);
  ASSERT_TRUE(frame_->DockControlBar(&bar, CBRS_ALIGN_TOP));
  frame_->ShowControlBar(&bar, true);
  // 600 pixels leave room for both controls (220 together) and the two buttons in one row, which
  // the left-to-right checks rely on.
  frame_->MoveWindow(40, 40, 600, 300);
  PumpFor(300);

  // In the separators' places, in order between the two buttons, at their widths.
  EXPECT_EQ(tools->GetToolPos(WxIdFromCommand(40020)), 0);
  // Looking up the control's own id gives the separator's index: the control replaced it rather
  // than being added as a fifth tool.
  EXPECT_EQ(tools->GetToolPos(combo->GetId()), 1);
  EXPECT_EQ(tools->GetToolPos(slider->GetId()), 2);
  EXPECT_EQ(tools->GetToolPos(WxIdFromCommand(32825)), 3);
  const wxRect barRect = tools->GetScreenRect();
  const wxRect comboRect = combo->GetScreenRect();
  const wxRect sliderRect = slider->GetScreenRect();
  EXPECT_TRUE(combo->IsShownOnScreen());
  EXPECT_TRUE(slider->IsShownOnScreen());
  EXPECT_EQ(comboRect.width, 120);
  EXPECT_EQ(sliderRect.width, 100);
  EXPECT_GT(comboRect.x, barRect.x) << "a button before it";
  // GetRight() is the last pixel inside the rectangle: a combo box at x = 30 and 120 wide ends at
  // 149, and a slider starting at 150 passes.
  EXPECT_GE(sliderRect.x, comboRect.GetRight());
  EXPECT_LT(sliderRect.GetRight(), barRect.GetRight()) << "a button after it";
  EXPECT_TRUE(barRect.Contains(comboRect.GetTopLeft()) && barRect.Contains(sliderRect.GetTopLeft()));

  // Keys on the slider move it; the step and its end reach the bar as WM_HSCROLL.
  wxUIActionSimulator input;
  // Simulated keys go to whatever has the focus, so the focus has to arrive, during the pumping,
  // before End is sent.
  slider->SetFocus();
  PumpFor(100);
  input.Char(WXK_END);
  PumpFor(200);
  EXPECT_EQ(slider->GetValue(), 10);
  const WPARAM bottom = MAKEWPARAM(TB_BOTTOM, 0);
  const WPARAM end = MAKEWPARAM(TB_ENDTRACK, 0);
  const LPARAM control = reinterpret_cast<LPARAM>(static_cast<HWND>(WrapWx(slider)));
  // Exactly two messages, the jump to the end first and the end of tracking second, each carrying
  // the slider's handle so that the bar can tell which control scrolled.
  EXPECT_EQ(bar.scrolls, (std::vector<std::pair<WPARAM, LPARAM>>{{bottom, control}, {end, control}}));

  // A choice in the combo box reaches the frame as CBN_SELCHANGE of its id.
  combo->SetFocus();
  PumpFor(100);
  EXPECT_TRUE(input.Select("Far"));
  PumpFor(200);
  EXPECT_EQ(combo->GetSelection(), 1);
  // Stops here if nothing came, because back() on an empty vector is undefined. Only the last
  // notification is checked, so earlier ones do no harm.
  ASSERT_FALSE(frame_->notifications.empty());
  const auto& change = frame_->notifications.back();
  EXPECT_EQ(change.id, 5001u);
  EXPECT_EQ(change.code, CBN_SELCHANGE);
  EXPECT_EQ(change.control, reinterpret_cast<LPARAM>(static_cast<HWND>(WrapWx(combo))));
}

TEST_F(GuiTest, ToolbarButtonsFollowTheRouteAndSendCommands) {
  WriteStrip(folder_->Path() + "/bar.bmp");
  CToolBar bar;
  ASSERT_TRUE(bar.CreateEx(frame_, 4001));
  EXPECT_FALSE(bar.LoadToolBar(999));
  ASSERT_TRUE(bar.LoadToolBar(136));
  // The count and the indexes include the separator, which is why the second button is at index 2.
  ASSERT_EQ(bar.GetCount(), 4);
  EXPECT_EQ(bar.GetButtonStyle(1), TBBS_SEPARATOR);
  EXPECT_EQ(bar.GetItemID(2), 33001u);
  EXPECT_FALSE(bar.LoadImages("IDB_MISSING", kGreen));
  ASSERT_TRUE(bar.LoadImages("IDB_TEST_BAR", kGreen));
  // The 48-pixel strip cut into 16-pixel images gives 3.
  EXPECT_EQ(bar.GetImageCount(), 3);

  // The second button (after the separator) shows the second image, green masked out.
  const wxImage image =
      bar.GetToolBarCtrl()->FindById(WxIdFromCommand(33001))->GetNormalBitmap().ConvertToImage();
  // Separators use up no image, so the button at index 2 gets image 1. Pixel (2, 2) lies in the
  // green quarter; (12, 12) has blue 255 and red 0, which rules out both the red and the white
  // image.
  EXPECT_TRUE(image.IsTransparent(2, 2));
  EXPECT_FALSE(image.IsTransparent(12, 12));
  EXPECT_EQ(image.GetBlue(12, 12), 255);
  EXPECT_EQ(image.GetRed(12, 12), 0);

  bar.EnableDocking(CBRS_ALIGN_ANY);
  frame_->EnableDocking(CBRS_ALIGN_ANY);
  ASSERT_TRUE(frame_->DockControlBar(&bar));
  frame_->ShowControlBar(&bar, true);
  PumpFor(100);
  EXPECT_TRUE(bar.IsWindowVisible());

  frame_->check32825 = 1;
  // The idle call runs the update route, which carries check32825 over to the button. The states
  // below are read only after it.
  app_->OnIdle(0);
  const struct {
    unsigned id;
    bool enabled;
    bool checked;
  } states[] = {{40020, true, false}, {33001, false, false}, {32825, true, true}};
  for (const auto& state : states) {
    EXPECT_EQ(bar.IsButtonEnabled(state.id), state.enabled) << state.id;
    EXPECT_EQ(bar.IsButtonChecked(state.id), state.checked) << state.id;
  }

  // 40020 is unchecked, so its click reports 1; 32825 is checked, so its click reports 0. Neither
  // report may change the button, and both commands must reach the frame in click order.
  ClickTool(bar, 40020);
  ClickTool(bar, 32825);
  EXPECT_EQ(frame_->commands, (std::vector<unsigned>{40020, 32825}));
  EXPECT_FALSE(bar.IsButtonChecked(40020)) << "a click leaves the check to the update route";
  EXPECT_TRUE(bar.IsButtonChecked(32825));
}

TEST_F(GuiTest, BarLayoutIsKeptInTheProfileAndRestored) {
  // Set up before the first profile access, so that LoadBarState has no saved layout to find.
  ScopedTestHome home;
  const unsigned ids[] = {40020, ID_SEPARATOR, 32825};
  CToolBar main;
  CToolBar play;
  ASSERT_TRUE(main.CreateEx(frame_, 4001));
  ASSERT_TRUE(play.CreateEx(frame_, 4002));
  main.SetButtons(ids, 3);
  play.SetButtons(ids, 1);
  main.EnableDocking(CBRS_ALIGN_ANY);
  play.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
  frame_->EnableDocking(CBRS_ALIGN_ANY);
  EXPECT_FALSE(frame_->LoadBarState("Bars\\")) << "nothing saved yet";
  // The main bar is docked first because the other one is placed relative to it.
  ASSERT_TRUE(frame_->DockControlBar(&main, CBRS_ALIGN_TOP));
  ASSERT_TRUE(frame_->DockControlBarLeftOf(&play, &main));
  frame_->ShowControlBar(&main, true);
  frame_->ShowControlBar(&play, true);
  PumpFor(100);

  const auto rect = [](CWnd& w) { return w.GetWindowRect(); };
  EXPECT_EQ(rect(play).top, rect(main).top) << "one row";
  EXPECT_GE(rect(play).left, rect(main).right);
  EXPECT_GE(rect(*view_).top, rect(main).bottom) << "the view below the row";

  EXPECT_FALSE(frame_->DockControlBar(&play, CBRS_ALIGN_LEFT)) << "play docks only top or bottom";
  ASSERT_TRUE(frame_->DockControlBar(&main, CBRS_ALIGN_LEFT));
  frame_->ShowControlBar(&play, false);
  PumpFor(100);
  EXPECT_GE(rect(*view_).left, rect(main).right) << "the view right of the bar";
  EXPECT_FALSE(play.IsWindowVisible());
  ASSERT_TRUE(frame_->SaveBarState("Bars\\"));
  EXPECT_FALSE(ProfileGetString("Bars\\", "Layout").empty());

  // Undoes both saved facts, main on the left and play hidden, so that the load has something to
  // restore. The ASSERTs confirm this changed layout first; without them a load that did nothing
  // could pass.
  ASSERT_TRUE(frame_->DockControlBar(&main, CBRS_ALIGN_TOP));
  frame_->ShowControlBar(&play, true);
  PumpFor(100);
  ASSERT_GE(rect(*view_).top, rect(main).bottom);
  ASSERT_TRUE(play.IsWindowVisible());

  ASSERT_TRUE(frame_->LoadBarState("Bars\\"));
  PumpFor(100);
  EXPECT_GE(rect(*view_).left, rect(main).right) << "back on the left";
  // A view beside the bar starts above the bar's bottom edge; under a top row it would start at or
  // below it. Together with the check before, this tells the two layouts apart.
  EXPECT_LT(rect(*view_).top, rect(main).bottom);
  EXPECT_FALSE(play.IsWindowVisible()) << "and the hidden bar hidden again";
}

}  // namespace gui_test
