// The view driven through XTest as a user would: Home, the wheel and Page Up change the
// camera's field of view, and the key left of 1 shows and hides the overlay.
#include <cmath>
#include <cstdio>

#include "app/e2e_program/judge_program.h"

namespace {

// Home sets 48 degrees, each wheel notch away from the user one less, each Page Up one
// more: LEFT's outer edge (3 units left of the centre) follows tan(fov / 2).
TEST_F(JudgeProgram, HomeWheelAndPageUpSetTheFieldOfView) {
  const RgbImage first = View();
  const int cx = Cx();
  const auto edgeAt = [&](double degrees) { return static_cast<int>(std::lround(cx - 3 * Unit(degrees))); };
  ASSERT_NEAR(LeftOuterEdge(first), edgeAt(45), 2);

  const auto expectEdge = [&](double degrees) {
    const int expected = edgeAt(degrees);
    const RgbImage view = WaitForView([&](const RgbImage& v) { return std::abs(LeftOuterEdge(v) - expected) <= 2; });
    EXPECT_NEAR(LeftOuterEdge(view), expected, 2) << degrees << " degrees";
    return view;
  };
  ASSERT_TRUE(xdisplay::PressKeys(window, "Home"));
  expectEdge(48);
  ASSERT_TRUE(xdisplay::Wheel(window, cx, Cy(), 5));
  expectEdge(43);
  ASSERT_TRUE(xdisplay::PressKeys(window, "Prior Prior"));
  const RgbImage last = expectEdge(45);
  EXPECT_TRUE(SameView(first, last));
}

// Rows of the view holding a white pixel.
std::vector<bool> WhiteRows(const RgbImage& view, int width, int height) {
  std::vector<bool> rows(static_cast<std::size_t>(height), false);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width && !rows[y]; ++x) rows[y] = Near(view.At(x, y), Rgb{255, 255, 255}, 30);
  }
  return rows;
}

bool AnyIn(const std::vector<bool>& rows, int from, int to) {
  for (int y = from; y < to && y < static_cast<int>(rows.size()); ++y) {
    if (rows[y]) return true;
  }
  return false;
}

// The overlay's text lies in the two bands below the view's top (the port's status line
// and the time line), nothing lower; the key pressed again takes it away.
TEST_F(JudgeProgram, TheKeyLeftOfOneTogglesTheOverlay) {
  ASSERT_FALSE(AnyIn(WhiteRows(View(), width, height), 0, height)) << "no overlay before the key";
  ASSERT_TRUE(xdisplay::PressKeys(window, "grave"));
  const auto overlayShown = [&](const RgbImage& v) {
    const std::vector<bool> rows = WhiteRows(v, width, height);
    return AnyIn(rows, 10, 25) && AnyIn(rows, 25, 40);
  };
  const std::vector<bool> shown = WhiteRows(WaitForView(overlayShown), width, height);
  EXPECT_TRUE(AnyIn(shown, 10, 25));
  EXPECT_TRUE(AnyIn(shown, 25, 40));
  EXPECT_FALSE(AnyIn(shown, 0, 10));
  EXPECT_FALSE(AnyIn(shown, 40, height));

  ASSERT_TRUE(xdisplay::PressKeys(window, "grave"));
  const RgbImage hidden = WaitForView([&](const RgbImage& v) { return !AnyIn(WhiteRows(v, width, height), 0, height); });
  EXPECT_FALSE(AnyIn(WhiteRows(hidden, width, height), 0, height));
  EXPECT_TRUE(ShowsJudge(hidden));
}

}  // namespace
