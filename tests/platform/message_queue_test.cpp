#include "platform/message_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// Takes everything out so each test starts from an empty queue.
void DrainQueue() {
  MSG msg{};
  while (PeekMessage(msg, PM_REMOVE)) {
  }
}

class MessageQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { DrainQueue(); }
  void TearDown() override { DrainQueue(); }
};

TEST_F(MessageQueueTest, PeekLeavesTheMessageAndRemoveTakesThemInPostingOrder) {
  MSG msg{};
  EXPECT_FALSE(PeekMessage(msg, PM_NOREMOVE));

  PostThreadMessage(WM_USER + 1, 11, -1);
  PostThreadMessage(WM_USER + 2, 22, -2);

  ASSERT_TRUE(PeekMessage(msg, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1);
  ASSERT_TRUE(PeekMessage(msg, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1) << "peeking must not remove";

  ASSERT_TRUE(PeekMessage(msg, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.wParam, 11u);
  EXPECT_EQ(msg.lParam, -1);
  ASSERT_TRUE(GetMessage(msg));
  EXPECT_EQ(msg.message, WM_USER + 2);
  EXPECT_EQ(msg.lParam, -2);
  EXPECT_FALSE(PeekMessage(msg, PM_NOREMOVE));
}

TEST_F(MessageQueueTest, QuitRequestComesAfterWaitingMessagesAndCarriesItsCode) {
  PostQuitMessage(3);
  PostThreadMessage(WM_USER, 0, 0);

  MSG msg{};
  ASSERT_TRUE(GetMessage(msg));
  EXPECT_EQ(msg.message, WM_USER);

  ASSERT_TRUE(PeekMessage(msg, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_FALSE(GetMessage(msg));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(PeekMessage(msg, PM_NOREMOVE)) << "the quit request is read once";
}

TEST_F(MessageQueueTest, PostedQuitStandsInLineAndEndsGet) {
  PostThreadMessage(WM_QUIT, 0, 0);
  PostThreadMessage(WM_USER, 0, 0);
  MSG msg{};
  EXPECT_FALSE(GetMessage(msg));
  EXPECT_TRUE(GetMessage(msg));
  EXPECT_EQ(msg.message, WM_USER);
}

TEST_F(MessageQueueTest, WindowPostsKeepTheirHandleTimeAndPoint) {
  int window = 0;
  MSG posted{};
  posted.hwnd = &window;
  posted.message = WM_LBUTTONDOWN;
  posted.time = 1234;
  posted.pt = {7, -8};
  PostQueuedMessage(posted);
  MSG msg{};
  ASSERT_TRUE(GetMessage(msg));
  EXPECT_EQ(msg.hwnd, &window);
  EXPECT_EQ(msg.time, 1234u);
  EXPECT_EQ(msg.pt.x, 7);
  EXPECT_EQ(msg.pt.y, -8);
}

TEST_F(MessageQueueTest, WindowReadsPassOverThreadMessagesWhichKeepTheirPlace) {
  int window = 0;
  const auto Post = [](HWND hwnd, std::uint32_t message) {
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    PostQueuedMessage(msg);
  };
  MSG msg{};
  Post(nullptr, WM_USER + 1);
  Post(&window, WM_TIMER);
  // A look at the queue between posts: the window read finds messages posted before and
  // after it alike.
  ASSERT_TRUE(PeekMessage(msg, PM_NOREMOVE));
  Post(nullptr, WM_USER + 2);
  Post(&window, WM_LBUTTONDOWN);
  PostQuitMessage(3);

  for (std::uint32_t expected : {WM_TIMER, WM_LBUTTONDOWN}) {
    ASSERT_TRUE(TakeWindowMessage(msg));
    EXPECT_EQ(msg.message, expected);
    EXPECT_EQ(msg.hwnd, &window);
  }
  EXPECT_FALSE(TakeWindowMessage(msg)) << "neither thread messages nor the quit request";
  for (std::uint32_t expected : {WM_USER + 1, WM_USER + 2, static_cast<std::uint32_t>(WM_QUIT)}) {
    ASSERT_TRUE(PeekMessage(msg, PM_REMOVE));
    EXPECT_EQ(msg.message, expected);
  }
}

TEST_F(MessageQueueTest, PostsMadeWhileReadingQueueBehindWhatAlreadyWaited) {
  for (WPARAM i = 0; i < 3; ++i) PostThreadMessage(WM_USER, i, 0);
  MSG msg{};
  ASSERT_TRUE(PeekMessage(msg, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 0u);
  PostQuitMessage(9);
  std::thread([] { PostThreadMessage(WM_USER, 3, 0); }).join();
  PostThreadMessage(WM_USER, 4, 0);
  for (WPARAM expected = 1; expected <= 4; ++expected) {
    ASSERT_TRUE(PeekMessage(msg, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, expected);
    ASSERT_TRUE(GetMessage(msg));
    EXPECT_EQ(msg.wParam, expected);
  }
  EXPECT_FALSE(GetMessage(msg));
  EXPECT_EQ(msg.wParam, 9u);
}

TEST_F(MessageQueueTest, AQuitRequestFromAnotherThreadWakesAWaitingGet) {
  std::thread requester([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    PostQuitMessage(5);
  });
  MSG msg{};
  EXPECT_FALSE(GetMessage(msg));
  EXPECT_EQ(msg.wParam, 5u);
  requester.join();
}

TEST_F(MessageQueueTest, GetWaitsForPostsFromOtherThreadsAndLosesNone) {
  constexpr int kPerThread = 500;
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t) {
    posters.emplace_back([t] {
      for (int i = 0; i < kPerThread; ++i) PostThreadMessage(WM_USER + t, static_cast<WPARAM>(i), 0);
    });
  }
  std::vector<int> next(4, 0);
  MSG msg{};
  for (int n = 0; n < 4 * kPerThread; ++n) {
    ASSERT_TRUE(GetMessage(msg));
    const int t = static_cast<int>(msg.message - WM_USER);
    ASSERT_GE(t, 0);
    ASSERT_LT(t, 4);
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(next[t])) << "one poster's messages keep their order";
    ++next[t];
  }
  for (auto& poster : posters) poster.join();
  EXPECT_FALSE(PeekMessage(msg, PM_NOREMOVE));
}

}  // namespace
