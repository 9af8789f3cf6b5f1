// judge.vxq named on the command line is drawn in the view, and a plug-in's ":MAIN.EXIT"
// ends the run with status 0 after the main window wrote its place and bars.
#include "app/e2e_program/judge_program.h"

namespace {

TEST_F(JudgeProgram, DrawsTheSceneOfTheCommandLineAndExitsCleanly) {
  // SetUp waited for the judge points; the view is what MAIN.SCREEN.SIZE says.
  const xdisplay::Geometry frame = xdisplay::WindowGeometry(window);
  EXPECT_LE(width, frame.width);
  EXPECT_LE(height, frame.height);
  EXPECT_GT(width, 100);

  EXPECT_EQ(program.Stop(), 0) << program.Errors();
  const std::string profile = program.Profile();
  EXPECT_NE(profile.find("[Window]"), std::string::npos) << profile;
  EXPECT_NE(profile.find("[Bars\\"), std::string::npos) << profile;
}

}  // namespace
