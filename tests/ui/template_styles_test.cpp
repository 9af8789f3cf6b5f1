// Controls that take their behaviour from the styles of the dialog's (or page's)
// template: spins finding their buddy, icon buttons hiding their text; and the scroll
// messages of sliders and scroll bars, whose drags and key steps end with SB_ENDSCROLL.
#include <wx/app.h>
#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/uiaction.h>

#include "platform/message_box.h"
#include "ui/button.h"
#include "ui/property_sheet.h"
#include "ui/scroll_messages.h"
#include "ui/spin_button_ctrl.h"
#include "ui/controls_fixture.h"

namespace gui_test {
namespace {

// Each edit field stands directly before its spin, which is the order automatic pairing relies on.
// The three rows differ in style: pairing with number, pairing alone, written with spaces around
// the name, and none. Sliders run from 0 to 10. The scroll bar has range 10 and thumb 2, so its
// last position is 8. Dialog 410 serves most tests and panel 411 the property page.
constexpr const char* kStyleResources = R"(<?xml version="1.0"?>
<resource>
  <object class="wxDialog" name="410">
    <title>Styles</title>
    <object class="wxBoxSizer"><orient>wxVERTICAL</orient>
      <object class="sizeritem"><object class="wxBoxSizer"><orient>wxHORIZONTAL</orient>
        <object class="sizeritem"><object class="wxTextCtrl" name="1201"/></object>
        <object class="sizeritem"><object class="wxSpinButton" name="1202"><style>wxSP_VERTICAL</style>
          <winstyle>UDS_AUTOBUDDY|UDS_SETBUDDYINT</winstyle></object></object>
      </object></object>
      <object class="sizeritem"><object class="wxBoxSizer"><orient>wxHORIZONTAL</orient>
        <object class="sizeritem"><object class="wxTextCtrl" name="1203"/></object>
        <object class="sizeritem"><object class="wxSpinButton" name="1204"><style>wxSP_VERTICAL</style>
          <winstyle> UDS_AUTOBUDDY </winstyle></object></object>
      </object></object>
      <object class="sizeritem"><object class="wxBoxSizer"><orient>wxHORIZONTAL</orient>
        <object class="sizeritem"><object class="wxTextCtrl" name="1205"/></object>
        <object class="sizeritem"><object class="wxSpinButton" name="1206"><style>wxSP_VERTICAL</style></object></object>
      </object></object>
      <object class="sizeritem"><object class="wxButton" name="1207"><label>Hidden Text</label>
        <winstyle>BS_ICON</winstyle></object></object>
      <object class="sizeritem"><object class="wxButton" name="1208"><label>Shown Text</label></object></object>
      <object class="sizeritem"><object class="wxSlider" name="1209"><value>0</value><min>0</min><max>10</max>
        <size>200,-1</size></object></object>
      <object class="sizeritem"><object class="wxSlider" name="1210"><value>0</value><min>0</min><max>10</max>
        <size>-1,120</size><style>wxSL_VERTICAL</style></object></object>
      <object class="sizeritem"><flag>wxEXPAND</flag><object class="wxStaticText" name="1214"><label>Centred</label>
        <style>wxALIGN_CENTRE_HORIZONTAL</style></object></object>
      <object class="sizeritem"><flag>wxEXPAND</flag><object class="wxStaticText" name="1215"><label>Centred</label>
        <winstyle>SS_CENTER</winstyle></object></object>
      <object class="sizeritem"><flag>wxEXPAND</flag><object class="wxStaticText" name="1216"><label>Left</label></object></object>
      <object class="sizeritem"><object class="wxScrollBar" name="1213"><value>0</value><range>10</range>
        <thumbsize>2</thumbsize><pagesize>2</pagesize><size>-1,120</size><style>wxSB_VERTICAL</style></object></object>
    </object>
  </object>
  <object class="wxPanel" name="411">
    <object class="wxBoxSizer"><orient>wxHORIZONTAL</orient>
      <object class="sizeritem"><object class="wxTextCtrl" name="1211"/></object>
      <object class="sizeritem"><object class="wxSpinButton" name="1212"><style>wxSP_VERTICAL</style>
        <winstyle>UDS_AUTOBUDDY|UDS_SETBUDDYINT</winstyle></object></object>
    </object>
  </object>
  <object class="wxIcon" name="179">left.bmp</object>
</resource>
)";

// GTK 3 draws the spin's arrows side by side: "+" on the right.
POINT UpArrow(CWnd& spin) {
  // The middle of the right half, measured from a client area that starts at 0.
  const RECT area = spin.GetClientRect();
  return POINT{area.right * 3 / 4, area.bottom / 2};
}

// The dialog notes its scroll messages and slider notifications as text: "H1:0" is
// WM_HSCROLL with code 1 and position 0; a run of SB_THUMBTRACK is one "H5".
class StylesDialog : public CDialog {
 public:
  explicit StylesDialog(CWnd* parent) : CDialog(410, parent) {
    // One handler serves both directions; message is captured by value because the loop variable
    // is gone when a scroll arrives.
    for (const std::uint32_t message : {WM_HSCROLL, WM_VSCROLL}) {
      AddMessage(message, [this, message](WPARAM wParam, LPARAM lParam) {
        // The test must set scrolled to the control it is about to operate, as each message has to
        // carry that control.
        EXPECT_EQ(lParam, reinterpret_cast<LPARAM>(GetDlgItem(scrolled)));
        std::string entry = std::string(message == WM_HSCROLL ? "H" : "V") + std::to_string(LOWORD(wParam));
        // The number and positions of tracking messages vary with the speed of a drag, so the
        // position is left out and equal neighbours are merged below. Other codes keep theirs.
        if (LOWORD(wParam) != SB_THUMBTRACK) entry += ":" + std::to_string(HIWORD(wParam));
        if (heard.empty() || heard.back() != entry) heard.push_back(entry);
        return LRESULT{0};
      });
    }
    // Registered for the two sliders only, so "released" appears in a slider's drag and not in the
    // scroll bar's.
    for (const unsigned slider : {1209u, 1210u}) {
      AddNotifyHandler(slider, NM_RELEASEDCAPTURE, [this](NMHDR*, LRESULT*) { heard.push_back("released"); });
    }
  }
  int scrolled = 0;
  std::vector<std::string> heard;
};

class TemplateStylesTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // A skip or a failed assertion in the base SetUp returns only from that function, so it has to
    // be checked here before its results are used.
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string path = folder_->Path() + "/styles.xrc";
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // Load reads it.
    std::ofstream(path) << kStyleResources;
    ASSERT_TRUE(resources_.Load(path));
    // Must come before the dialog is created, since template 410 is looked up in this file.
    AfxSetResourceFile(&resources_);
    dialog_ = std::make_unique<StylesDialog>(frame_);
    ASSERT_TRUE(dialog_->Create(410, frame_));
    dialog_->ShowWindow(SW_SHOW);
    PumpFor(300);
  }
  void TearDown() override {
    // The dialog goes first, because its parent frame_ belongs to the base fixture.
    dialog_.reset();
    ControlsTest::TearDown();
  }

  // Pixels dark enough to be text.
  static int DarkPixels(CWnd& window) {
    int dark = 0;
    for (const std::string& colour : ScreenColours(window, window.GetClientRect())) {
      // Colours come as "#RRGGBB": the hash is cut off and the rest read as hexadecimal. All three
      // channels must be below 110, so "#404040" counts as text, while pure red does not, its red
      // channel being 255.
      const unsigned long rgb = std::stoul(colour.substr(1), nullptr, 16);
      if (((rgb >> 16) & 0xFF) < 110 && ((rgb >> 8) & 0xFF) < 110 && (rgb & 0xFF) < 110) ++dark;
    }
    return dark;
  }

  CResourceFile resources_;
  std::unique_ptr<StylesDialog> dialog_;
};

