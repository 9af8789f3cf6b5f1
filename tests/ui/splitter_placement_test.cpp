// A frame split into two panes, its placement and its tracking limits.
#include <wx/window.h>

#include "ui/splitter_wnd.h"
#include "ui/gui_fixture.h"

using gui_test::GuiTest;
using gui_test::RecordingView;

namespace {

class SplitFrame : public CFrameWnd {
 public:
  SplitFrame() {
    // Sets the smallest size the user, or MoveWindow, may give the frame.
    AddMessage(WM_GETMINMAXINFO, [](WPARAM, LPARAM lParam) -> LRESULT {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize = POINT{256, 256};
      return 0;
    });
  }
  // Builds one row of two columns with ideal and minimum widths. A failed pane stops the creation
  // with false. The left view's type is fixed here, while the right one comes from the creation
  // context, as in a frame with a single view.
  bool OnCreateClient(CCreateContext* context) override {
    if (!splitter.CreateStatic(this, 1, 2)) return false;
    splitter.SetColumnInfo(0, 120, 70);
    splitter.SetColumnInfo(1, 300, 0);
    if (!splitter.CreateView(0, 0, [] { return new RecordingView; }, SIZE{120, 0}, context) ||
        !splitter.CreateView(0, 1, context->m_newView, SIZE{300, 0}, context)) {
      return false;
    }
    // The cast relies on both panes having been created by CreateView, so this must follow the
    // calls above.
    SetActiveView(static_cast<CView*>(splitter.GetPane(0, 1)));
    return true;
  }
  CSplitterWnd splitter;
};

}  // namespace

TEST_F(GuiTest, SplitFramePlacementAndTrackingLimits) {
  CDocument document;
  // The document lives on the stack and must not delete itself when the frame's views go.
  document.m_bAutoDelete = false;
  auto* frame = new SplitFrame;
  CCreateContext context;
  context.m_pCurrentDoc = &document;
  context.m_newView = [] { return new RecordingView; };
  ASSERT_TRUE(frame->LoadFrame(128, &context));
  frame->MoveWindow(100, 100, 600, 400);
  frame->ShowWindow(SW_SHOWNORMAL);
  PumpFor(200);

  // Both panes received the same context, so both views are attached to the one document.
  EXPECT_EQ(document.GetViews().size(), 2u);
  EXPECT_EQ(frame->GetActiveView(), frame->splitter.GetPane(0, 1));
  int current = 0, minimum = 0;
  frame->splitter.GetColumnInfo(0, current, minimum);
  EXPECT_EQ(current, 120);
  EXPECT_EQ(minimum, 70);
  EXPECT_EQ(static_cast<CView*>(frame->splitter.GetPane(0, 0))->GetParentFrame(), frame);

  // The limit from WM_GETMINMAXINFO has become the wxWidgets minimum size, so the 100 x 100 asked
  // for next ends up at least 256 wide.
  EXPECT_EQ(frame->GetWxWindow()->GetMinSize(), wxSize(256, 256));
  frame->MoveWindow(10, 10, 100, 100);
  PumpFor(100);
  EXPECT_GE(frame->GetWindowRect().right - frame->GetWindowRect().left, 256);

  WINDOWPLACEMENT placement;
  placement.showCmd = SW_SHOWNORMAL;
  // The size must come back whole although it exceeds the screen: 1288 + 8 = 1296 wide and 1032 +
  // 30 = 1062 high. Only the size is compared, not the position.
  placement.rcNormalPosition = RECT{-8, -30, 1288, 1032};  // larger than the screen
  ASSERT_TRUE(frame->SetWindowPlacement(placement));
  PumpFor(200);
  WINDOWPLACEMENT read;
  ASSERT_TRUE(frame->GetWindowPlacement(read));
  EXPECT_EQ(read.showCmd, static_cast<std::uint32_t>(SW_SHOWNORMAL));
  EXPECT_EQ(read.rcNormalPosition.right - read.rcNormalPosition.left, 1296);
  EXPECT_EQ(read.rcNormalPosition.bottom - read.rcNormalPosition.top, 1062);
  frame->DestroyWindow();
  // The destruction may need the event loop to finish; after that both views must have left the
  // document.
  PumpFor(50);
  EXPECT_TRUE(document.GetViews().empty());
}
