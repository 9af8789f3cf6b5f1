// Frames: viewports of the view layouts, the two object passes in depth order, the box
// test, shadows, terrain, picking, and the way every failure ends the scene on the device.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/trace.h"
#include "bridge_fixture.h"
#include "common/file_bytes.h"
#include "platform/program_paths.h"
#include "scene/terrain/terrain_strips.h"

namespace {

using Calls = std::vector<std::string>;

class SceneFrameTest : public BridgeTest {
 protected:
  // An opaque mesh "Near" (object 0) at depth 10 and a transparent "Glass" (object 1) and an
  // opaque "Far" (object 2) at depth 20.
  void ThreeMeshes(std::uint32_t farFlags = 0) {
    AddObject(4);
    AddObject(6, objectflag::transparent);
    AddObject(8);
    AddMesh("Near", 0, 0, 10, 0);
    AddMesh("Glass", 1, 0, 20, 0);
    AddMesh("Far", 2, 0.5f, 20, 0, farFlags);
    BuildTable();
    ASSERT_EQ(InitScene().code, 0);
  }
};

class SceneEmptyFrameTest : public BridgeTest, public ::testing::WithParamInterface<bool> {};

// A table without nodes, or without a timeline: the viewport is cleared (depth only with
// nodes) and nothing else happens.
TEST_P(SceneEmptyFrameTest, OnlyTheViewportIsCleared) {
  const bool nodes = GetParam();
  BuildTable(nodes, !nodes);
  ASSERT_EQ(InitScene().code, 0);
  table().view.currentCamera = 0;
  const CResult result = scene->Render(nullptr, nullptr);
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(render.calls,
            (Calls{"SetCurrentViewport(2,0)", nodes ? "ClearCurrentViewport(1,1)" : "ClearCurrentViewport(1,0)"}));
  EXPECT_EQ(table().view.currentCamera, 0);
}
INSTANTIATE_TEST_SUITE_P(NodesOrTimeline, SceneEmptyFrameTest, ::testing::Bool());

TEST_F(SceneFrameTest, OpaqueObjectsDrawFirstInTheRenderersOrder) {
  ThreeMeshes();
  ASSERT_EQ(scene->Render(nullptr, nullptr).code, 0);
  EXPECT_EQ(render.Named("RenderMesh"), (Calls{"RenderMesh(2,0)", "RenderMesh(2,2)", "RenderMesh(2,1)"}));
  EXPECT_EQ(scene->facesDrawn, 18u);
  const Calls frame(render.calls.begin(), render.calls.begin() + 3);
  EXPECT_EQ(frame, (Calls{"SetCurrentViewport(2,0)", "ClearCurrentViewport(1,1)", "GetCurrentViewport"}));
  EXPECT_EQ(render.calls.back(), "EndRender");

  render.calls.clear();
  render.order = 0;  // back to front
  ASSERT_EQ(scene->Render(nullptr, nullptr).code, 0);
  EXPECT_EQ(render.Named("RenderMesh"), (Calls{"RenderMesh(2,2)", "RenderMesh(2,0)", "RenderMesh(2,1)"}));
}

TEST_F(SceneFrameTest, NodeFlagsSteerTheDraw) {
  ThreeMeshes(nodeflag::boxTest | nodeflag::noClip | nodeflag::fixedPriority);
  std::vector<int> fixedDuringDraw;
  render.onRenderMesh = [&](std::uint16_t mesh) {
    fixedDuringDraw.push_back(table().Records<object>(table().objectEntry)[mesh].flags & objectflag::noDepthTest);
  };
  ASSERT_EQ(scene->Render(nullptr, nullptr).code, 0);
  EXPECT_EQ(fixedDuringDraw, (std::vector<int>{0, objectflag::noDepthTest, 0}));
  EXPECT_EQ(table().Records<object>(table().objectEntry)[2].flags & objectflag::noDepthTest, 0);
  // The no-clip node draws with no far plane, then the frame's projection comes back.
  const Calls proj = render.Named("SetProjTransform");
  ASSERT_EQ(proj.size(), 3u);
  EXPECT_EQ(proj[1], "SetProjTransform(2,0.7854,1,0)");
  EXPECT_EQ(proj[2], proj[0]);

  render.calls.clear();
  render.boxVisible = 0;  // the box test skips the node
  ASSERT_EQ(scene->Render(nullptr, nullptr).code, 0);
  EXPECT_EQ(render.Named("RenderMesh"), (Calls{"RenderMesh(2,0)", "RenderMesh(2,1)"}));
  EXPECT_EQ(scene->facesDrawn, 10u);
}

// After a successful BeginRender every way out ends the scene on the device, and the
// first failure stays the result.
TEST_F(SceneFrameTest, EveryFailureAfterBeginRenderStillEndsTheScene) {
  withShadows = true;
  ThreeMeshes(nodeflag::boxTest);
  const long code = RenderStatus(0x88760046u);
  const struct {
    const char* operation;
    const char* line;  // empty: the cause text alone
  } cases[] = {
      {"IsBoxInView", ""},
      {"RenderMesh", "RenderMesh failed\ndevice says no"},
      {"DoShadow", "DoShadow failed\n"},
      {"EndRender", "EndRender failed\ndevice says no"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    render.calls.clear();
    render.results.clear();
    render2.doShadow = 0;
    if (std::string(c.operation) == "DoShadow")
      render2.doShadow = code;
    else
      render.results[c.operation] = code;
    const CResult result = scene->Render(nullptr, nullptr);
    EXPECT_EQ(result.code, code);
    EXPECT_EQ(result.text.rfind(c.line, 0), 0u) << result.text;
    EXPECT_EQ(render.Named("EndRender"), Calls{"EndRender"});
  }
  render.calls.clear();
  render.results.clear();
  render.results["BeginRender"] = code;
  const CResult begin = scene->Render(nullptr, nullptr);
  EXPECT_EQ(begin.text.rfind("BeginRender failed\ndevice says no", 0), 0u);
  EXPECT_TRUE(render.Named("EndRender").empty());
}

TEST_F(SceneFrameTest, ShadowCastersAreHandedToTheShadowInterface) {
  withShadows = true;
  ThreeMeshes(nodeflag::shadow);
  ASSERT_EQ(scene->Render(nullptr, nullptr).code, 0);
  EXPECT_EQ(render2.casters, std::vector<std::uint16_t>{2});
}

// The node that changed the pixel is picked; the background depth read before the
// objects is the reference, so a non-zero background never picks the first node drawn.
TEST_F(SceneFrameTest, PickingFindsTheNodeThatChangedThePixel) {
  ThreeMeshes();
  render.viewport = CRect{10, 20, 650, 500};
  std::int32_t picked = 99;
  const CPoint point{5, 6};
  render.zValues = {0xFFFF, 0xFFFF, 0x8000, 0x8000};  // background, Near, Far, Glass
  ASSERT_EQ(scene->Render(&picked, &point).code, 0);
  EXPECT_EQ(picked, 3);
  EXPECT_EQ(render.Named("GetZValue").front(), "GetZValue(15,26)");

  render.zValues = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};  // nothing covers the point
  ASSERT_EQ(scene->Render(&picked, &point).code, 0);
  EXPECT_EQ(picked, -1);
}

// Many nodes at a few depths: nearest first, and nodes at the same depth in the order the
// scene lists them (enough nodes for the sort's merging rounds). Node 1 + i stands at
// x = i, depth 40 - (7 i mod 5).
TEST_F(SceneFrameTest, EqualDepthsDrawInTheScenesOrder) {
  AddObject(1);
  constexpr int kMeshes = 150;
  auto depth = [](int i) { return 40 - (i * 7) % 5; };
  for (int i = 0; i < kMeshes; ++i) AddMesh("Part", 0, static_cast<float>(i), static_cast<float>(depth(i)), 0);
  BuildTable();
  ASSERT_EQ(InitScene().code, 0);
  ASSERT_EQ(scene->Render(nullptr, nullptr).code, 0);
  std::vector<int> expected(kMeshes);
  for (int i = 0; i < kMeshes; ++i) expected[i] = i;
  std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return depth(a) < depth(b); });
  // Which node each drawn world belongs to: its x, back through the camera basis.
  matrix unbasis = scene->cameraBasis;
  unbasis.Invert();
  std::vector<int> order;
  for (const matrix& world : render.worlds) order.push_back(static_cast<int>(std::lround(matrix::Mul(unbasis, world).GetColumn(3).x)));
  EXPECT_EQ(order, expected);
}

