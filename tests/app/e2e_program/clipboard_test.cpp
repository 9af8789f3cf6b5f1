// The scene through the desktop clipboard between two programs: Ctrl+C puts it there as a
// binary 3D file under "Tessan 3D data", which another client reads, and Ctrl+V in a
// second program draws it.
#include "app/e2e_program/judge_program.h"

namespace {

std::string ClipboardScene() {
  return xdisplay::CommandOutput("timeout 5 xclip -o -selection clipboard -t 'Tessan 3D data' 2>/dev/null");
}

TEST_F(JudgeProgram, TheSceneGoesThroughTheClipboardToASecondProgram) {
  ASSERT_TRUE(xdisplay::PressKeys(window, "ctrl+c"));
  std::string block;
  for (int i = 0; i < 50 && block.size() < 31; ++i) {
    block = ClipboardScene();
    if (block.size() < 31) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_GE(block.size(), 31u) << "nothing under \"Tessan 3D data\" on the clipboard";
  const auto byte = [&](int i) { return static_cast<unsigned char>(block[i]); };
  EXPECT_EQ(byte(0) | byte(1) << 8, 1);
  EXPECT_EQ(byte(2) | byte(3) << 8 | byte(4) << 16 | byte(5) << 24, 25);
  EXPECT_EQ(block.substr(6, 24), "VIEWER DATA VER 98.02.01");

  RunningProgram second;
  ASSERT_TRUE(second.Start({}));
  ASSERT_GT(ViewSizeOnBus(second).first, 0) << second.Errors();
  const unsigned long secondWindow = MainWindowOf(second);
  ASSERT_NE(secondWindow, 0u);
  ASSERT_TRUE(xdisplay::PressKeys(secondWindow, "ctrl+v"));
  // The second view's size once the scene is shown.
  const auto secondView = [&](const RgbImage& shot) {
    const auto [w, h] = ViewSizeOnBus(second);
    return ViewOf(shot, w, h);
  };
  const RgbImage pasted = secondView(xdisplay::WaitForScreenshot(
      secondWindow, [&](const RgbImage& shot) { return bool(ShowsJudge(secondView(shot))); }));
  EXPECT_TRUE(ShowsJudge(pasted)) << "the second program after Ctrl+V";
  EXPECT_EQ(second.Stop(), 0) << second.Errors();
}

}  // namespace
