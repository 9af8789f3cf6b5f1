// The world and visibility pass over small hand-built trees; every expected matrix and
// key below is worked out by hand from the node transforms.
#include <cmath>

#include "scene_builder.h"

namespace {

// Runs ComputeWorld over small node trees and compares world matrices, the draw list and the depth
// keys with hand-worked values. A test sets node fields before SceneBuilder::Build and node states
// after it, calls RunPass, then reads the returned list and World. Matrices act on column vectors
// with the position in column 3, and depth runs along y. The pass also writes the globals
// g_rootMatrix, g_sceneNear and g_sceneFar, which outlive a test, so they mean something only
// after a pass in the same test. SphereInFrustum is tested directly as well.
const matrix kIdentity = Translation(0, 0, 0);

// Walks from node 0 and returns the listed nodes in walk order. Only the first `count` elements
// are copied, because the list is allocated for the largest possible walk and its tail may be
// unused.
std::vector<std::uint16_t> RunPass(SceneRuntime& runtime, const matrix& view = kIdentity,
                                   const vector3& scale = {1, 1, 1}) {
  IndexArray list;
  list.Alloc(runtime.WalkableNodes());
  std::uint16_t count = 0;
  runtime.ComputeWorld(0, view, list, count, scale);
  return {list.data, list.data + count};
}

// Refers to the live state, so a later pass changes what it shows.
const matrix& World(SceneRuntime& runtime, std::uint16_t n) { return runtime.NodeStates()[n].world; }

bool Listed(const std::vector<std::uint16_t>& list, std::uint16_t n) {
  return std::find(list.begin(), list.end(), n) != list.end();
}

TEST(WorldPass, ChainsParentBaseAndLocalAndListsDrawnNodesWithKeysAndExtent) {
  SceneBuilder b;
  // Cull mode -1 makes the depth key a squared distance; the next test covers the other kind of
  // key.
  b.SetCullMode(-1);
  const auto root = b.AddNode("<World>", nodekind::root);
  const auto group = b.AddNode("Group", nodekind::dummy, root, Translation(0, 10, 0));
  const auto box = b.AddNode("Box", nodekind::object, group, Translation(2, 0, 0));
  b.nodes[box].radius = 1;
  SceneRuntime rt = b.Build();
  // The local matrix is set together with its in-use bit. The view (0, 5, 0), base (0, 10, 0) and
  // local (0, 0, 3) then add up to (0, 15, 3), and the box adds its own (2, 0, 0).
  rt.NodeStates()[group].state |= nodestatebit::localInUse;
  rt.NodeStates()[group].local = Translation(0, 0, 3);

  const auto listed = RunPass(rt, Translation(0, 5, 0), {1, 2, 1});
  ExpectMatrixNear(g_rootMatrix, Translation(0, 5, 0));
  ExpectMatrixNear(World(rt, group), Translation(0, 15, 3));
  ExpectMatrixNear(World(rt, box), Translation(2, 15, 3));
  // The root and the group get world matrices but are not drawn, so only the object is listed.
  EXPECT_EQ(listed, std::vector<std::uint16_t>{box});
  // Centre (2, 15, 3) scaled by (1, 2, 1): 4 + 900 + 9.
  EXPECT_FLOAT_EQ(+rt.Nodes()[box].depthKey, 913.0f);
  // The extent is the depth plus or minus the radius, then scaled in y: 32 and 28.
  EXPECT_FLOAT_EQ(g_sceneFar, (15 + 1) * 2.0f);
  EXPECT_FLOAT_EQ(g_sceneNear, (15 - 1) * 2.0f);
}

TEST(WorldPass, DepthKeyIsCameraDepthOutsideCullModeAndNodesArePlacedAtTheirPivot) {
  SceneBuilder b;
  b.SetCullMode(0);
  b.AddNode("<World>", nodekind::root);
  const auto box = b.AddNode("Box", nodekind::object, 0, Translation(0, 7, 0));
  // The pivot adds to the base: (0, 7, 0) + (1, 2, 0) = (1, 9, 0).
  b.nodes[box].pivot = {1, 2, 0};
  SceneRuntime rt = b.Build();
  RunPass(rt);
  ExpectMatrixNear(World(rt, box), Translation(1, 9, 0));
  // This is plain depth y = 9; a squared distance would be 1 + 81 = 82.
  EXPECT_FLOAT_EQ(+rt.Nodes()[box].depthKey, 9.0f);
}

TEST(WorldPass, HiddenNodesAreSkippedWithTheirSubtree) {
  SceneBuilder b;
  b.AddNode("<World>", nodekind::root);
  const auto shown = b.AddNode("Shown", nodekind::object, 0, Translation(0, 5, 0));
  // A dummy is not listed anyway, so it is the object below it that shows whether the subtree was
  // skipped.
  const auto hidden = b.AddNode("Hidden", nodekind::dummy, 0);
  const auto under = b.AddNode("Under", nodekind::object, hidden, Translation(0, 5, 0));
  const auto hiddenNow = b.AddNode("Keyed", nodekind::object, 0, Translation(0, 5, 0));
  b.nodes[hidden].flags |= nodeflag::hidden;
  SceneRuntime rt = b.Build();
  // The second way to hide a node lives in its state, so it can be set after Build without
  // touching the node's flags.
  rt.NodeStates()[hiddenNow].state |= nodestatebit::hiddenNow;
  const auto listed = RunPass(rt);
  EXPECT_TRUE(Listed(listed, shown));
  EXPECT_FALSE(Listed(listed, under));
  EXPECT_FALSE(Listed(listed, hiddenNow));
}

// Local motion L = T(1, 2, 3) Rz(90) diag(2, 3, 4): columns (0, 2, 0), (-3, 0, 0), (0, 0, 4).
const matrix kMovedLocal = Rows({0, -3, 0, 1, 2, 0, 0, 2, 0, 0, 4, 3});

struct LockCase {
  const char* what;
  std::uint32_t locks;  // node flags
  matrix expected;
};

class LockFilter : public ::testing::TestWithParam<LockCase> {};

TEST_P(LockFilter, FiltersTheLocalMotion) {
  SceneBuilder b;
  b.AddNode("<World>", nodekind::root);
  const auto moved = b.AddNode("Moved", nodekind::dummy, 0);
  // Flags are assigned, not added, so nothing but the locks of the case is set. View and parent
  // are identities, so the world matrix is the filtered local motion itself.
  b.nodes[moved].flags = GetParam().locks;
  SceneRuntime rt = b.Build();
  rt.NodeStates()[moved].state |= nodestatebit::localInUse;
  rt.NodeStates()[moved].local = kMovedLocal;
  RunPass(rt);
  ExpectMatrixNear(World(rt, moved), GetParam().expected);
}

// Each group has one bit per axis, in the order x, y, z: positions from bit 16, rotations from bit
// 19, scales from bit 22.
constexpr std::uint32_t kPosAll = 7u << 16, kRotAll = 7u << 19, kScaleAll = 7u << 22;

// A scale lock brings a column to unit length and keeps its direction: locking x turns (0, 2, 0)
// into (0, 1, 0). With rotations and scales both locked only the position (1, 2, 3) is left.
INSTANTIATE_TEST_SUITE_P(
    Locks, LockFilter,
    ::testing::Values(
        LockCase{"none", 0, kMovedLocal},
        LockCase{"all positions", kPosAll, Rows({0, -3, 0, 0, 2, 0, 0, 0, 0, 0, 4, 0})},
        LockCase{"positions x and z", (1u << 16) | (1u << 18), Rows({0, -3, 0, 0, 2, 0, 0, 2, 0, 0, 4, 0})},
        LockCase{"all rotations and scales", kRotAll | kScaleAll, Translation(1, 2, 3)},
        LockCase{"everything", kPosAll | kRotAll | kScaleAll, kIdentity},
        // The turn about z is taken out, the scale (2, 3, 4) stays.
        LockCase{"rotation about z", 1u << 21, Rows({2, 0, 0, 1, 0, 3, 0, 2, 0, 0, 4, 3})},
        // A lock about x leaves the turn about z as it is.
        LockCase{"rotation about x", 1u << 19, kMovedLocal},
        LockCase{"scale in x", 1u << 22, Rows({0, -3, 0, 1, 1, 0, 0, 2, 0, 0, 4, 3})},
        LockCase{"all scales", kScaleAll, Rows({0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3})}),
    [](const auto& info) {
      std::string name = info.param.what;
      // GoogleTest accepts only letters, digits and underscores in parameter names, so the spaces
      // of `what` are replaced.
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

// The flags go on the first child only, yet the expected position holds for both children.
struct InheritCase {
  const char* what;
  std::uint32_t childFlags;
  vector3 childPosition;
};

class Inheritance : public ::testing::TestWithParam<InheritCase> {};

// Parent base: Rz(90) scaled by 2 at (5, 0, 0); child base: T(1, 0, 0).
TEST_P(Inheritance, FirstChildBitsDropParentRotationOrScaleForAllChildren) {
  SceneBuilder b;
  b.AddNode("<World>", nodekind::root);
  // Sends the child offset (1, 0, 0) to (0, 2, 0) and adds (5, 0, 0), giving (5, 2, 0) when
  // everything is inherited.
  const auto parent = b.AddNode("Arm", nodekind::dummy, 0, Rows({0, -2, 0, 5, 2, 0, 0, 0, 0, 0, 2, 0}));
  const auto first = b.AddNode("Hand", nodekind::dummy, parent, Translation(1, 0, 0));
  const auto second = b.AddNode("Thumb", nodekind::dummy, parent, Translation(1, 0, 0));
  // The second child keeps no such bits and must still land in the same place, as the first
  // child's bits decide for all siblings.
  b.nodes[first].flags = GetParam().childFlags;
  SceneRuntime rt = b.Build();
  RunPass(rt);
  ExpectVectorNear(World(rt, first).GetColumn(3), GetParam().childPosition);
  ExpectVectorNear(World(rt, second).GetColumn(3), GetParam().childPosition);
}

// Bits 2 to 4 drop the parent's scale and bits 5 to 7 its rotation. Without the turn the offset is
// (2, 0, 0), without the scale (0, 1, 0), and without both it stays (1, 0, 0); the parent's
// position is added in each case.
INSTANTIATE_TEST_SUITE_P(
    Bits, Inheritance,
    ::testing::Values(InheritCase{"all", 0, {5, 2, 0}},
                      InheritCase{"no_turn_about_z", 1u << 7, {7, 0, 0}},
                      InheritCase{"no_scale", 7u << 2, {5, 1, 0}},
                      InheritCase{"nothing_but_position", 0x3Fu << 2, {6, 0, 0}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(WorldPass, LightMovedByItsLocalMovesInTheViewersFrame) {
  SceneBuilder b;
  b.AddNode("<World>", nodekind::root);
  // Light base: Rz(90) at (0, 5, 0); its motion moves it by (1, 0, 0).
  const matrix base = Rows({0, -1, 0, 0, 1, 0, 0, 5, 0, 0, 1, 0});
  const auto lamp = b.AddNode("Lamp", nodekind::light, 0, base);
  // Has the same base and motion as the lamp, so the different results come from the node kind
  // alone.
  const auto prop = b.AddNode("Prop", nodekind::dummy, 0, base);
  SceneRuntime rt = b.Build();
  for (auto n : {lamp, prop}) {
    rt.NodeStates()[n].state |= nodestatebit::localInUse;
    rt.NodeStates()[n].local = Translation(1, 0, 0);
  }
  // View: Rz(90).
  RunPass(rt, Rows({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}));
  // Light: V L V^-1 (V B) = V T(1, 0, 0) B: (0, 5, 0) + (1, 0, 0) turned by V -> (-5, 1, 0).
  ExpectVectorNear(World(rt, lamp).GetColumn(3), {-5, 1, 0});
  // Other nodes: V B L: B moves (1, 0, 0) to (0, 6, 0), V turns it to (-6, 0, 0).
  ExpectVectorNear(World(rt, prop).GetColumn(3), {-6, 0, 0});
}

// A light at `lightAt`, then a dummy with the given (flat) base and one object below it
// at its origin.
struct ShadowScene {
  // Only fills the builder; the test still calls b.Build(). The light record names its node and
  // must carry castsShadow for the floor to be treated as a shadow plane.
  ShadowScene(const vector3& lightAt, const matrix& floorBase = kFlatInZ) {
    b.AddNode("<World>", nodekind::root);
    lamp = b.AddNode("Sun", nodekind::light, 0, Translation(lightAt.x, lightAt.y, lightAt.z));
    floor = b.AddNode("Floor", nodekind::dummy, 0, floorBase);
    caster = b.AddNode("Caster", nodekind::object, floor);
    light l = MakeLight("Sun");
    l.node = lamp;
    l.target = 0;
    l.flags |= lightflag::castsShadow;
    b.table.lightEntry = b.AddEntry(std::vector<light>{l}, kEntryLights);
  }
  // Small enough to count as flat, where the 0.5 of NoFlatShadow is not, yet not zero, so the thin
  // axis can still be recognised in the expected matrices.
  static constexpr float kThin = 0.0005f;
  static inline const matrix kFlatInZ = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, kThin, 0});
  SceneBuilder b;
  std::uint16_t lamp = 0, floor = 0, caster = 0;
};

// The thin column of `floorBase` selects the flat axis, and the sign of `lightAt` along that axis
// decides whether a shadow is cast.
struct ShadowCase {
  const char* what;
  matrix floorBase;
  vector3 lightAt;
  bool cast;
  matrix casterWorld;  // when cast
};

class FlatShadow : public ::testing::TestWithParam<ShadowCase> {};

// d = l - c with x and y negated; the shear follows the flat axis.
TEST_P(FlatShadow, ShearsTheSubtreeOntoTheFlatSideAlongTheLight) {
  const ShadowCase& c = GetParam();
  ShadowScene scene(c.lightAt, c.floorBase);
  SceneRuntime rt = scene.b.Build();
  const auto listed = RunPass(rt);
  // When no shadow can be cast, the caster is left out of the list instead of being drawn
  // unsheared.
  EXPECT_EQ(Listed(listed, scene.caster), c.cast);
  // The tolerance is far below kThin, so losing the thin axis would show.
  if (c.cast) ExpectMatrixNear(World(rt, scene.caster), c.casterWorld, 1e-6f);
  // With the light in the plane, d is 0 along the flat axis, and an unguarded division by it would
  // leave infinities or NaNs in the floor's matrix.
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 4; ++col) EXPECT_TRUE(std::isfinite(World(rt, scene.floor).m[r][col]));
}

constexpr float kThin = ShadowScene::kThin;

// A shadow needs d to be positive along the flat axis. The shear goes into the thin column: for z,
// -3 / 10 and -4 / 10 stand above kThin.
INSTANTIATE_TEST_SUITE_P(
    Axes, FlatShadow,
    ::testing::Values(
        // d = (-3, -4, 10): m02 = -0.3, m12 = -0.4.
        ShadowCase{"z", ShadowScene::kFlatInZ, {3, 4, 10}, true,
                   Rows({1, 0, -0.3f, 0, 0, 1, -0.4f, 0, 0, 0, kThin, 0})},
        ShadowCase{"z_light_below", ShadowScene::kFlatInZ, {3, 4, -10}, false, {}},
        ShadowCase{"z_light_in_the_plane", ShadowScene::kFlatInZ, {3, 4, 0}, false, {}},
        // d = (10, -3, 4): m10 = -(d.y / d.x) = 0.3, m20 = d.z / d.x = 0.4.
        ShadowCase{"x", Rows({kThin, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}), {-10, 3, 4}, true,
                   Rows({kThin, 0, 0, 0, 0.3f, 1, 0, 0, 0.4f, 0, 1, 0})},
        ShadowCase{"x_other_side", Rows({kThin, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}), {10, 3, 4}, false, {}},
        // d = (-3, 10, 4): m01 = -(d.x / d.y) = 0.3, m21 = d.z / d.y = 0.4.
        ShadowCase{"y", Rows({1, 0, 0, 0, 0, kThin, 0, 0, 0, 0, 1, 0}), {3, -10, 4}, true,
                   Rows({1, 0.3f, 0, 0, 0, kThin, 0, 0, 0, 0.4f, 1, 0})},
        ShadowCase{"y_other_side", Rows({1, 0, 0, 0, 0, kThin, 0, 0, 0, 0, 1, 0}), {3, 10, 4}, false, {}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(NoFlatShadow, DummyThatIsNotFlatIsNotSheared) {
  ShadowScene scene({3, 4, 10});
  SceneRuntime rt = scene.b.Build();
  // Replaces the flat base after Build, since the pass reads the base from the node state. The
  // caster then simply inherits the floor's matrix.
  rt.NodeStates()[scene.floor].base = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0});
  RunPass(rt);
  ExpectMatrixNear(World(rt, scene.caster), Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0}));
}

TEST(SphereInFrustum, TestsTheFourSidePlanesOnlyInCullModeMinusOne) {
  // The sides are the planes |x| = y and |z| = y. At (11, 10, 0) the centre is 1 / sqrt(2), about
  // 0.71, outside, so radius 1 still reaches in; at (20, 10, 0) it is about 7.07 outside.
  struct Case {
    vector3 centre;
    float radius;
    bool inside;
  } cases[] = {
      {{0, 10, 0}, 1, true},    {{20, 10, 0}, 1, false},   {{11, 10, 0}, 1, true},  // reaches back over x = y
      {{0, 10, -13}, 1, false}, {{0, -5, 0}, 1, false},    {{0, 1e9f, 0}, 1, true},  // no far plane
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SphereInFrustum(-1, kIdentity, c.centre, c.radius), c.inside) << c.centre.x << " " << c.centre.y;
    // In other cull modes even the spheres that failed above are accepted.
    EXPECT_TRUE(SphereInFrustum(0, kIdentity, c.centre, c.radius));
  }
}

TEST(WorldPass, CullTestedNodeOutsideTheViewIsDroppedWithKeyZero) {
  SceneBuilder b;
  b.SetCullMode(-1);
  b.AddNode("<World>", nodekind::root);
  const auto inside = b.AddNode("In", nodekind::object, 0, Translation(0, 10, 0));
  const auto outside = b.AddNode("Out", nodekind::object, 0, Translation(30, 10, 0));
  // Stands where `outside` does but has no cullTest flag, so it is listed untested.
  const auto unchecked = b.AddNode("Free", nodekind::object, 0, Translation(30, 10, 0));
  b.nodes[inside].flags |= nodeflag::cullTest;
  b.nodes[outside].flags |= nodeflag::cullTest;
  SceneRuntime rt = b.Build();
  const auto listed = RunPass(rt);
  EXPECT_EQ(listed, (std::vector<std::uint16_t>{inside, unchecked}));
  // A culled node gets key 0, not its squared distance of 900 + 100 = 1000.
  EXPECT_EQ(+rt.Nodes()[outside].depthKey, 0.0f);
}

TEST(WorldPass, NearAndFarStartAfreshFromTheFirstNodeThatCounts) {
  SceneBuilder b;
  b.AddNode("<World>", nodekind::root);
  const auto overlay = b.AddNode("Hud", nodekind::object, 0, Translation(0, 500, 0));
  b.AddNode("Ball", nodekind::object, 0, Translation(0, 20, 0));
  // The noClip node at depth 500 must not stretch the range; otherwise far would be at least 250.
  b.nodes[overlay].flags |= nodeflag::noClip;
  SceneRuntime rt = b.Build();
  // Node 2 is the ball. Build has already copied the nodes, so the change has to go through the
  // runtime.
  rt.Nodes()[2].radius = 2;
  // Had the pass only widened the old values, -1000 and 1000 would survive in place of 9 and 11.
  g_sceneNear = -1000;  // left from an earlier frame
  g_sceneFar = 1000;
  RunPass(rt, kIdentity, {1, 0.5f, 1});
  EXPECT_FLOAT_EQ(g_sceneFar, 22 * 0.5f);
  EXPECT_FLOAT_EQ(g_sceneNear, 18 * 0.5f);
}

TEST(WorldPass, ListStopsAtItsCapacity) {
  SceneBuilder b;
  b.AddNode("<World>", nodekind::root);
  const auto a = b.AddNode("A", nodekind::object, 0);
  b.AddNode("B", nodekind::object, 0);
  SceneRuntime rt = b.Build();
  IndexArray list;
  // RunPass would allocate room for every node, so the list is made by hand with one place for two
  // drawable nodes. The first one walked keeps it.
  list.Alloc(1);
  std::uint16_t count = 0;
  rt.ComputeWorld(0, kIdentity, list, count, {1, 1, 1});
  EXPECT_EQ(count, 1);
  EXPECT_EQ(list.data[0], a);
}

// Loops in the links: today's scenes from files may hold them. Every node is drawn once,
// and the correctly linked siblings after a loop are still drawn.
TEST(WorldPass, EachNodeIsDrawnOnceAndLoopsHideNoSiblings) {
  struct Case {
    const char* what;
    void (*damage)(std::span<node> nodes, std::uint16_t a, std::uint16_t b, std::uint16_t c);
  };
  const Case cases[] = {
      {"a sibling loop lists A again after C", [](std::span<node> n, auto a, auto, auto c) { n[c].nextSibling = a; }},
      {"A is its own first child", [](std::span<node> n, auto a, auto, auto) { n[a].firstChild = a; }},
      {"B's child is the root", [](std::span<node> n, auto, auto b, auto) { n[b].firstChild = 0; }},
  };
  for (const Case& c : cases) {
    SceneBuilder builder;
    builder.AddNode("<World>", nodekind::root);
    const auto a = builder.AddNode("A", nodekind::object, 0);
    const auto b = builder.AddNode("B", nodekind::object, 0);
    const auto d = builder.AddNode("C", nodekind::object, 0);
    // Added without a parent, it is chained after the root, so it is reached only if the walk gets
    // out of the loop below the root.
    const auto after = builder.AddNode("S", nodekind::object);  // the root's next sibling
    SceneRuntime rt = builder.Build();
    // Damage is done last, because AddNode follows sibling links to their end and would not return
    // from a loop.
    c.damage(rt.Nodes(), a, b, d);
    std::vector<std::uint16_t> list = RunPass(rt);
    // Order does not matter here. Comparing the sorted lists catches a node drawn twice as well as
    // one left out.
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<std::uint16_t>{a, b, d, after})) << c.what;
  }
}

TEST(WorldPass, DamagedLinksEndTheWalk) {
  SceneBuilder b;
  b.AddNode("<World>", nodekind::root);
  const auto a = b.AddNode("A", nodekind::object, 0);
  const auto c = b.AddNode("C", nodekind::object, 0);
  SceneRuntime rt = b.Build();
  rt.Nodes()[c].nextSibling = a;   // a sibling cycle
  rt.Nodes()[a].firstChild = 0;    // a child that is the root
  rt.Nodes()[c].firstChild = 9000; // out of range
  rt.Nodes()[a].parent = 400;
  rt.Nodes()[a].name[0] = '_';     // its size is measured without a parent
  g_depthOrder.Alloc(rt.WalkableNodes());
  std::uint16_t count = 0;
  rt.ComputeWorld(0, kIdentity, g_depthOrder, count, {1, 1, 1});
  // Which nodes are drawn is left open; the walk just has to end and stay within the allocated
  // list.
  EXPECT_LE(count, rt.WalkableNodes());
}

}  // namespace
