// The judge scene (tests/render/data/judge.vxq, and spin.vxq, which adds the turning ball)
// as a view shows it: camera CAM 10 units in front of the origin with a field of 45
// degrees across the view's width, so one unit is u = width / 8.284 pixels. The points
// judged, from the view's centre (cx, cy):
//   LEFT   (cx - 2u, cy)        the lit plain quad, (194, 97, 49)
//   red    (cx + 2u, cy - u/2)  the upper half of the textured quad RIGHT, (255, 0, 0)
//   green  (cx + 2u, cy + u/2)  its lower half, (0, 255, 0)
//   corner (3, 3)               the blue background, (0, 0, 255)
//   centre (cx, cy)             the background too, where spin.vxq shows its ball
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/rgb_image.h"

struct JudgePoint {
  std::string name;
  int x = 0, y = 0;  // in the view
  Rgb colour;
};

// The points for a view of width x height; `centreBlue` false leaves the centre out (a
// scene with the ball).
inline std::vector<JudgePoint> JudgePoints(int width, int height, bool centreBlue = true) {
  const double u = width / 8.284;
  const int cx = width / 2, cy = height / 2;
  const auto at = [](double v) { return static_cast<int>(v + 0.5); };
  std::vector<JudgePoint> points = {
      {"LEFT", at(cx - 2 * u), cy, {194, 97, 49}},
      {"RIGHT red", at(cx + 2 * u), at(cy - u / 2), {255, 0, 0}},
      {"RIGHT green", at(cx + 2 * u), at(cy + u / 2), {0, 255, 0}},
      {"corner", 3, 3, {0, 0, 255}},
  };
  if (centreBlue) points.push_back({"centre", cx, cy, {0, 0, 255}});
  return points;
}

// Whether the view of width x height at (left, top) of `picture` shows the judge scene
// at every point, within `tolerance` per channel.
inline testing::AssertionResult ShowsJudgeScene(const RgbImage& picture, int left, int top, int width, int height,
                                                bool centreBlue = true, int tolerance = 8) {
  std::string failures;
  for (const JudgePoint& p : JudgePoints(width, height, centreBlue)) {
    const testing::AssertionResult near = PixelNear(picture, left + p.x, top + p.y, p.colour, tolerance);
    if (!near) failures += "\n  " + p.name + ": " + near.message();
  }
  if (failures.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the view of " << width << " x " << height << " at (" << left << ", " << top
                                     << ") does not show the judge scene:" << failures;
}

// The same for a picture that is the view.
inline testing::AssertionResult ShowsJudgeScene(const RgbImage& view, bool centreBlue = true, int tolerance = 8) {
  return ShowsJudgeScene(view, 0, 0, view.Width(), view.Height(), centreBlue, tolerance);
}