// Clicks each spin as the template made it, then attaches the test's own objects to the first pair
// and checks that style and pairing survive.
TEST_F(TemplateStylesTest, SpinsTakeTheControlBeforeThemAsBuddyAndWorkWithoutCode) {
  const struct {
    int spin;
    int edit;
    std::uint32_t style;
    bool buddy;
    const char* textAfterUp;
  } cases[] = {
      {1202, 1201, UDS_AUTOBUDDY | UDS_SETBUDDYINT, true, "1"},
      {1204, 1203, UDS_AUTOBUDDY, true, ""},
      {1206, 1205, 0, false, ""},
  };
  for (const auto& c : cases) {
    // The cast shows that the dialog itself supplies a spin object for such a control, without any
    // class attached by the test.
    auto* spin = dynamic_cast<CSpinButtonCtrl*>(dialog_->GetDlgItem(c.spin));
    ASSERT_NE(spin, nullptr) << c.spin;
    EXPECT_EQ(spin->GetStyle(), c.style) << c.spin;
    EXPECT_EQ(spin->GetBuddy(), c.buddy ? dialog_->GetDlgItem(c.edit) : nullptr) << c.spin;
    dialog_->scrolled = c.spin;
    ClickAt(*spin, UpArrow(*spin));
    PumpFor(200);  // past the double-click time
    // The second spin has a buddy but no UDS_SETBUDDYINT, so its field stays empty although the
    // position moved to 1.
    EXPECT_EQ(dialog_->GetDlgItemText(c.edit), c.textAfterUp) << c.spin;
    // Code 4 is SB_THUMBPOSITION with the new position 1, and it is sent with or without a buddy.
    EXPECT_EQ(dialog_->heard, (std::vector<std::string>{"V4:1"})) << c.spin;
    dialog_->heard.clear();
  }

  // Classes taking the spin and its buddy over keep the template's styles and the pair.
  CSpinButtonCtrl spin;
  CWnd edit;
  ASSERT_TRUE(spin.SubclassDlgItem(1202, dialog_.get()));
  EXPECT_EQ(spin.GetStyle(), UDS_AUTOBUDDY | UDS_SETBUDDYINT);
  EXPECT_EQ(spin.GetBuddy(), dialog_->GetDlgItem(1201));
  ASSERT_TRUE(edit.SubclassDlgItem(1201, dialog_.get()));
  // The spin's buddy must now be the test's object and no longer the one the dialog supplied for
  // the same field.
  EXPECT_EQ(spin.GetBuddy(), &edit);
  spin.SetPos(7);
  EXPECT_EQ(edit.GetWindowText(), "7");
}

