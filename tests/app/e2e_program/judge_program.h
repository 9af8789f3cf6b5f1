// The real program showing judge.vxq from its command line: the fixture starts it in a
// private program folder with the test client, waits for its main window and the view's
// size on the bus (MAIN.SCREEN.SIZE), and for the view to draw the judge scene. Bars and
// menu are hidden, so the view fills the main window inside an even border; the pictures
// the tests judge are the view's alone.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "common/judge_view.h"
#include "common/running_program.h"
#include "common/view_size_on_bus.h"

class JudgeProgram : public testing::Test {
 protected:
  // `settings`: lines the run's settings file adds.
  explicit JudgeProgram(const std::string& settings = {}) : program(settings) {}

  void SetUp() override { StartOn(VXQ_JUDGE_SCENE); }

  // Starts the program on a copy of `scene` in its work folder and waits until the view
  // shows it (judged with `centreBlue` as ShowsJudgeScene does).
  void StartOn(const std::string& scene, bool centreBlue = true) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "window tests need a display (run under xvfb-run)";
    const std::string name = std::filesystem::path(program.AddToWork(scene)).filename().string();
    ASSERT_TRUE(program.Start({name})) << "the program did not start";
    std::tie(width, height) = ViewSizeOnBus(program);
    ASSERT_GT(width, 0) << "no MAIN.SCREEN.SIZE on the bus\n" << program.Errors();
    window = MainWindowOf(program);
    ASSERT_NE(window, 0u) << "no main window came up\n" << program.Errors();
    const RgbImage shown = WaitForView([&](const RgbImage& view) { return ShowsJudge(view, centreBlue); });
    ASSERT_TRUE(ShowsJudge(shown, centreBlue)) << program.Errors();
  }

  void TearDown() override {
    if (program.Running()) {
      EXPECT_EQ(program.Stop(), 0) << program.Errors();
    }
  }

  // The window of `run` that holds a view of this size, waiting for it; 0 when none
  // came. The start-up status window, which may still show, is smaller.
  unsigned long MainWindowOf(const RunningProgram& run) const {
    return xdisplay::WaitForWindow(
        [&] {
          std::vector<unsigned long> holding;
          for (unsigned long id : run.Windows()) {
            const xdisplay::Geometry g = xdisplay::WindowGeometry(id);
            if (g.width >= width && g.height >= height) holding.push_back(id);
          }
          return holding;
        },
        std::chrono::seconds(15));
  }

  // The view's picture as soon as `shows` holds for one, or the last one after `limit`.
  RgbImage WaitForView(const std::function<bool(const RgbImage&)>& shows,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
    RgbImage view;
    xdisplay::WaitForScreenshot(
        window, [&](const RgbImage& shot) { return shows(view = ViewOf(shot)); }, limit);
    return view;
  }
  RgbImage View() const { return ViewOf(xdisplay::Screenshot(window)); }

  // The view's part of a picture of the main window, for a view of this fixture's size
  // or of `width` x `height`.
  RgbImage ViewOf(const RgbImage& shot) const { return ViewOf(shot, width, height); }
  static RgbImage ViewOf(const RgbImage& shot, int width, int height) {
    if (shot.Width() < width || shot.Height() < height) return {};
    const int left = (shot.Width() - width) / 2, top = (shot.Height() - height) / 2;
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const Rgb c = shot.At(left + x, top + y);
        rgb.insert(rgb.end(), {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                               static_cast<std::uint8_t>(c.b)});
      }
    }
    return RgbImage(width, height, std::move(rgb));
  }

  testing::AssertionResult ShowsJudge(const RgbImage& view, bool centreBlue = true) const {
    return ShowsJudgeScene(view, centreBlue);
  }

  // One scene unit at the quads' depth for a camera field of `degrees` across the view.
  double Unit(double degrees = 45.0) const {
    return width / (20.0 * std::tan(degrees * M_PI / 360.0));
  }
  int Cx() const { return width / 2; }
  int Cy() const { return height / 2; }

  // LEFT's outer (left) edge on the view's middle row: the first pixel from the left that
  // is not the blue background; -1 when the row is all blue.
  int LeftOuterEdge(const RgbImage& view) const {
    for (int x = 0; x < width; ++x) {
      if (!Near(view.At(x, Cy()), Rgb{0, 0, 255}, 24)) return x;
    }
    return -1;
  }

  // Posts a message and waits for the bus to deliver it (the client logs what it posted).
  void PostAndWait(const std::string& command) {
    const std::size_t before = program.Log().size();
    ASSERT_TRUE(program.Post(command));
    const std::string path = command.substr(1, command.find(' ') - 1);
    ASSERT_TRUE(program.WaitForLog(path, std::chrono::seconds(10), before)) << command << "\n" << program.Errors();
  }

  RunningProgram program;
  unsigned long window = 0;
  int width = 0, height = 0;  // the view's size on screen
};

// Whether two pictures of the view agree within `tolerance` at every pixel.
inline testing::AssertionResult SameView(const RgbImage& a, const RgbImage& b, int tolerance = 8) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return testing::AssertionFailure() << "sizes differ";
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (!Near(a.At(x, y), b.At(x, y), tolerance)) {
        return testing::AssertionFailure() << "the views differ at (" << x << ", " << y << "): " << a.At(x, y)
                                           << " against " << b.At(x, y);
      }
    }
  }
  return testing::AssertionSuccess();
}
