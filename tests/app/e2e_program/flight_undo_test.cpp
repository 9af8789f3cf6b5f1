// A flight of LEFT with the real pointer: a click starts it, the pointer steers, a second
// click ends it; the bus carries the press, the controller's movement and the undo step.
#include "app/e2e_program/judge_program.h"
#include "common/bus_hex.h"

namespace {

TEST_F(JudgeProgram, AFlightTurnsItsTargetAndSavesAnUndoStep) {
  ASSERT_TRUE(xdisplay::PressKeys(window, "Home"));
  const RgbImage home = WaitForView([&](const RgbImage& v) { return ShowsJudge(v); });
  PostAndWait(":CONTROL.TARGET.NODE str LEFT");

  const std::size_t before = program.Log().size();
  const int x = Cx(), y = Cy();
  // The pointer may rest where an earlier test left it: a move there would wait for no
  // motion, so it comes from elsewhere.
  ASSERT_TRUE(xdisplay::MoveMouse(window, x - 100, y + 100));
  ASSERT_TRUE(xdisplay::Click(window, x, y));
  for (int step = 1; step <= 20; ++step) ASSERT_TRUE(xdisplay::MoveMouse(window, x + step * 20, y));
  ASSERT_TRUE(xdisplay::Click(window, x + 400, y));
  EXPECT_TRUE(program.WaitForLog("MAIN.MOUSE.DOWN", std::chrono::seconds(5), before));
  EXPECT_TRUE(program.WaitForLog("MAIN.CONTROL.DMOV", std::chrono::seconds(5), before));
  EXPECT_TRUE(program.WaitForLog("TRACK.UNDO.SAVE", std::chrono::seconds(5), before));
  const RgbImage turned = WaitForView([&](const RgbImage& v) { return !SameView(home, v); });
  EXPECT_FALSE(SameView(home, turned)) << "LEFT did not turn";
}

}  // namespace
