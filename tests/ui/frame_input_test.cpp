// Frames, menus, accelerators and input through the toolkit and XTest (wx's simulator).
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "ui/menu.h"
#include "ui/gui_fixture.h"

using gui_test::GuiTest;
using gui_test::Received;

namespace {

// Keeps the order of arrival and drops wParam, so that one comparison checks a whole message
// sequence, its length included.
std::vector<std::uint32_t> Messages(const std::vector<Received>& received) {
  std::vector<std::uint32_t> messages;
  for (const Received& r : received) messages.push_back(r.message);
  return messages;
}

}  // namespace

TEST_F(GuiTest, KeysReachTheViewAsKeyAndCharMessages) {
  const RECT view = view_->GetWindowRect();
  wxUIActionSimulator input;
  // GetWindowRect answers in screen coordinates, which the simulator needs; the middle keeps the
  // pointer clear of the view's edges.
  input.MouseMove((view.left + view.right) / 2, (view.top + view.bottom) / 2);
  PumpFor(100);
  view_->SetFocus();
  PumpFor(100);
  // Cleared after the pumping, so whatever the pointer and the focus change caused is gone and
  // index 0 is the first key's WM_KEYDOWN.
  view_->received.clear();
  input.Char('a');
  input.Char(WXK_ESCAPE);
  PumpFor(300);
  // An ASSERT, because the indexes 0, 1 and 3 below may be read only when all six messages came.
  ASSERT_EQ(Messages(view_->received),
            (std::vector<std::uint32_t>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
  // The key message carries the virtual key, 'A' (0x41) even without Shift, while WM_CHAR carries
  // the typed character 'a' (0x61).
  EXPECT_EQ(view_->received[0].wParam, static_cast<WPARAM>('A'));
  EXPECT_EQ(view_->received[1].wParam, static_cast<WPARAM>('a'));
  EXPECT_EQ(view_->received[3].wParam, VK_ESCAPE);
}

TEST_F(GuiTest, AcceleratorsTakeTheirKeysBeforeTheView) {
  const RECT view = view_->GetWindowRect();
  wxUIActionSimulator input;
  input.MouseMove((view.left + view.right) / 2, (view.top + view.bottom) / 2);
  view_->SetFocus();
  PumpFor(100);
  view_->received.clear();
  input.Char(WXK_F8);
  input.Char(WXK_RETURN, wxMOD_ALT);
  PumpFor(300);
  // The fixture's table gives 32825 to key 0x77 (VK_F8) and 4008 to 0x0D (VK_RETURN) with ALT, so
  // the two strokes must run the handlers in this order.
  EXPECT_EQ(frame_->commands, (std::vector<unsigned>{32825, 4008}));
  for (const Received& r : view_->received) {
    // Key-down messages alone are checked: the view may still get the releases and the press of
    // Alt itself.
    EXPECT_FALSE((r.message == WM_KEYDOWN || r.message == WM_SYSKEYDOWN) &&
                 (r.wParam == VK_F8 || r.wParam == VK_RETURN))
        << "the view saw an accelerator key";
  }
}

TEST_F(GuiTest, DoubleClickArrivesAsDownUpDoubleClickUp) {
  const RECT view = view_->GetWindowRect();
  wxUIActionSimulator input;
  input.MouseMove((view.left + view.right) / 2, (view.top + view.bottom) / 2);
  PumpFor(100);
  view_->received.clear();
  input.MouseDblClick();
  PumpFor(300);
  // The second press comes as WM_LBUTTONDBLCLK in place of a second WM_LBUTTONDOWN. The recording
  // view leaves out WM_MOUSEMOVE, so pointer moves cannot disturb the sequence.
  EXPECT_EQ(Messages(view_->received),
            (std::vector<std::uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
}

TEST_F(GuiTest, OpeningAPopupUpdatesItsItemsAlongTheRoute) {
  wxMenu* file = frame_->GetMenuBar()->GetMenu(0);
  // The event is built by hand and processed at once, so the items can be checked without pumping
  // or showing a popup.
  wxMenuEvent open(wxEVT_MENU_OPEN, 0, file);
  open.SetEventObject(frame_->GetWxFrame());
  frame_->GetWxFrame()->ProcessWindowEvent(open);
  CMenu menu(file);
  EXPECT_EQ(menu.GetMenuItemID(0), 57600) << "ids from 0x7FFF up keep their number";
  EXPECT_TRUE(file->FindItemByPosition(0)->IsEnabled()) << "the application handles New";
  EXPECT_TRUE(file->FindItemByPosition(1)->IsEnabled()) << "the frame handles 40020";
  EXPECT_FALSE(file->FindItemByPosition(2)->IsEnabled()) << "nobody handles 4000";
  // Position 4, since the separator takes position 3.
  EXPECT_FALSE(file->FindItemByPosition(4)->IsEnabled()) << "an empty recent-file list";
}

TEST_F(GuiTest, MenuCommandsWithLargeIdsReachTheirHandlers) {
  // 40020 lies above 32767, the top of wx's id range, so the command goes through WxIdFromCommand
  // before it can be an event's id.
  wxCommandEvent chosen(wxEVT_MENU, WxIdFromCommand(40020));
  chosen.SetEventObject(frame_->GetWxFrame());
  frame_->GetWxFrame()->ProcessWindowEvent(chosen);
  EXPECT_EQ(frame_->commands, (std::vector<unsigned>{40020}));
}

TEST_F(GuiTest, DroppedFilesOpenAsTheDocument) {
  const std::vector<std::string> files = {folder_->Path() + "/first.vxq", folder_->Path() + "/second.vxq"};
  // Here wParam is a pointer to a vector of paths, which has to stay alive until the handler has
  // read it.
  frame_->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&files), 0);
  CDocument* document = frame_->GetActiveDocument();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->GetPathName(), files.back());
}

TEST_F(GuiTest, ClosingTheMainWindowEndsTheLoop) {
  // Posted, not sent, so that the close is handled by the pumping below.
  frame_->PostMessage(WM_CLOSE);
  const std::uint32_t start = TimeMs();
  bool quit = false;
  // The signed difference keeps the two-second limit right when the millisecond counter wraps; it
  // is checked between calls of PumpMessage.
  while (!quit && static_cast<std::int32_t>(TimeMs() - start) < 2000) {
    quit = !app_->PumpMessage();
  }
  EXPECT_TRUE(quit);
  EXPECT_EQ(app_->m_pMainWnd, nullptr);
}
