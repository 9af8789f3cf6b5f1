// How the MAIN and FILE streams reach the windows: the main window's status pane and Exit
// command, the view's redraw, the display, the document's path and recent files.
#include <gtest/gtest.h>

#include "app/interactive/interactive_app.h"
#include "app/interactive/program_host.h"
#include "app/main_window/main_wnd_fixture.h"
#include "common/null_render.h"
#include "ui/command_ids.h"

namespace {

// A renderer that makes no device but reports itself valid, for the status text call, which is
// made while g_render points to it.
struct ValidRender : NullRender {
  int IsValid() override { return 1; }
};

// The window of the program's own application object.
class ProgramHostTest : public MainWndTest {
 protected:
  std::unique_ptr<CWinApp> MakeApp() override { return std::make_unique<CInteractiveApp>(); }
};

TEST_F(ProgramHostTest, ReachesTheMainWindowAndTheView) {
  ProgramHost host;
  ValidRender render;
  // g_render is a plain pointer to this local object, so it is cleared again right after the
  // status text; left set, it would dangle once the test body returns and the fixture tears the
  // window down.
  g_render = &render;
  EXPECT_TRUE(host.ShowStatusText("Loading house.vxq"));
  EXPECT_EQ(frame->statusBar.GetPaneText(1), "Loading house.vxq");
  g_render = nullptr;

  // Cleared first, so that the 1 below can only come from RedrawView.
  g_view->isChanged = 0;
  host.RedrawView();
  EXPECT_EQ(g_view->isChanged, 1);

  std::string display;
  int width = 0, height = 0;
  ASSERT_TRUE(host.DescribeDisplay(display, width, height));
  EXPECT_EQ(width, PrimaryDisplayFacts().width);
  EXPECT_EQ(height, PrimaryDisplayFacts().height);

  // The command is only queued. The test takes it out of the queue itself, so the frame never
  // handles it and the window is still there for the fixture's teardown.
  EXPECT_TRUE(host.PostExitCommand());
  MSG posted{};
  ASSERT_TRUE(PeekUiMessage(posted, PM_REMOVE));
  EXPECT_EQ(posted.hwnd, frame->GetSafeHwnd());
  EXPECT_EQ(posted.message, static_cast<std::uint32_t>(WM_COMMAND));
  EXPECT_EQ(posted.wParam, ID_APP_EXIT);
}

TEST_F(ProgramHostTest, ALoadedFileBecomesTheDocumentsPathAndTheFirstRecentFile) {
  app_->LoadStdProfileSettings(9);
  ProgramHost host;
  host.RegisterRecentFile("/scenes/house.vxq");
  host.RegisterRecentFile("/scenes/garden.vxq");
  EXPECT_EQ(g_doc->GetPathName(), "/scenes/garden.vxq");
  // Reading the profile again makes the checks look at what was stored: the file registered last
  // is File1 and the earlier one has moved down to File2.
  ProfileReload();
  EXPECT_EQ(ProfileGetString("Recent File List", "File1", ""), "/scenes/garden.vxq");
  EXPECT_EQ(ProfileGetString("Recent File List", "File2", ""), "/scenes/house.vxq");
}

TEST_F(ProgramHostTest, WithoutAMainWindowNothingIsReached) {
  frame->DestroyWindow();
  PumpFor(50);
  ASSERT_EQ(g_mainWnd, nullptr);
  ProgramHost host;
  EXPECT_FALSE(host.PostExitCommand());
  EXPECT_FALSE(host.ShowStatusText("nobody reads this"));
}

}  // namespace
