// The main window's size keys and the automatic play of a scene that moves.
#include "app/e2e_program/judge_program.h"

namespace {

// Alt+1, 2 and 3 size the frame to 400 x 300, 640 x 480 and 800 x 600 about its centre.
TEST_F(JudgeProgram, AltDigitsSizeTheFrameAboutItsCentre) {
  const xdisplay::Geometry start = xdisplay::WindowGeometry(window);
  const int cx = start.x + start.width / 2, cy = start.y + start.height / 2;
  const struct {
    const char* keys;
    int width, height;
  } sizes[] = {{"alt+1", 400, 300}, {"alt+2", 640, 480}, {"alt+3", 800, 600}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.keys);
    ASSERT_TRUE(xdisplay::PressKeys(window, size.keys));
    xdisplay::Geometry now;
    xdisplay::WaitForWindow(
        [&] {
          now = xdisplay::WindowGeometry(window);
          return now.width == size.width && now.height == size.height ? std::vector<unsigned long>{window}
                                                                     : std::vector<unsigned long>{};
        },
        std::chrono::seconds(5));
    EXPECT_EQ(now.width, size.width);
    EXPECT_EQ(now.height, size.height);
    EXPECT_NEAR(now.x + now.width / 2, cx, 2);
    EXPECT_NEAR(now.y + now.height / 2, cy, 2);
  }
}

class PlayingSpin : public JudgeProgram {
 protected:
  PlayingSpin() : JudgeProgram("auto play mode = 1\n") {}
  void SetUp() override { StartOn(VXQ_SPIN_SCENE, false); }
};

// With automatic play on, the ball turns: two pictures of the view differ.
TEST_F(PlayingSpin, TheSceneOfTheCommandLinePlaysByItself) {
  const RgbImage first = View();
  const RgbImage later = WaitForView([&](const RgbImage& v) { return !SameView(first, v); });
  EXPECT_FALSE(SameView(first, later));
  EXPECT_TRUE(ShowsJudge(later, false));
}

}  // namespace
