// The program started for its windows where no display can be opened: it says so on
// standard error and ends with the usage status, also when a display is named but cannot
// be reached (the window part finds that out itself).
#include <gtest/gtest.h>

#include "program/program_runner.h"

namespace {

TEST(InteractiveRunTest, WithoutADisplayTheRunSaysSoAndGivesTwo) {
  ProgramFolder folder({VXQ_WINDOW_PART_FILE, VXQ_TRANSLATOR_FILE, VXQ_UI_FILE, VXQ_GFX_FILE}, "");
  const struct {
    std::vector<std::string> args;
    std::string display;
  } cases[] = {
      {{}, ""},
      {{"-play", "scene.vxq"}, ""},
      {{}, ":97"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = folder.Run(c.args, c.display, std::chrono::seconds(30));
    EXPECT_EQ(run.status, 2) << testing::PrintToString(c.args) << " DISPLAY=" << c.display << "\n" << run.err;
    EXPECT_NE(run.err.find("the windows need a display"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
