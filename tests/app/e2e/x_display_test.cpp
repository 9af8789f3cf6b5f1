// The X helpers of the end-to-end tests on a plain X client, ImageMagick's `display`
// showing a picture of two colours: the window is found, its screenshot holds the
// picture, a key reaches it ('q' ends it) and so does a click (it opens its command
// window).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "common/temp_folder.h"
#include "common/x_display.h"

namespace {

const Rgb kLeft{10, 200, 30}, kRight{200, 40, 90};

class DisplayedPicture : public testing::Test {
 protected:
  void SetUp() override {
    picture_ = folder_.Path() + "/two.ppm";
    const std::string make = "convert -size 240x160 'xc:rgb(10,200,30)' -fill 'rgb(200,40,90)' -draw "
                             "'rectangle 120,0 239,159' '" + picture_ + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    pid_ = fork();
    if (pid_ == 0) {
      execlp("display", "display", "-title", kTitle, picture_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(pid_, 0);
  }
  void TearDown() override {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

  static unsigned long FindWindow() {
    return xdisplay::WaitForWindow([] { return xdisplay::WindowsNamed(kTitle); });
  }

  // Waits up to 5 s for `display` to end; its exit code, or -1.
  int WaitForEnd() {
    for (int i = 0; i < 500; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(10000);
    }
    return -1;
  }

  static constexpr const char* kTitle = "vxq e2e display check";
  TempFolder folder_{"e2e-display-"};
  std::string picture_;
  pid_t pid_ = -1;
};

TEST_F(DisplayedPicture, ScreenshotShowsThePictureAndAKeyReachesTheWindow) {
  const unsigned long window = FindWindow();
  ASSERT_NE(window, 0u) << "no window titled " << kTitle;
  EXPECT_EQ(xdisplay::WindowTitle(window), kTitle);
  const xdisplay::Geometry geometry = xdisplay::WindowGeometry(window);
  EXPECT_EQ(geometry.width, 240);
  EXPECT_EQ(geometry.height, 160);

  const RgbImage shot =
      xdisplay::WaitForScreenshot(window, [](const RgbImage& s) { return PixelNear(s, 180, 80, kRight, 0); });
  ASSERT_EQ(shot.Width(), 240);
  ASSERT_EQ(shot.Height(), 160);
  EXPECT_TRUE(PixelNear(shot, 60, 80, kLeft, 0));
  EXPECT_TRUE(PixelNear(shot, 180, 80, kRight, 0));
  EXPECT_FALSE(PixelNear(shot, 180, 80, kLeft));

  ASSERT_TRUE(xdisplay::PressKeys(window, "q"));
  EXPECT_EQ(WaitForEnd(), 0) << "'q' ends display";
}

TEST_F(DisplayedPicture, ClickReachesTheWindow) {
  const unsigned long window = FindWindow();
  ASSERT_NE(window, 0u) << "no window titled " << kTitle;
  ASSERT_TRUE(xdisplay::Click(window, 60, 80));
  EXPECT_NE(xdisplay::WaitForWindow([] { return xdisplay::WindowsNamed("^Commands$"); }, std::chrono::seconds(5)), 0u)
      << "the click opens the command window";
}

}  // namespace
