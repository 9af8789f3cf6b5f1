/*
 * Drives the application's message loop and its abortable wait through the thread's message queue.
 * Messages are posted first, then WaitOrAbort or Run is called on the same thread, and the tests
 * check the result, the time taken and what the bus or the trace recorded. Queue and g_manager are
 * shared beyond a single test, so the fixture empties the queue before and after each one and
 * deletes a bus that is left over. Each call of Run relies on a quit message, posted beforehand or
 * from a bus cycle.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "app/scene_save_hooks.h"
#include "app/view_app.h"
#include "bus/bus_fixture.h"
#include "platform/message_queue.h"
#include "scene/binary3d/save_load_hooks.h"

namespace {

using Clock = std::chrono::steady_clock;

void DrainQueue() {
  MSG msg{};
  while (PeekMessage(msg, PM_REMOVE)) {
  }
}

class ViewAppLoopTest : public BusFixture {
 protected:
  ViewAppLoopTest() { DrainQueue(); }
  ~ViewAppLoopTest() override {
    DrainQueue();
    delete g_manager;
    g_manager = nullptr;
  }
  CViewApp app;
};

TEST_F(ViewAppLoopTest, WaitEndsAtAClickOrKeyAndRunsOutOtherwise) {
  for (std::uint32_t message : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_KEYDOWN}) {
    PostThreadMessage(WM_USER, 0, 0);  // other messages are pumped and the wait goes on
    PostThreadMessage(message, 0, 0);
    const auto start = Clock::now();
    EXPECT_EQ(app.WaitOrAbort(5), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(app.currentMessage.message, message);
  }
  PostThreadMessage(WM_MOUSEMOVE, 0, 0);
  const auto start = Clock::now();
  EXPECT_EQ(app.WaitOrAbort(1), 1);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1000));
}

TEST_F(ViewAppLoopTest, QuitDuringTheWaitStillEndsTheLoopAfterIt) {
  // The wait meets the quit message and returns 0 at once, yet Run must still see it and return
  // its code, 4.
  PostQuitMessage(4);
  EXPECT_EQ(app.WaitOrAbort(5), 0);
  EXPECT_EQ(app.Run(), 4);
}

TEST_F(ViewAppLoopTest, RunCyclesTheBusAtMostEveryFiveMillisecondsUntilQuit) {
  g_manager = new VXQManager();
  RecordingStream counter;
  ASSERT_EQ(g_manager->addStream("COUNT", &counter, "test"), 0);
  // Cycle 1 posts a message to check delivery, and cycle 21 ends the loop. That leaves 20 gaps of
  // 5 ms, 100 ms in all, and the limit of 95 allows some timer tolerance.
  counter.onCycleHook = [](RecordingStream& self) {
    if (self.cycles == 1) {
      self.manager->writePath(":PING");
      self.manager->putInt(7);
    }
    if (self.cycles == 21) PostQuitMessage(5);
    return 0;
  };
  RegisterSceneSaveHooks(*g_manager);
  const auto start = Clock::now();
  const int status = app.Run();
  const auto elapsed = Clock::now() - start;
  EXPECT_EQ(status, 5);
  EXPECT_EQ(counter.cycles, 21);
  EXPECT_GE(elapsed, std::chrono::milliseconds(95)) << "20 paced passes after the first";
  ASSERT_FALSE(counter.received.empty()) << "each pass delivers what the cycle posted";
  EXPECT_EQ(counter.received.front().path, "PING");
  EXPECT_EQ(g_manager, nullptr) << "ExitInstance deleted the bus (and closed its streams)";
  // Nothing replays onto the deleted bus.
  EXPECT_EQ(CurrentExtensionReplay(), nullptr);
  EXPECT_EQ(CurrentSceneArchiveWriter(), nullptr);
}

TEST_F(ViewAppLoopTest, LoopTracesTheFirstMessageOfAPassButNeverMouseMoves) {
  g_traceLevel = 2;
  PostThreadMessage(WM_MOUSEMOVE, 0, 0);
  PostThreadMessage(WM_KEYDOWN, 65, 0);  // second of its pass: not traced
  PostQuitMessage(0);
  app.Run();
  // Set again so that the second run does not depend on the level the first one left behind.
  g_traceLevel = 2;
  PostThreadMessage(WM_KEYDOWN, 66, 0);
  PostQuitMessage(0);
  app.Run();
  const std::string log = trace();
  EXPECT_EQ(log.find("WM_MOUSEMOVE"), std::string::npos);
  EXPECT_EQ(log.find("Message: WM_KEYDOWN(65)"), std::string::npos);
  EXPECT_NE(log.find("Message: WM_KEYDOWN(66)"), std::string::npos);
}

}  // namespace
