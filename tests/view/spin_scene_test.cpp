// spin.vxq, the judge scene with the turning checkered ball: the committed archive is what
// its script makes, and drawn by the render plug-in it shows the judge's quads and
// background where the end-to-end tests judge them, the ball over the centre, and the
// ball turned a quarter at frame 25, where the board shows the other colour.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/judge_view.h"
#include "common/temp_folder.h"

namespace {

const Rgb kWhite{255, 255, 255}, kGrey{64, 64, 64}, kBlue{0, 0, 255};

std::string Member(const std::string& archive, const std::string& member) {
  std::string bytes;
  std::FILE* pipe = popen(("unzip -p '" + archive + "' " + member).c_str(), "r");
  if (!pipe) return bytes;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) bytes.append(buffer, n);
  pclose(pipe);
  return bytes;
}

// The scene drawn on a 320 x 240 view.
RgbImage Drawn(const std::string& scene, const std::string& png) {
  const std::string command = std::string(VXQ_RENDER_OFFSCREEN) + " -size 320x240 '" + scene + "' '" + png + "'";
  if (std::system(command.c_str()) != 0) return {};
  return ReadImageFile(png);
}

class SpinScene : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder("spin-scene-");
    atFrame25_ = folder_->Path() + "/spin25.vxq";
    const std::string make = "python3 '" VXQ_SPIN_GENERATOR "' --frame 25 '" + atFrame25_ + "'";
    made_ = std::system(make.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(made_) << "make_spin.py failed"; }

  static TempFolder* folder_;
  static std::string atFrame25_;  // the script's archive standing at frame 25
  static bool made_;
};

TempFolder* SpinScene::folder_ = nullptr;
std::string SpinScene::atFrame25_;
bool SpinScene::made_ = false;

// The script at frame 25 writes the committed archive with one record more.
TEST_F(SpinScene, CommittedArchiveIsWhatItsScriptMakes) {
  for (const char* picture : {"tex.bmp", "check.bmp"}) {
    EXPECT_TRUE(Member(VXQ_SPIN_SCENE, picture) == Member(atFrame25_, picture)) << picture;
  }
  const std::string frameRecord = std::string("\x0d" "CURRENT.FRAME\x02\x00\x00\x00\x19\x00", 20);
  std::string records = Member(atFrame25_, "main.xql");
  const std::size_t at = records.find(frameRecord);
  ASSERT_NE(at, std::string::npos);
  records.erase(at, frameRecord.size());
  const std::string committed = Member(VXQ_SPIN_SCENE, "main.xql");
  EXPECT_GT(committed.size(), 5'000'000u) << "300,000 faces";
  EXPECT_TRUE(records == committed) << "spin.vxq is out of date: rebuild it with make_spin.py";
}

TEST_F(SpinScene, DrawsTheJudgeSceneAndTheBallTurning) {
  const RgbImage judge = Drawn(VXQ_JUDGE_SCENE, folder_->Path() + "/judge.png");
  ASSERT_FALSE(judge.Empty());
  EXPECT_TRUE(ShowsJudgeScene(judge));

  const RgbImage first = Drawn(VXQ_SPIN_SCENE, folder_->Path() + "/first.png");
  const RgbImage quarter = Drawn(atFrame25_, folder_->Path() + "/quarter.png");
  ASSERT_FALSE(first.Empty());
  ASSERT_FALSE(quarter.Empty());
  EXPECT_TRUE(ShowsJudgeScene(first, false));
  EXPECT_TRUE(ShowsJudgeScene(quarter, false));
  EXPECT_FALSE(ShowsJudgeScene(first)) << "the ball covers the centre";

  const int cx = 160, cy = 120, reach = static_cast<int>(0.7 * 320 / 8.284);
  EXPECT_TRUE(PixelNear(first, cx, cy, kWhite));
  EXPECT_TRUE(PixelNear(quarter, cx, cy, kGrey));
  for (const RgbImage* view : {&first, &quarter}) {
    for (const auto& [x, y] : {std::pair{cx - reach, cy}, {cx + reach, cy}, {cx, cy - reach}, {cx, cy + reach}}) {
      EXPECT_FALSE(Near(view->At(x, y), kBlue, 60)) << "ball at (" << x << ", " << y << ")";
    }
  }
}

}  // namespace
