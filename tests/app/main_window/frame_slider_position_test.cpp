// Where the frame slider stands for a frame of the timeline.
#include <gtest/gtest.h>

#include "app/main_window/main_wnd.h"

namespace {

TEST(FrameSliderPositionTest, WrapsTheWholeFrameAndKeepsOneFrameTimelinesAtZero) {
  const struct {
    float frame;
    int lastFrame;
    int position;
  } cases[] = {
      {3.5f, 10, 3}, {23.25f, 10, 3}, {10.0f, 10, 0}, {-1.5f, 10, 8}, {5.0f, 0, 0}, {0.75f, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FrameSliderPosition(c.frame, c.lastFrame), c.position) << c.frame << " of " << c.lastFrame;
  }
}

}  // namespace
