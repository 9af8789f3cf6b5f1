/*
 * Tests a message queue that threads post to and one reader empties, by peeking, by a waiting get,
 * or by taking window messages alone. The tests fix the order of reading, the special place of the
 * quit request, and that nothing is lost or overtaken when several threads post. The queue
 * outlives each test, so a fixture empties it before and after. Numbered wParam values let the
 * reader recognise a missing or misplaced message.
 */
#include "platform/message_queue.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Takes everything out so each test starts from an empty queue.
void DrainQueue() {
  MSG msg{};
  // A pending quit request is removed here too, since PeekMessage delivers it as a WM_QUIT
  // message.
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
  // A message posted to the thread belongs to no window, so its handle is null.
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.wParam, 11u);
  EXPECT_EQ(msg.lParam, -1);
  ASSERT_TRUE(GetMessage(msg));
  EXPECT_EQ(msg.message, WM_USER + 2);
  EXPECT_EQ(msg.lParam, -2);
  EXPECT_FALSE(PeekMessage(msg, PM_NOREMOVE));
}

TEST_F(MessageQueueTest, QuitRequestComesAfterWaitingMessagesAndCarriesItsCode) {
  // Requested first but read last: the request is held back while any posted message waits.
  PostQuitMessage(3);
  PostThreadMessage(WM_USER, 0, 0);

  MSG msg{};
  ASSERT_TRUE(GetMessage(msg));
  EXPECT_EQ(msg.message, WM_USER);

  ASSERT_TRUE(PeekMessage(msg, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  // GetMessage returns false for WM_QUIT but still fills in the message, which is how the exit
  // code reaches the caller.
  EXPECT_FALSE(GetMessage(msg));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(PeekMessage(msg, PM_NOREMOVE)) << "the quit request is read once";
}

TEST_F(MessageQueueTest, PostedQuitStandsInLineAndEndsGet) {
  // Unlike PostQuitMessage, a WM_QUIT posted as an ordinary message keeps its place, so it is read
  // before the WM_USER behind it.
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
  // PostThreadMessage leaves the handle null, so this helper builds the message itself to choose
  // between window and thread messages.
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
  // The skipped thread messages are still in posting order, and the quit request follows once they
  // are gone.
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
  // Joining at once makes the order certain: this post is complete before the reader posts number
  // 4.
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
    // The delay gives the main thread time to find the queue empty and start waiting, so the
    // request has to wake it.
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
    // Each poster uses its own message number, WM_USER + t, so the reader can tell the posters
    // apart and check each one's count separately.
    posters.emplace_back([t] {
      for (int i = 0; i < kPerThread; ++i) PostThreadMessage(WM_USER + t, static_cast<WPARAM>(i), 0);
    });
  }
  std::vector<int> next(4, 0);
  MSG msg{};
  for (int n = 0; n < 4 * kPerThread; ++n) {
    // The loop reads exactly the number of messages posted, so a lost one would leave this call
    // waiting instead of failing a check.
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

TEST_F(MessageQueueTest, AReaderPostingBehindAWaitingBacklogReadsEverythingInOrder) {
  // The reader keeps 3000 messages waiting while it posts one per read; every 499th post
  // comes from another thread (finished before the reader goes on).
  constexpr WPARAM kBacklog = 3000;
  constexpr WPARAM kTotal = 12000;
  WPARAM posted = 0;
  for (; posted < kBacklog; ++posted) PostThreadMessage(WM_USER, posted, 0);
  MSG msg{};
  for (WPARAM expected = 0; expected < kTotal; ++expected) {
    ASSERT_TRUE(PeekMessage(msg, PM_REMOVE));
    ASSERT_EQ(msg.wParam, expected);
    // Posting ends after 9000 reads, when 3000 + 9000 messages have been posted; the remaining
    // 3000 reads only empty the backlog.
    if (posted == kTotal) continue;
    // The first post from another thread is number 3493, which is 7 * 499.
    if (posted % 499 == 0) {
      std::thread([posted] { PostThreadMessage(WM_USER, posted, 0); }).join();
    } else {
      PostThreadMessage(WM_USER, posted, 0);
    }
    ++posted;
  }
  EXPECT_FALSE(PeekMessage(msg, PM_NOREMOVE));
}

TEST_F(MessageQueueTest, TheReadersOwnPostsComeAfterEverythingPostedBeforeThem) {
  // Four threads post while the reader, each time it has read all that waits, waits for a
  // further message of theirs and then posts one of its own. Before each own post it notes
  // how many messages each poster has finished; those must all be read before that post.
  constexpr int kPosters = 4;
  constexpr int kPerThread = 2000;
  std::array<std::atomic<int>, kPosters> finished{};
  std::atomic<bool> start{false};
  std::vector<std::thread> posters;
  for (int t = 0; t < kPosters; ++t) {
    posters.emplace_back([t, &finished, &start] {
      while (!start.load()) std::this_thread::yield();
      for (int i = 0; i < kPerThread; ++i) {
        PostThreadMessage(WM_USER + t, static_cast<WPARAM>(i), 0);
        // The count rises only after the post has returned. Release here and acquire in the reader
        // mean that a count of n guarantees messages 0 to n - 1 were already posted.
        finished[t].store(i + 1, std::memory_order_release);
        std::this_thread::yield();  // keeps the posters busy while the reader works
      }
    });
  }
  start.store(true);
  const auto finishedByPosters = [&finished] {
    int sum = 0;
    for (const auto& count : finished) sum += count.load(std::memory_order_acquire);
    return sum;
  };
  // Entry k holds the posters' counts noted just before the reader's own post k, so the wParam of
  // an own message serves as its index.
  std::vector<std::array<int, kPosters>> finishedBeforeOwnPost;
  // Messages read so far from each sender; the extra last slot is for the reader itself.
  std::array<int, kPosters + 1> read{};
  int readInAll = 0;
  MSG msg{};
  while (readInAll < (kPosters + 1) * kPerThread) {
    while (PeekMessage(msg, PM_REMOVE)) {
      const auto from = static_cast<std::size_t>(msg.message - WM_USER);
      ASSERT_LE(from, static_cast<std::size_t>(kPosters));
      ASSERT_EQ(msg.wParam, static_cast<WPARAM>(read[from])) << "one poster's messages keep their order";
      ++read[from];
      ++readInAll;
      if (from < kPosters) continue;
      for (int t = 0; t < kPosters; ++t) {
        // If poster t had finished 5 messages before this own post, at least 5 of its messages
        // must have been read by now.
        ASSERT_GE(read[t], finishedBeforeOwnPost[msg.wParam][t]) << "own post " << msg.wParam << " overtook poster " << t;
      }
    }
    const int ownPosted = static_cast<int>(finishedBeforeOwnPost.size());
    if (ownPosted == kPerThread) continue;
    // The queue was just found empty, so all own posts have been read and the rest of the total
    // came from the posters.
    const int readFromPosters = readInAll - ownPosted;
    // Waits until the posters have finished more than was read, unless they have nothing left to
    // post. A message can be read before its poster counts it; the sums then differ and the wait
    // ends as well.
    while (finishedByPosters() == readFromPosters && readFromPosters < kPosters * kPerThread) {
      std::this_thread::yield();
    }
    std::array<int, kPosters> before{};
    // The counts must be taken before the own post, or they could include messages that rightly
    // come after it.
    for (int t = 0; t < kPosters; ++t) before[t] = finished[t].load(std::memory_order_acquire);
    finishedBeforeOwnPost.push_back(before);
    PostThreadMessage(WM_USER + kPosters, static_cast<WPARAM>(ownPosted), 0);
  }
  for (auto& poster : posters) poster.join();
  EXPECT_FALSE(PeekMessage(msg, PM_NOREMOVE));
}

}  // namespace
