// Docking toolbars: buttons and images from resources, the update route, commands, and
// the layout kept in the profile.
#include "platform/ui/tool_bar.h"

#include <wx/image.h>
#include <wx/toolbar.h>

#include "gui_fixture.h"
#include "platform/profile.h"
#include "platform/ui/menu.h"
#include "platform/scoped_test_home.h"

namespace gui_test {
namespace {

constexpr COLORREF kGreen = 0x0000FF00;

// A strip of three 16 x 16 images: red, blue, white, each with a green top-left quarter.
void WriteStrip(const std::string& path) {
  wxImage strip(48, 16);
  const unsigned char colours[3][3] = {{255, 0, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int x = 0; x < 48; ++x) {
    for (int y = 0; y < 16; ++y) {
      const auto* c = colours[x / 16];
      if (x % 16 < 8 && y < 8) {
        strip.SetRGB(x, y, 0, 255, 0);
      } else {
        strip.SetRGB(x, y, c[0], c[1], c[2]);
      }
    }
  }
  ASSERT_TRUE(strip.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_BMP));
}

void ClickTool(CToolBar& bar, unsigned id) {
  wxCommandEvent click(wxEVT_TOOL, WxIdFromCommand(id));
  click.SetEventObject(bar.GetToolBarCtrl());
  click.SetInt(bar.IsButtonChecked(id) ? 0 : 1);  // a toggle tool reports its new state
  bar.GetToolBarCtrl()->ProcessWindowEvent(click);
}

}  // namespace

TEST_F(GuiTest, ToolbarButtonsFollowTheRouteAndSendCommands) {
  WriteStrip(folder_->Path() + "/bar.bmp");
  CToolBar bar;
  ASSERT_TRUE(bar.CreateEx(frame_, 4001));
  EXPECT_FALSE(bar.LoadToolBar(999));
  ASSERT_TRUE(bar.LoadToolBar(136));
  ASSERT_EQ(bar.GetCount(), 4);
  EXPECT_EQ(bar.GetButtonStyle(1), TBBS_SEPARATOR);
  EXPECT_EQ(bar.GetItemID(2), 33001u);
  EXPECT_FALSE(bar.LoadImages("IDB_MISSING", kGreen));
  ASSERT_TRUE(bar.LoadImages("IDB_TEST_BAR", kGreen));
  EXPECT_EQ(bar.GetImageCount(), 3);

  // The second button (after the separator) shows the second image, green masked out.
  const wxImage image =
      bar.GetToolBarCtrl()->FindById(WxIdFromCommand(33001))->GetNormalBitmap().ConvertToImage();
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

  ClickTool(bar, 40020);
  ClickTool(bar, 32825);
  EXPECT_EQ(frame_->commands, (std::vector<unsigned>{40020, 32825}));
  EXPECT_FALSE(bar.IsButtonChecked(40020)) << "a click leaves the check to the update route";
  EXPECT_TRUE(bar.IsButtonChecked(32825));
}

TEST_F(GuiTest, BarLayoutIsKeptInTheProfileAndRestored) {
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

  ASSERT_TRUE(frame_->DockControlBar(&main, CBRS_ALIGN_TOP));
  frame_->ShowControlBar(&play, true);
  PumpFor(100);
  ASSERT_GE(rect(*view_).top, rect(main).bottom);
  ASSERT_TRUE(play.IsWindowVisible());

  ASSERT_TRUE(frame_->LoadBarState("Bars\\"));
  PumpFor(100);
  EXPECT_GE(rect(*view_).left, rect(main).right) << "back on the left";
  EXPECT_LT(rect(*view_).top, rect(main).bottom);
  EXPECT_FALSE(play.IsWindowVisible()) << "and the hidden bar hidden again";
}

}  // namespace gui_test