TEST_F(TemplateStylesTest, StaticsAreCentredByTheToolkitsStyleOrTheTemplates) {
  const struct {
    int id;
    bool centred;
  } cases[] = {{1214, true}, {1215, true}, {1216, false}};
  for (const auto& c : cases) {
    CWnd* label = dialog_->GetDlgItem(c.id);
    ASSERT_NE(label, nullptr) << c.id;
    // 1214 is centred by the wxWidgets style and 1215 by SS_CENTER. Each is checked both ways, so
    // either source has to show up in both the style bits and the wx flag.
    EXPECT_EQ((label->GetStyle() & SS_CENTER) != 0, c.centred) << c.id;
    EXPECT_EQ(label->GetWxWindow()->HasFlag(wxALIGN_CENTRE_HORIZONTAL), c.centred) << c.id;
  }
}

TEST_F(TemplateStylesTest, APropertyPagesSpinTakesItsBuddyToo) {
  CPropertyPage page(411, "Timing");
  CPropertySheet sheet("Options", frame_);
  sheet.AddPage(&page);
  // The results are stored in locals and checked after DoModal, because the page's controls are
  // read while the sheet is open.
  std::uint32_t style = 0;
  bool paired = false;
  std::string shown;
  wxTheApp->CallAfter([&] {
    auto* spin = dynamic_cast<CSpinButtonCtrl*>(page.GetDlgItem(1212));
    // If the spin is missing, the locals keep values that fail below, and the Cancel click is
    // still sent, so the test cannot hang in DoModal.
    if (spin) {
      style = spin->GetStyle();
      paired = spin->GetBuddy() == page.GetDlgItem(1211);
      spin->SetPos(3);
    }
    shown = page.GetDlgItemText(1211);
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(style, UDS_AUTOBUDDY | UDS_SETBUDDYINT);
  EXPECT_TRUE(paired);
  EXPECT_EQ(shown, "3");
}

// Compares a button with BS_ICON in its template to a plain one, then gives the plain one an icon.
// Text is detected by counting dark pixels on the screen.
TEST_F(TemplateStylesTest, IconButtonsShowTheIconAloneAndKeepTheirText) {
  CButton shown;
  ASSERT_TRUE(shown.SubclassDlgItem(1208, dialog_.get()));
  CWnd* hidden = dialog_->GetDlgItem(1207);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->GetStyle(), BS_ICON);
  EXPECT_EQ(shown.GetStyle(), 0u);
  EXPECT_EQ(DarkPixels(*hidden), 0) << "BS_ICON from the template: no text drawn";
  // The count only has to show that letters were drawn, so a low bound is enough for different
  // fonts.
  EXPECT_GT(DarkPixels(shown), 20) << "a plain button draws its text";

  shown.SetIcon(AfxLoadIcon(179));
  PumpFor(200);
  // Setting the icon turns BS_ICON on by itself; no call to change the style is needed.
  EXPECT_EQ(shown.GetStyle(), BS_ICON);
  EXPECT_EQ(DarkPixels(shown), 0) << "an icon set on the button replaces its text";
  const RECT area = shown.GetClientRect();
  const std::vector<std::string> colours = ScreenColours(shown, area);
  // The colours run row by row, so the middle pixel is at row * width + column: for 80 x 30 that
  // is 15 * 80 + 40 = 1240. at() throws if the capture is smaller than the area.
  EXPECT_EQ(colours.at(static_cast<std::size_t>((area.bottom / 2) * area.right + area.right / 2)), "#FF0000");
  // Only the drawing changes; the text can still be read from both buttons.
  EXPECT_EQ(hidden->GetWindowText(), "Hidden Text");
  EXPECT_EQ(shown.GetWindowText(), "Shown Text");
}

// Plays real keys and drags on two sliders and a scroll bar, and compares the control's final
// value and the exact run of messages the dialog heard.
TEST_F(TemplateStylesTest, SliderAndScrollBarDragsAndKeyStepsEndWithEndScroll) {
  CWnd* across = dialog_->GetDlgItem(1209);
  CWnd* upright = dialog_->GetDlgItem(1210);
  ASSERT_NE(across, nullptr);
  ASSERT_NE(upright, nullptr);
  wxUIActionSimulator input;
  // Returns an action to run later from the table. The control and the key are copied into it,
  // while input is referred to and must outlive it. Focus is set first because the simulated key
  // goes to the focused window.
  const auto key = [&](CWnd* slider, int code) {
    return [&input, slider, code] {
      slider->SetFocus();
      input.Char(code);
    };
  };
  CWnd* bar = dialog_->GetDlgItem(1213);
  ASSERT_NE(bar, nullptr);
  // Drags from near the start of a control to past its end.
  const auto drag = [&](CWnd* control) {
    return [&input, control, this] {
      const RECT rect = control->GetWindowRect();
      // The longer side gives the direction. Inside this lambda the name hides the slider called
      // across outside.
      const bool across = rect.right - rect.left > rect.bottom - rect.top;
      // Starts 10 pixels inside the near end, where the thumb lies while the value is 0.
      POINT at = across ? POINT{rect.left + 10, (rect.top + rect.bottom) / 2}
                        : POINT{(rect.left + rect.right) / 2, rect.top + 10};
      input.MouseMove(at.x, at.y);
      PumpFor(50);
      input.MouseDown();
      // Moves in steps of 20 pixels, with events pumped between them, until the pointer is more
      // than 20 past the end. From x = 10 on a control ending at 200 it stops at 230, which pushes
      // the thumb to its last position.
      while (across ? at.x <= rect.right + 20 : at.y <= rect.bottom + 20) {
        (across ? at.x : at.y) += 20;
        input.MouseMove(at.x, at.y);
        PumpFor(30);
      }
      input.MouseUp();
    };
  };
  // A slider has a value and a scroll bar a thumb position. The static_cast is valid because the
  // table holds only these two kinds of control.
  const auto value = [](CWnd* control) {
    wxWindow* window = control->GetWxWindow();
    if (auto* slider = dynamic_cast<wxSlider*>(window)) return slider->GetValue();
    return static_cast<wxScrollBar*>(window)->GetThumbPosition();
  };
  // The order matters, as each slider keeps its value: Right moves 0 to 1, End goes to 10, and
  // Home returns to 0, where the drag starts. Codes 1, 6 and 7 are line down, top and bottom, 5
  // and 4 tracking and the final position, 8 SB_ENDSCROLL. The scroll bar ends at 10 - 2 = 8.
  const struct {
    const char* what;
    CWnd* slider;
    std::function<void()> act;
    int value;
    std::vector<std::string> heard;
  } cases[] = {
      {"Right key", across, key(across, WXK_RIGHT), 1, {"H1:0", "H8:0"}},
      {"End key", across, key(across, WXK_END), 10, {"H7:0", "H8:0"}},
      {"Home key", across, key(across, WXK_HOME), 0, {"H6:0", "H8:0"}},
      {"Down key, upright", upright, key(upright, WXK_DOWN), 1, {"V1:0", "V8:0"}},
      {"drag to the far end", across, drag(across), 10, {"H5", "H4:10", "H8:0", "released"}},
      {"scroll bar dragged to the end", bar, drag(bar), 8, {"V5", "V4:8", "V8:0"}},
  };
  for (const auto& c : cases) {
    // Tells the dialog's handler which control to expect before any input is sent.
    dialog_->scrolled = c.slider->GetDlgCtrlID();
    dialog_->heard.clear();
    PumpFor(100);
    c.act();
    // Simulated input arrives through the event loop, so it is pumped before value and messages
    // are compared.
    PumpFor(300);
    EXPECT_EQ(value(c.slider), c.value) << c.what;
    EXPECT_EQ(dialog_->heard, c.heard) << c.what;
  }
}

}  // namespace
}  // namespace gui_test
