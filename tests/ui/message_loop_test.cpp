// The loop, timers and the no-display rule, without a display.
#include "ui/message_loop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "ui/dialog.h"
#include "ui/display.h"
#include "ui/doc_template.h"
#include "ui/document.h"
#include "ui/frame_wnd.h"
#include "ui/ui_trace.h"
#include "ui/win_app.h"

namespace {

// Global because Record is a plain function with no test object to write to; SetUp empties it for
// each test.
std::vector<std::string> g_trace;
void Record(const std::string& line) { g_trace.push_back(line); }

// Takes DISPLAY away for the length of a test and puts it back, so tests that follow in the same
// process still find their display.
class NoDisplay : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    // Copied into a string, since the pointer from getenv may not outlive unsetenv.
    saved_ = display ? display : "";
    unsetenv("DISPLAY");
    SetUiTraceHook(Record);
    g_trace.clear();
    // The queue outlasts a single test, so messages left by an earlier one are removed before this
    // one counts its own.
    MSG drain;
    while (PeekMessage(drain, PM_REMOVE)) {
    }
  }
  void TearDown() override {
    ClearUiTraceHook(Record);
    if (!saved_.empty()) setenv("DISPLAY", saved_.c_str(), 1);
  }
  std::string saved_;
};

// Scripts a whole run from OnIdle: call 0 posts a message, its arrival restarts the count, the
// next calls get 0 and 1, and count 1 quits with code 3.
class CountingApp : public CWinApp {
 public:
  // The first idle call posts a message, the first second-round call ends the loop.
  bool OnIdle(long count) override {
    idleCalls.push_back(count);
    // Tests the number of calls, not `count`, because count 0 comes twice and a second post would
    // restart idling again.
    if (idleCalls.size() == 1) PostThreadMessage(WM_USER + 5, 0, 0);
    if (count == 1) PostQuitMessage(3);
    return CWinApp::OnIdle(count);
  }
  bool PreTranslateMessage(MSG* msg) override {
    seen.push_back(msg->message);
    return CWinApp::PreTranslateMessage(msg);
  }
  std::vector<long> idleCalls;
  std::vector<std::uint32_t> seen;
};

}  // namespace

TEST_F(NoDisplay, WindowsRefuseAtOnceWithATraceLine) {
  EXPECT_FALSE(EnsureGui("dialog 153"));
  auto* frame = new CFrameWnd;
  EXPECT_FALSE(frame->LoadFrame(128));
  delete frame;
  CDialog dialog(153);
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_FALSE(dialog.Create(153));
  EXPECT_FALSE(GuiStarted());
  // One line for each of the four refusals, in call order, so index 2 belongs to DoModal.
  ASSERT_EQ(g_trace.size(), 4u);
  EXPECT_EQ(g_trace[0], "No display: dialog 153 refused\n");
  EXPECT_EQ(g_trace[2], "No display: dialog 153 refused\n");
}

TEST_F(NoDisplay, ANewDocumentMakesNoFrameObject) {
  CWinApp app("Test");
  int framesMade = 0;
  app.AddDocTemplate(new CSingleDocTemplate(
      128, [] { return new CDocument; }, [&framesMade] { ++framesMade; return new CFrameWnd; },
      [] { return new CView; }));
  app.OnFileNew();
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(framesMade, 0) << "a frame that cannot get a window is never made, so never lost";
  EXPECT_FALSE(GuiStarted());
}

TEST_F(NoDisplay, TimersPostWhenTheQueueIsEmptyAndStopWhenKilled) {
  SetTimer(nullptr, 7, 5);
  PostThreadMessage(WM_USER + 1, 0, 0);
  MSG msg{};
  ASSERT_TRUE(GetUiMessage(msg));
  EXPECT_EQ(msg.message, WM_USER + 1) << "posted messages come before timers";
  const std::uint32_t start = TimeMs();
  ASSERT_TRUE(GetUiMessage(msg));
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.wParam, 7u);
  // `start` is taken after the timer was set, so part of its 5 ms may have passed already; 3
  // leaves room for that.
  EXPECT_GE(static_cast<std::int32_t>(TimeMs() - start), 3);
  // One waiting WM_TIMER at most, however long nobody reads.
  SleepMs(20);
  // Four periods have gone by, yet this one read empties the queue.
  ASSERT_TRUE(PeekUiMessage(msg, PM_REMOVE));
  EXPECT_FALSE(PeekMessage(msg, PM_NOREMOVE));
  EXPECT_TRUE(KillTimer(nullptr, 7));
  // Two periods, long enough for a timer still running to show itself.
  SleepMs(10);
  EXPECT_FALSE(PeekUiMessage(msg, PM_REMOVE));
}

TEST_F(NoDisplay, RunPumpsThreadMessagesIdlesAndEndsWithTheQuitCode) {
  CountingApp app;
  EXPECT_EQ(app.Run(), 3);
  // WM_QUIT ends the loop without passing through PreTranslateMessage, so only the posted message
  // is seen.
  EXPECT_EQ(app.seen, (std::vector<std::uint32_t>{WM_USER + 5}));
  EXPECT_EQ(app.m_msgCur.message, WM_QUIT);
  // Idle starts again from 0 after a message; it stops once OnIdle wants no more.
  EXPECT_EQ(app.idleCalls, (std::vector<long>{0, 0, 1}));
}
