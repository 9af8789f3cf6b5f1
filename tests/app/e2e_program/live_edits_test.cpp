// DATA messages posted by a plug-in edit the scene on show: each edit changes what the
// view draws at the judge points, and the message that undoes it brings the judge scene
// back. A name the scene does not hold is traced.
#include <functional>
#include <vector>

#include "app/e2e_program/judge_program.h"
#include "common/file_bytes.h"

namespace {

const Rgb kBlue{0, 0, 255}, kLeft{194, 97, 49};

// A point of the view in scene units from its centre (x right, y up) at 45 degrees.
struct UnitPoint {
  double x = 0, y = 0;
  Rgb colour;
  int tolerance = 8;
};

struct LiveEdit {
  const char* name;
  std::vector<const char*> edit;  // the messages of the edit
  std::vector<UnitPoint> shows;   // what the view shows after it
  const char* undo;               // the message that brings the judge scene back
};

class LiveEdits : public JudgeProgram {
 protected:
  using JudgeProgram::JudgeProgram;

  testing::AssertionResult Shows(const RgbImage& view, const std::vector<UnitPoint>& points) const {
    const double u = Unit();
    std::string failures;
    for (const UnitPoint& p : points) {
      const int x = static_cast<int>(Cx() + p.x * u + 0.5), y = static_cast<int>(Cy() - p.y * u + 0.5);
      const testing::AssertionResult near = PixelNear(view, x, y, p.colour, p.tolerance);
      if (!near) failures += "\n  " + std::string(near.message());
    }
    if (failures.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << failures;
  }
};

TEST_F(LiveEdits, EachEditShowsAndItsUndoBringsTheJudgeSceneBack) {
  const std::vector<LiveEdit> edits = {
      {"HIDE", {":DATA.NODE.LEFT.HIDE raw 01"}, {{-2, 0, kBlue}}, ":DATA.NODE.LEFT.HIDE raw 00"},
      // DPOS lifts LEFT by two units; NODE.RESET takes every node back to its pose.
      {"DPOS", {":DATA.NODE.LEFT.DPOS f32x3 0 0 2"}, {{-2, 0, kBlue}, {-2, 2, kLeft}}, ":DATA.NODE.RESET"},
      // Without its lamp LEFT keeps no more than half of its light.
      {"MULT", {":DATA.NODE.LAMP.MULT f32 0"}, {{-2, 0, {48, 24, 12}, 50}}, ":DATA.NODE.LAMP.MULT f32 1"},
      // 60 degrees: LEFT's outer edge comes in from 3 units to 2.15.
      {"FOV", {":DATA.NODE.CAM.FOV f32 60"}, {{-2.1, 0, kLeft}, {-2.2, 0, kBlue}}, ":DATA.NODE.CAM.FOV f32 45"},
      // The quads lie 10 units from the camera.
      {"CLIPNEAR", {":DATA.NODE.CAM.CLIPNEAR f32 11"}, {{-2, 0, kBlue}, {2, 0.5, kBlue}, {2, -0.5, kBlue}},
       ":DATA.NODE.CAM.CLIPNEAR f32 0"},
      {"TRANSP", {":DATA.MATERIAL.RED.TRANSP raw 32"}, {{-2, 0, {97, 48, 152}, 25}}, ":DATA.MATERIAL.RED.TRANSP raw 00"},
  };
  for (const LiveEdit& e : edits) {
    SCOPED_TRACE(e.name);
    for (const char* message : e.edit) PostAndWait(message);
    const RgbImage edited = WaitForView([&](const RgbImage& v) { return bool(Shows(v, e.shows)); });
    EXPECT_TRUE(Shows(edited, e.shows));
    PostAndWait(e.undo);
    const RgbImage undone = WaitForView([&](const RgbImage& v) { return bool(ShowsJudge(v)); });
    ASSERT_TRUE(ShowsJudge(undone)) << "after " << e.undo;
  }
}

class TracedLiveEdits : public LiveEdits {
 protected:
  TracedLiveEdits() : LiveEdits("trace mode = 1\n") {}
};

TEST_F(TracedLiveEdits, AnUnknownNodeIsTracedAndChangesNothing) {
  PostAndWait(":DATA.NODE.NOPE.HIDE raw 01");
  const std::string trace = program.Folder().Bin() + "trace_VXQVorlex.txt";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ReadBytes(trace).find("IScene: can't find NODE 'NOPE'") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_NE(ReadBytes(trace).find("IScene: can't find NODE 'NOPE'"), std::string::npos);
  EXPECT_TRUE(ShowsJudge(View()));
}

}  // namespace
