// The animation clock and the projection of a frame: play forward and back on an injected
// clock, pinned and frame-stepped play, material frames, near and far planes, far objects
// and values that would otherwise reach the renderer as NaN.
#include <cmath>
#include <string>
#include <vector>

#include "bridge_fixture.h"
#include "platform/clock.h"

namespace {

using Calls = std::vector<std::string>;

class SceneClockTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    SetClockSourceForTesting([this] { return now; });
  }
  void TearDown() override {
    SetClockSourceForTesting({});
    BridgeTest::TearDown();
  }
  void OneMesh(float y = 10.0f) {
    AddObject(4);
    AddMesh("Box", 0, 0, y, 0);
  }
  timeline& Line() { return table().Records<timeline>(table().timelineEntry)[0]; }
  camera& Cam() { return table().Records<camera>(table().cameraEntry)[0]; }

  std::uint32_t now = 100000;
};

TEST_F(SceneClockTest, PlayRunsOnTheClockForwardAndBack) {
  OneMesh();
  CMtl animated{};
  animated.framePeriod = 25;
  materials = {animated, CMtl{}};
  BuildTable();
  table().env.rateCheck = 1;
  table().env.frameTime = 40.0f;
  ASSERT_EQ(InitScene().code, 0);
  Line().frame = 10.0f;

  g_playState = 1;
  ASSERT_EQ(scene->Render(nullptr, nullptr).code, 0);
  EXPECT_FLOAT_EQ(Line().frame, 10.0f);  // the clock starts where the timeline stands
  now += 400;
  render.calls.clear();
  ASSERT_EQ(scene->Render(nullptr, nullptr).code, 0);
  EXPECT_FLOAT_EQ(Line().frame, 20.0f);
  EXPECT_EQ(render.Named("SetMaterialFrame"), Calls{"SetMaterialFrame(2,40,0)"});

  g_playState = -1;
  ASSERT_EQ(scene->Render(nullptr, nullptr).code, 0);
  EXPECT_FLOAT_EQ(Line().frame, 20.0f);
  now += 200;
  ASSERT_EQ(scene->Render(nullptr, nullptr).code, 0);
  EXPECT_FLOAT_EQ(Line().frame, 15.0f);

  g_playState = 0;  // stopped: the frame stays
  now += 400;
  ASSERT_EQ(scene->Render(nullptr, nullptr).code, 0);
  EXPECT_FLOAT_EQ(Line().frame, 15.0f);
}

TEST_F(SceneClockTest, FrameSteppedAndPinnedPlay) {
  OneMesh();
  BuildTable();
  table().env.rateCheck = 0;
  ASSERT_EQ(InitScene().code, 0);
  Line().frame = 5.0f;
  g_playState = 1;
  for (int i = 0; i < 2; ++i) ASSERT_EQ(scene->Render(nullptr, nullptr).code, 0);
  EXPECT_FLOAT_EQ(Line().frame, 7.0f);  // one frame per draw, whatever the time
  g_playState = -1;
  ASSERT_EQ(scene->Render(nullptr, nullptr).code, 0);
  EXPECT_FLOAT_EQ(Line().frame, 6.0f);

  Line().firstFrame = Line().lastFrame = 3;
  ASSERT_EQ(scene->Render(nullptr, nullptr).code, 0);
  EXPECT_FLOAT_EQ(Line().frame, 3.0f);
}

// A far plane set by hand without a usable scene near gets a near plane by its size; far
// 0 takes the scene's far.
TEST_F(SceneClockTest, NearAndFarPlanes) {
  OneMesh(-10.0f);  // behind the camera: no extent of the scene this frame
  BuildTable();
  ASSERT_EQ(InitScene().code, 0);
  const struct {
    float far;
    const char* projection;
  } cases[] = {
      {50.0f, "SetProjTransform(2,0.7854,1,50)"},
      {5000.0f, "SetProjTransform(2,0.7854,10,5000)"},
      {20000.0f, "SetProjTransform(2,0.7854,100,20000)"},
      {0.0f, "SetProjTransform(2,0.7854,10,777)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.far);
    Cam().flags = cameraflag::manualFar;
    Cam().farClip = c.far;
    g_sceneNear = 0.0f;
    g_sceneFar = 777.0f;
    render.calls.clear();
    ASSERT_EQ(scene->Render(nullptr, nullptr).code, 0);
    EXPECT_EQ(render.Named("SetProjTransform"), Calls{c.projection});
    EXPECT_FLOAT_EQ(Cam().farClip, c.far == 0.0f ? 777.0f : c.far);
  }
}

// Values from the table that would give the renderer NaN: a field of view outside
// (0, 180), a frame time of 0, a viewport 0 pixels wide.
TEST_F(SceneClockTest, NoNaNReachesTheRenderer) {
  OneMesh();
  BuildTable();
  table().env.rateCheck = 1;
  table().env.frameTime = 0.0f;
  ASSERT_EQ(InitScene().code, 0);
  render.viewport = CRect{0, 0, 0, 480};
  g_playState = 1;
  for (const float fov : {0.0f, 180.0f, std::nanf("")}) {
    SCOPED_TRACE(fov);
    Cam().fov = fov;
    render.calls.clear();
    render.worlds.clear();
    now += 40;
    ASSERT_EQ(scene->Render(nullptr, nullptr).code, 0);
    const Calls proj = render.Named("SetProjTransform");
    ASSERT_FALSE(proj.empty());
    EXPECT_EQ(proj[0].rfind("SetProjTransform(2,0.7854,", 0), 0u) << proj[0];
    EXPECT_EQ(proj[0].find("nan"), std::string::npos);
    EXPECT_FALSE(std::isnan(Line().frame));
    ASSERT_EQ(render.worlds.size(), 1u);
    for (const auto& row : render.worlds[0].m)
      for (const float v : row) EXPECT_FALSE(std::isnan(v));
  }
}

// An object farther than 1e8 (L1) is drawn with its whole matrix scaled down to that
// distance.
TEST_F(SceneClockTest, FarObjectsAreDrawnAtTheFarthestDistance) {
  OneMesh(4.8e8f);
  BuildTable();
  ASSERT_EQ(InitScene().code, 0);
  ASSERT_EQ(scene->Render(nullptr, nullptr).code, 0);
  const matrix world = SceneRuntime(&table()).NodeStates()[1].world;
  const float distance = world.GetColumn(3).SumAbs();
  ASSERT_GT(distance, 1.5e8f);
  ASSERT_EQ(render.worlds.size(), 1u);
  const matrix drawn = render.worlds[0];
  const matrix unscaled = matrix::Mul(scene->cameraBasis, world);
  const float factor = 1e8f / distance;
  EXPECT_NEAR(drawn.m[1][3], unscaled.m[1][3] * factor, 1e-3f * std::abs(drawn.m[1][3]));
  EXPECT_NEAR(drawn.m[1][1], unscaled.m[1][1] * factor, 1e-6f);
}

}  // namespace
