// The interactive program's start-up wait on the window layer's queue: a click or a key
// ends it at once, the end of the loop ends it and stays for the loop, else the time runs
// out. No display is needed: the messages are posted to the thread.
#include <gtest/gtest.h>

#include <chrono>

#include "app/interactive/interactive_app.h"
#include "platform/message_queue.h"
#include "ui/message_loop.h"

namespace {

using Clock = std::chrono::steady_clock;

void DrainQueue() {
  MSG msg{};
  while (PeekUiMessage(msg, PM_REMOVE)) {
  }
}

TEST(InteractiveWaitTest, EndsAtAClickOrKeyOrTheLoopsEndAndRunsOutOtherwise) {
  DrainQueue();
  CInteractiveApp app;
  for (std::uint32_t message : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_KEYDOWN}) {
    PostThreadMessage(WM_USER, 0, 0);
    PostThreadMessage(message, 0, 0);
    const auto start = Clock::now();
    EXPECT_EQ(app.WaitOrAbort(5), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(app.m_msgCur.message, message);
  }

  PostQuitMessage(3);
  EXPECT_EQ(app.WaitOrAbort(5), 0);
  MSG quit{};
  ASSERT_TRUE(PeekUiMessage(quit, PM_REMOVE));
  EXPECT_EQ(quit.message, static_cast<std::uint32_t>(WM_QUIT));
  EXPECT_EQ(quit.wParam, 3u);

  PostThreadMessage(WM_MOUSEMOVE, 0, 0);
  const auto start = Clock::now();
  EXPECT_EQ(app.WaitOrAbort(1), 1);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1000));
  DrainQueue();
}

}  // namespace