// Failures before the scene begins on the device: the step's line and the renderer's text
// under the set-up code, and nothing drawn.
TEST_F(SceneFrameTest, FailuresBeforeTheSceneBeginsGiveTheirLineAndTheRendererText) {
  lights.push_back(MakeLight("Sun"));
  ThreeMeshes();
  const struct {
    const char* operation;
    const char* line;
  } cases[] = {
      {"SetCurrentViewport", "SetCurrentViewport failed\n"},
      {"ClearCurrentViewport", "Viewport clearing failed\n"},
      {"GetCurrentViewport", "GetCurViewport failed\n"},
      {"UpdateLight", "UpdateLight failed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    render.calls.clear();
    render.results.clear();
    render.results[c.operation] = -3;
    const CResult result = scene->Render(nullptr, nullptr);
    EXPECT_EQ(result.code, kRenderOwnError);
    EXPECT_EQ(result.text, std::string(c.line) + "device says no");
    EXPECT_TRUE(render.Named("BeginRender").empty());
  }
}

// A depth that cannot be read at the pick point turns picking off for the frame, with a
// trace line; the frame itself is drawn.
TEST_F(SceneFrameTest, AnUnreadablePickPointIsTracedAndPicksNothing) {
  const auto folder = std::filesystem::path(testing::TempDir()) / "scene_pick_trace";
  std::filesystem::create_directories(folder);
  std::filesystem::remove(folder / "trace_pick.txt");
  SetProgramPathForTesting((folder / "pick").string());
  ThreeMeshes();
  render.results["GetZValue"] = -1;
  render.zValues = {0xFFFF, 0x8000, 0x8000, 0x8000};
  std::int32_t picked = 99;
  const CPoint point{1, 1};
  g_traceLevel = 1;
  const CResult result = scene->Render(&picked, &point);
  g_traceLevel = 0;
  ASSERT_EQ(result.code, 0) << result.text;
  EXPECT_EQ(picked, -1);
  EXPECT_EQ(render.Named("GetZValue").size(), 1u);
  EXPECT_EQ(render.Named("RenderMesh").size(), 3u);
  const std::string trace = ReadBytes(folder / "trace_pick.txt");
  EXPECT_NE(trace.find("GetPickValue failed\ndevice says no"), std::string::npos) << trace;
}

TEST_F(SceneFrameTest, TerrainDrawsThroughTheStripFunctionWithItsMaterial) {
  static int strips = 0;
  strips = 0;
  AllocStripVertices(1024);
  SetStripCallbacks([](const TERRAIN_Strip*) { return ++strips, 1; }, nullptr, nullptr);
  terrain t{};
  t.columns = 3;
  t.rows = 4;
  t.material = 1;
  t.width = t.depth = 10.0f;
  t.heightEntry = builder.AddEntry(std::vector<std::int16_t>(12, 0), kEntryHideFlags);
  terrains.push_back(t);
  const std::uint16_t n = builder.AddNode("Ground", nodekind::terrain, kNoIndex, Translation(0, 10, 0));
  builder.nodes[n].link = 0;
  builder.nodes[n].radius = 1.0f;
  BuildTable();
  ASSERT_EQ(InitScene().code, 0);
  ASSERT_EQ(scene->Render(nullptr, nullptr).code, 0);
  EXPECT_EQ(render.Named("SetCurrentMaterial"), Calls{"SetCurrentMaterial(2,1)"});
  EXPECT_EQ(strips, 3);
  EXPECT_EQ(scene->facesDrawn, 12u);  // (2 x 3 - 2) x (4 - 1)
  SetStripCallbacks(nullptr, nullptr, nullptr);
}

// Layout 0 stands for the whole port; layouts 1 and 2 draw in their own viewports with
// their own cameras and hidden nodes, all put back afterwards.
TEST_F(SceneFrameTest, ViewLayoutsDrawInTheirOwnViewports) {
  cameras.push_back(MakeCamera("Side"));
  AddObject(4);
  AddMesh("Box", 0, 0, 10, 0);
  BuildTable();
  g_viewItems.resize(3);
  g_viewItems[1].cameraIndex = 1;
  std::strcpy(g_viewItems[2].hides.emplace_back().node, "Box");
  std::strcpy(g_viewItems[2].hides.emplace_back().node, "Nobody");
  ASSERT_EQ(InitScene().code, 0);
  table().view.currentCamera = 0;

  std::vector<std::uint16_t> camerasUsed;
  ASSERT_EQ(scene->Render(nullptr, nullptr).code, 0);
  EXPECT_EQ(render.Named("SetCurrentViewport"), (Calls{"SetCurrentViewport(2,0)", "SetCurrentViewport(2,1)",
                                                       "SetCurrentViewport(2,2)"}));
  EXPECT_EQ(render.Named("ClearCurrentViewport").size(), 3u);
  EXPECT_EQ(render.Named("RenderMesh").size(), 1u);  // Box is hidden in layout 2
  EXPECT_EQ(g_viewItems[2].hides.size(), 1u);        // the unknown name is gone
  EXPECT_EQ(Node(1).flags & nodeflag::hidden, 0u);
  EXPECT_EQ(table().view.currentCamera, 0);

  // A failing frame restores the same state.
  render.calls.clear();
  render.results["BeginRender"] = RenderStatus(0x88760046u);
  EXPECT_NE(scene->Render(nullptr, nullptr).code, 0);
  EXPECT_EQ(table().view.currentCamera, 0);
  EXPECT_EQ(Node(1).flags & nodeflag::hidden, 0u);
  render.results.clear();

  // A layout added after the port was set up has no viewport: it is skipped, the frame
  // goes on.
  g_viewItems.resize(4);
  render.calls.clear();
  EXPECT_EQ(scene->Render(nullptr, nullptr).code, 0);
  EXPECT_EQ(render.Named("SetCurrentViewport").size(), 3u);
}

// Indices read from the table are checked: a current camera past the cameras uses camera
// 0, a light on a missing node is off, a node linked past the objects is skipped.
TEST_F(SceneFrameTest, IndicesFromTheTableAreChecked) {
  AddObject(4);
  AddMesh("Good", 0, 0, 10, 0);
  AddMesh("Broken", 7, 0, 12, 0);
  light lamp = MakeLight("Lamp");
  lamp.node = 1;
  lamp.flags = 0;
  lights.push_back(lamp);
  light lost = MakeLight("Lost");
  lost.node = 500;
  lost.target = 600;
  lost.flags = lightflag::on;
  lights.push_back(lost);
  BuildTable();
  ASSERT_EQ(InitScene().code, 0);
  table().view.currentCamera = 40;
  ASSERT_EQ(scene->Render(nullptr, nullptr).code, 0);
  EXPECT_EQ(render.Named("RenderMesh"), Calls{"RenderMesh(2,0)"});
  ASSERT_EQ(render.updatedLights.size(), 2u);
  EXPECT_EQ(render.updatedLights[0].flags & lightflag::on, lightflag::on);
  EXPECT_EQ(render.updatedLights[1].flags & lightflag::on, 0);
  // The lamp sits where its node is: the node's world mapped through the camera basis.
  const vector3 position = render.updatedLights[0].position;
  const vector3 expected =
      matrix::Mul(scene->cameraBasis, SceneRuntime(&table()).NodeStates()[1].world).GetColumn(3);
  EXPECT_NEAR(position.y, expected.y, 1e-3);
  EXPECT_NEAR(position.y, 10.0f, 1e-3);
}

}  // namespace
