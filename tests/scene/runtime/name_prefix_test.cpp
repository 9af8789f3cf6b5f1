// Name prefixes of the world pass and the overlay key ranges, with hand-worked values.
#include <cmath>

#include "scene_builder.h"

namespace {

const matrix kIdentity = Translation(0, 0, 0);

std::vector<std::uint16_t> RunPass(SceneRuntime& runtime, const matrix& view = kIdentity) {
  IndexArray list;
  list.Alloc(runtime.WalkableNodes());
  std::uint16_t count = 0;
  runtime.ComputeWorld(0, view, list, count, {1, 1, 1});
  return {list.data, list.data + count};
}

struct DrawCase {
  const char* name;
  float distance;  // of the measured node along +y
  bool drawn;
};

// A probe of radius 1 at `distance` holding one object with the name under test: the
// size measured is 200 / distance on the probe (both levels given) or on the object
// (radius 1, same place).
class SizeLevels : public ::testing::TestWithParam<DrawCase> {};

TEST_P(SizeLevels, DrawOnlyWithinTheSizeLimits) {
  SceneBuilder b;
  b.AddNode("<World>", nodekind::root);
  const auto probe = b.AddNode("Probe", nodekind::dummy, 0, Translation(0, GetParam().distance, 0));
  const auto box = b.AddNode(GetParam().name, nodekind::object, probe);
  b.nodes[probe].radius = 1;
  b.nodes[box].radius = 1;
  b.nodes[box].depthKey = 5;
  SceneRuntime rt = b.Build();
  const auto listed = RunPass(rt);
  EXPECT_EQ(!listed.empty(), GetParam().drawn);
  if (!GetParam().drawn) {
    EXPECT_EQ(+rt.Nodes()[box].depthKey, 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, SizeLevels,
    ::testing::Values(DrawCase{"2_4Box", 20, true},      // size 10 within 4 .. 16
                      DrawCase{"2_4Box", 100, false},    // size 2 below 4
                      DrawCase{"2_4Box", 10, false},     // size 20 above 16
                      DrawCase{"_3Box", 40, true},       // size 5 within 0 .. 8
                      DrawCase{"_3Box", 20, false},      // size 10 above 8
                      DrawCase{"_Box", 0.001f, true},    // no upper limit below 1000000
                      DrawCase{"_0Box", 400, true},      // size 0.5 within 0 .. 1
                      DrawCase{"_0Box", 100, false},     // size 2 above 1
                      DrawCase{"3_Box", 30, false},      // size 6.7 below 8; no upper limit
                      DrawCase{"*2_4Box", 100, false},   // '*' is read on
                      DrawCase{"Box_4", 10, true},       // prefixes only at the start
                      DrawCase{"2Box", 10, true}),       // a digit without '_' ends them
    [](const auto& info) {
      std::string name;
      for (char c : std::string(info.param.name) + "_" + std::to_string(static_cast<int>(info.param.distance)))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : 'x';
      return name + "_" + std::to_string(info.index);
    });

TEST(NamePrefix, ViewerSideDropsByName) {
  // At T(0, 10, 0) the viewer (origin) lies on the node's -y side; at T(0, -10, 0) not.
  struct Case {
    const char* name;
    float y;
    bool drawn;
  } cases[] = {{"+Sign", 10, false}, {"+Sign", -10, true}, {"-Sign", 10, true}, {"-Sign", -10, false},
               {"+Sign", 0.5f, true}};  // y 0.5 at x 1: outside the 45-degree cone
  for (const Case& c : cases) {
    SceneBuilder b;
    b.AddNode("<World>", nodekind::root);
    b.AddNode(c.name, nodekind::object, 0, Translation(c.y == 0.5f ? 1.0f : 0.0f, c.y, 0));
    SceneRuntime rt = b.Build();
    EXPECT_EQ(!RunPass(rt).empty(), c.drawn) << c.name << " at " << c.y;
  }
}

TEST(NamePrefix, HashKeepsScaleAndDropsRotation) {
  SceneBuilder b;
  b.AddNode("<World>", nodekind::root);
  // Rz(90) diag(2, 3, 4) at (1, 2, 3): column lengths 2, 3, 4.
  const auto n = b.AddNode("#Flag", nodekind::dummy, 0, Rows({0, -3, 0, 1, 2, 0, 0, 2, 0, 0, 4, 3}));
  SceneRuntime rt = b.Build();
  RunPass(rt);
  ExpectMatrixNear(rt.NodeStates()[n].world, Rows({2, 0, 0, 1, 0, 3, 0, 2, 0, 0, 4, 3}));
}

TEST(NamePrefix, ColonGrowsSpriteWithTheSquareRootOfDepth) {
  SceneBuilder b;
  b.AddNode("<World>", nodekind::root);
  const auto n = b.AddNode(":Star", nodekind::dummy, 0, Rows({2, 0, 0, 0, 0, 3, 0, 100, 0, 0, 2, 0}));
  b.nodes[n].radius = 1;
  SceneRuntime rt = b.Build();
  RunPass(rt);
  // depth 100 beyond 4 radii: f = sqrt(100 / 4) = 5; x and z axes 5 x 2, y axis 1.
  ExpectMatrixNear(rt.NodeStates()[n].world, Rows({10, 0, 0, 0, 0, 1, 0, 100, 0, 0, 10, 0}));
  EXPECT_FLOAT_EQ(+rt.Nodes()[n].depthKey, 100.0f);

  rt.NodeStates()[n].base = Rows({2, 0, 0, 0, 0, 3, 0, 3, 0, 0, 2, 0});  // within 4 radii
  RunPass(rt);
  ExpectMatrixNear(rt.NodeStates()[n].world, Rows({2, 0, 0, 0, 0, 1, 0, 3, 0, 0, 2, 0}));
}

TEST(NamePrefix, BangTurnsTheNodeAboutItsZAxisToFaceTheViewer) {
  SceneBuilder b;
  b.AddNode("<World>", nodekind::root);
  const auto n = b.AddNode("!Tree", nodekind::dummy, 0, Translation(10, 10, 0));
  SceneRuntime rt = b.Build();
  RunPass(rt);
  // a = t x z = (10, -10, 0), b = z x a = (10, 10, 0): unit columns, lengths kept.
  const float h = std::sqrt(0.5f);
  ExpectMatrixNear(rt.NodeStates()[n].world, Rows({h, h, 0, 10, -h, h, 0, 10, 0, 0, 1, 0}));
}

// An overlay chain under the root: `first` (a dummy holding objects at y 10 and 20,
// keys 100 and 400 in cull mode -1) followed by a plain object at y 30 (key 900).
struct OverlayScene {
  explicit OverlayScene(const char* first) {
    b.SetCullMode(-1);
    b.AddNode("<World>", nodekind::root);
    hud = b.AddNode(first, nodekind::dummy, 0);
    nearItem = b.AddNode("Dial", nodekind::object, hud, Translation(0, 10, 0));
    farItem = b.AddNode("Needle", nodekind::object, hud, Translation(0, 20, 0));
    rest = b.AddNode("Ball", nodekind::object, 0, Translation(0, 30, 0));
  }
  SceneBuilder b;
  std::uint16_t hud = 0, nearItem = 0, farItem = 0, rest = 0;
};

TEST(OverlayKeys, RemapsTheOverlaySubtreeBeforeOrAfterTheRest) {
  struct Case {
    const char* name;
    float nearKey, farKey;
  } cases[] = {
      {"<<Hud", 0.0f, 1.0f},
      {"<Hud", 900 * 0.98f, 900 * 0.99f},
      {">Hud", 900 * 1.01f, 900 * 1.02f},
      {">>Hud", 1e15f, 1e16f},
      {"<Hud>", 100, 400},  // begins with '<' and ends with '>': not an overlay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OverlayScene scene(c.name);
    SceneRuntime rt = scene.b.Build();
    RunPass(rt);
    EXPECT_FLOAT_EQ(+rt.Nodes()[scene.nearItem].depthKey, c.nearKey);
    EXPECT_FLOAT_EQ(+rt.Nodes()[scene.farItem].depthKey, c.farKey);
    EXPECT_FLOAT_EQ(+rt.Nodes()[scene.rest].depthKey, 900.0f);
  }
}

TEST(OverlayKeys, CollectAndRemapSkipHiddenNodesAndNonDrawingKinds) {
  OverlayScene scene("Hud");
  SceneRuntime rt = scene.b.Build();
  for (auto [n, key] : {std::pair{scene.nearItem, 10.0f}, {scene.farItem, 30.0f}}) rt.Nodes()[n].depthKey = key;
  rt.Nodes()[scene.hud].kind = nodekind::dummy;
  SceneRuntime::KeyRange range;
  rt.CollectKeyRange(scene.hud, range);
  EXPECT_EQ(range.lo, 10.0f);
  EXPECT_EQ(range.hi, 30.0f);

  rt.RemapKeys(scene.hud, 1, 2, 10, 30);
  EXPECT_FLOAT_EQ(+rt.Nodes()[scene.nearItem].depthKey, 1.0f);
  EXPECT_FLOAT_EQ(+rt.Nodes()[scene.farItem].depthKey, 2.0f);

  rt.Nodes()[scene.farItem].flags |= nodeflag::hidden;
  rt.Nodes()[scene.hud].kind = nodekind::camera;  // holds nothing drawn
  range = {};
  rt.CollectKeyRange(scene.nearItem, range);
  EXPECT_EQ(range.lo, 1.0f);
  range = {};
  rt.CollectKeyRange(scene.hud, range);
  EXPECT_EQ(range.lo, 0.0f);
  EXPECT_EQ(range.hi, 0.0f);
}

}  // namespace
