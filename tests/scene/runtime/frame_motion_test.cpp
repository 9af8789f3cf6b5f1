// Frame wrapping, key and hide evaluation, traversal, timed motions, navigation and the
// camera matrix, on a steered clock.
#include <cmath>

#include "base/settings.h"
#include "platform/clock.h"
#include "scene/runtime/node_keys.h"
#include "scene_builder.h"

namespace {

// Drives SceneRuntime through small hand-built scenes and compares frames, node states and
// matrices with values worked out by hand. Each test fills a SceneBuilder with nodes, keys and
// timeline, calls Build, then changes node states or view fields before stepping, since the
// runtime works on the builder's own table. The timed tests use this fixture, which makes the
// clock return `now`, so a test moves time by assigning to it. Navigate turns input into a target,
// a rate and an end time; MotionStep and UpdateFrame then play that motion. Those tests share the
// globals g_navigateTime and scaleUnit, so SetUp resets both.
class SteeredClock : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda captures the fixture, so later changes to `now` are seen at the next clock read.
    SetClockSourceForTesting([this] { return now; });
    // Navigate measures its time step from this global, so a value left by an earlier test would
    // change the rates.
    g_navigateTime = 0;
    scaleUnit = 1.0f;
  }
  void TearDown() override {
    // Must be undone here: the installed source points into this fixture, which is destroyed after
    // the test.
    SetClockSourceForTesting({});
    scaleUnit = 1.0f;
  }
  std::uint32_t now = 1000;
};

TEST(UpdateFrame, WrapsTheTimelineFrame) {
  struct Case {
    float frame;
    std::int16_t lastFrame;
    // A last frame of 0 gives frame 0, and a negative one leaves the frame as it is. Otherwise the
    // frame is taken modulo the last frame and brought up into range: 12.5 - 10 = 2.5, -0.5 + 10 =
    // 9.5, and 20 of 10 lands on 0.
    float wrapped;
  } cases[] = {{7.3f, 0, 0}, {12.5f, 10, 2.5f}, {-0.5f, 10, 9.5f}, {-2, 10, 8}, {3, 10, 3}, {4, -10, 4}, {20, 10, 0}};
  for (const Case& c : cases) {
    SceneBuilder b;
    b.AddNode("<World>", nodekind::root);
    b.SetTimeline(c.frame, c.lastFrame);
    SceneRuntime rt = b.Build();
    rt.UpdateFrame();
    EXPECT_FLOAT_EQ(g_currentFrame, c.wrapped) << c.frame << " of " << c.lastFrame;
  }
}

// Keys: translations along x of 0, 10 and 20 for frames 0, 1 and 2.
TEST(UpdateFrame, EvaluatesKeysAndHideBytesAtTheWrappedFrame) {
  // Matrices blend between keys while hide bytes do not: frame 0.5 gives x = 5 but still uses byte
  // 0, so the node stays visible.
  struct Case {
    float frame;
    float x;
    bool hidden;
  } cases[] = {
      {0, 0, false}, {1, 10, true}, {0.5f, 5, false},
      {2.5f, 20, true}, {4, 20, true},  // past the end of both tracks: their last key and byte
  };
  for (const Case& c : cases) {
    SceneBuilder b;
    b.AddNode("<World>", nodekind::root);
    const auto n = b.AddNode("Mover", nodekind::dummy, 0);
    const auto one = b.AddNode("Still", nodekind::dummy, 0);
    b.nodes[n].keyEntry = b.AddEntry(std::vector<matrix>{Translation(0, 0, 0), Translation(10, 0, 0),
                                                         Translation(20, 0, 0)}, kEntryKeyMatrices);
    b.nodes[n].hideEntry = b.AddEntry(std::vector<std::uint8_t>{0, 1}, kEntryHideFlags);
    // A track with a single key gives that key at whatever frame is asked for.
    b.nodes[one].keyEntry = b.AddEntry(std::vector<matrix>{Translation(0, 7, 0)}, kEntryKeyMatrices);
    // A last frame of 5 lies above all the tested frames, so none of them wraps and the hold past
    // the track's end is what gets measured.
    b.SetTimeline(c.frame, 5);
    SceneRuntime rt = b.Build();
    rt.UpdateFrame();
    SCOPED_TRACE(c.frame);
    ExpectMatrixNear(rt.NodeStates()[n].base, Translation(c.x, 0, 0));
    ExpectMatrixNear(rt.NodeStates()[one].base, Translation(0, 7, 0));
    EXPECT_EQ((rt.NodeStates()[n].state & nodestatebit::hiddenNow) != 0, c.hidden);
  }
}

TEST(KeyMatrixAt, BlendsTheLastFrameTowardFrameZero) {
  const std::vector<matrix> keys{Translation(0, 0, 0), Translation(10, 0, 0), Translation(20, 0, 0)};
  // Frame 2.5 lies half a frame past the last frame 2, so key 2 is blended with key 0: 20 + 0.5 (0
  // - 20) = 10. In the timeline test above the last frame is 5, so the same frame holds key 2
  // instead.
  ExpectMatrixNear(KeyMatrixAt(keys, 2.5f, 2), Translation(10, 0, 0));
  ExpectMatrixNear(KeyMatrixAt(keys, 1.25f, 2), Translation(12.5f, 0, 0));
  // Without keys the result is the identity. A NaN frame must not become an index; the expected
  // matrix there equals both key 0 and the identity.
  ExpectMatrixNear(KeyMatrixAt({}, 1.0f, 2), Translation(0, 0, 0));
  ExpectMatrixNear(KeyMatrixAt(keys, std::nanf(""), 2), Translation(0, 0, 0));
}

TEST(UpdateFrame, TrackDrivenSubtreeKeepsItsBase) {
  SceneBuilder b;
  b.AddNode("<World>", nodekind::root);
  const auto driven = b.AddNode("Driven", nodekind::dummy, 0, Translation(1, 1, 1));
  const auto below = b.AddNode("Below", nodekind::dummy, driven, Translation(2, 2, 2));
  // None of these nodes has keys, so the update resets an ordinary base to the identity. Free
  // shows that reset, which proves that the other two were really left alone.
  const auto free = b.AddNode("Free", nodekind::dummy, 0, Translation(3, 3, 3));
  SceneRuntime rt = b.Build();
  // The bit is set on the parent alone; Below keeps its base because the update passes over the
  // whole subtree.
  rt.NodeStates()[driven].state |= nodestatebit::trackDriven;
  rt.UpdateFrame();
  ExpectMatrixNear(rt.NodeStates()[driven].base, Translation(1, 1, 1));
  ExpectMatrixNear(rt.NodeStates()[below].base, Translation(2, 2, 2));
  ExpectMatrixNear(rt.NodeStates()[free].base, Translation(0, 0, 0));
}

TEST(Traverse, VisitsDepthFirstAndHonoursSingleAndDamagedLinks) {
  SceneBuilder b;
  const auto root = b.AddNode("<World>", nodekind::root);
  const auto a = b.AddNode("A", nodekind::dummy, root);
  const auto a1 = b.AddNode("A1", nodekind::dummy, a);
  const auto c = b.AddNode("C", nodekind::dummy, root);
  SceneRuntime rt = b.Build();
  std::vector<std::uint16_t> seen;
  auto record = [&](CDskTbl& table, std::uint16_t n) {
    EXPECT_EQ(&table, &b.table);
    seen.push_back(n);
    // Returning 0 at `a` keeps the walk out of its children, so a1 is missing, but the walk still
    // goes on to the sibling c.
    return n != a ? 1 : 0;
  };
  rt.Traverse(record, root, false);
  EXPECT_EQ(seen, (std::vector<std::uint16_t>{root, a, c}));
  seen.clear();
  // With the last argument true, the walk covers the start node and what lies below it, and does
  // not follow the start node's own sibling link to c.
  rt.Traverse([&](CDskTbl&, std::uint16_t n) { seen.push_back(n); return 1; }, a, true);
  EXPECT_EQ(seen, (std::vector<std::uint16_t>{a, a1}));

  // The sibling chain now runs a, c, a and so on, and a1 leads back up to the root. The walk has
  // to end anyway, with no more visits than there are walkable nodes; which nodes it visits is
  // left open.
  rt.Nodes()[c].nextSibling = a;  // cycle
  rt.Nodes()[a1].firstChild = root;
  seen.clear();
  rt.Traverse([&](CDskTbl&, std::uint16_t n) { seen.push_back(n); return 1; }, root, false);
  EXPECT_LE(seen.size(), rt.WalkableNodes());
}

TEST_F(SteeredClock, NavigationReplaysTheChangeAndArrivesAtTheNewValues) {
  SceneBuilder b;
  b.AddNode("<World>", nodekind::root);
  const auto n = b.AddNode("Ship", nodekind::object, 0);
  SceneRuntime rt = b.Build();
  // Navigate acts on the view's current node, so it has to be chosen before the call.
  b.table.view.currentNode = n;
  scaleUnit = 2.0f;
  // Sets the previous input 20 ms before `now`; the move of 10 units is spread over that span, 10
  // / 20 = 0.5 per ms.
  g_navigateTime = 980;
  rt.Navigate({0, 0, 0}, {0, 10, 0}, {1, 1, 1}, 1, 0);
  nodestate& s = rt.NodeStates()[n];
  // dt = 20 ms: rate 0.5 per ms, ending at 1020.
  EXPECT_EQ(+s.motion, 2);
  EXPECT_EQ(+s.startTime, 1000u);
  EXPECT_EQ(+s.endTime, 1020u);
  ExpectVectorNear(s.positionRate, {0, 0.5f, 0});
  EXPECT_EQ(g_navigateTime, 1000.0);

  // The position is counted back from the target: 10 - 0.5 (1020 - 1010) = 5. Only the matrix
  // carries scaleUnit, hence 10 there and 5 in positionNow.
  rt.MotionStep(n, 1010);  // halfway: position (0, 5, 0), translated by scaleUnit
  ExpectVectorNear(s.local.GetColumn(3), {0, 10, 0});
  ExpectVectorNear(s.positionNow, {0, 5, 0});
  rt.MotionStep(n, 1020);
  ExpectVectorNear(s.local.GetColumn(3), {0, 20, 0});
  // Past the end the remaining time turns negative, so the same formula overshoots the target: 10
  // + 0.5 x 10 = 15.
  rt.MotionStep(n, 1030);  // runs on at the same rate
  ExpectVectorNear(s.positionNow, {0, 15, 0});
  EXPECT_EQ(+s.time, 1030u);
}

TEST_F(SteeredClock, StillInputFinishesTheMotionAtTheNextStep) {
  SceneBuilder b;
  b.AddNode("<World>", nodekind::root);
  SceneRuntime rt = b.Build();
  // With no node selected, Navigate falls back to node 0 and stores that choice in the view.
  b.table.view.currentNode = kNoIndex;
  rt.Navigate({0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, 0);
  EXPECT_EQ(+b.table.view.currentNode, 0);
  EXPECT_EQ(+rt.NodeStates()[0].motion, 1);
  // UpdateFrame also steps the motions and returns 1 while there was one to step. That step takes
  // motion from 1 to 0, so the next call returns 0.
  EXPECT_EQ(rt.UpdateFrame(), 1);
  EXPECT_EQ(+rt.NodeStates()[0].motion, 0);
  EXPECT_EQ(rt.UpdateFrame(), 0);
  rt.Navigate({0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, 1);  // continuing keeps it moving
  EXPECT_EQ(+rt.NodeStates()[0].motion, 2);
}

TEST_F(SteeredClock, InputsCloserThanTenMillisecondsUseTen) {
  SceneBuilder b;
  b.AddNode("<World>", nodekind::root);
  SceneRuntime rt = b.Build();
  rt.Navigate({0, 0, 0}, {0, 1, 0}, {1, 1, 1}, 1, 0);
  // The first call left g_navigateTime at 1000, so this gap is 3 ms. It is raised to 10, giving a
  // rate of 1 / 10 = 0.1 rather than a third of a unit per ms.
  now += 3;
  rt.Navigate({0, 0, 0}, {0, 1, 0}, {1, 1, 1}, 1, 0);
  const nodestate& s = rt.NodeStates()[0];
  EXPECT_EQ(s.endTime - s.startTime, 10u);
  ExpectVectorNear(s.positionRate, {0, 0.1f, 0});
}

TEST_F(SteeredClock, NavigationModesOrderTheInputAxes) {
  // Inputs are (1, 2, 3) for rotation and position and (4, 5, 6) for scale, so each expected value
  // shows which axis it came from. Mode 2 also negates the input x in the rotation. Mode 3 leaves
  // the state at its defaults.
  struct Case {
    int mode;
    vector3 rotation, position, scale;
  } cases[] = {
      {0, {2, 3, 1}, {2, 3, 1}, {5, 6, 4}},
      {1, {2, 3, 1}, {1, 2, 3}, {4, 5, 6}},
      {2, {2, -1, 3}, {3, 1, 2}, {6, 4, 5}},
      {3, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SceneBuilder b;
    b.AddNode("<World>", nodekind::root);
    SceneRuntime rt = b.Build();
    // Rotation input alone: the move is then turned, so it is checked separately.
    rt.Navigate({1, 2, 3}, {0, 0, 0}, {4, 5, 6}, c.mode, 0);
    ExpectVectorNear(rt.NodeStates()[0].rotation, c.rotation);
    ExpectVectorNear(rt.NodeStates()[0].scale, c.scale);
    // Clears the rotation left by the first call; otherwise it would turn the move and hide the
    // axis order.
    rt.NodeStates()[0] = MakeNodeState();
    rt.Navigate({0, 0, 0}, {1, 2, 3}, {1, 1, 1}, c.mode, 0);
    ExpectVectorNear(rt.NodeStates()[0].position, c.position);
  }
}

TEST_F(SteeredClock, MoveIsTurnedByTheNewHeadingAndWaitingMotionsIgnoreInput) {
  SceneBuilder b;
  b.AddNode("<World>", nodekind::root);
  SceneRuntime rt = b.Build();
  // A heading of 90 degrees about z carries the +y move to -x, so (0, 10, 0) is stored as (-10, 0,
  // 0).
  rt.NodeStates()[0].rotation = {0, 0, 90};
  rt.Navigate({0, 0, 0}, {0, 10, 0}, {1, 1, 1}, 1, 0);
  ExpectVectorNear(rt.NodeStates()[0].position, {-10, 0, 0});
  // In motion 4 the node is still waiting for its time, and Navigate must leave its target
  // untouched.
  rt.NodeStates()[0].motion = 4;
  rt.Navigate({0, 0, 0}, {0, 10, 0}, {1, 1, 1}, 1, 0);
  ExpectVectorNear(rt.NodeStates()[0].position, {-10, 0, 0});
}

TEST_F(SteeredClock, DummyTurnsAboutItsPivotAndBeginMotionStopsWhereItIs) {
  SceneBuilder b;
  b.AddNode("<World>", nodekind::root);
  const auto n = b.AddNode("Door", nodekind::dummy, 0);
  b.nodes[n].pivot = {1, 0, 0};
  SceneRuntime rt = b.Build();
  nodestate& s = rt.NodeStates()[n];
  s.rotation = {0, 0, 90};
  s.motion = 1;
  rt.MotionStep(n, now);
  // R = Rz(90): translation = pivot - R pivot = (1, 0, 0) - (0, 1, 0).
  ExpectMatrixNear(s.local, Rows({0, -1, 0, 1, 1, 0, 0, -1, 0, 0, 1, 0}));
  EXPECT_EQ(+s.motion, 0);

  b.table.view.currentNode = n;
  s.position = {0, 0, 0};
  s.positionRate = {1, 0, 0};
  // The end is fixed before the clock advances, so BeginMotion finds 50 of the 100 ms still to
  // run.
  s.endTime = now + 100;
  s.motion = 2;
  now += 50;
  rt.BeginMotion();
  // Finished 50 ms before its end: (0, 0, 0) - 50 (1, 0, 0).
  ExpectVectorNear(s.position, {-50, 0, 0});
  EXPECT_EQ(+s.motion, 0);
  EXPECT_EQ(+s.startTime, now);
  EXPECT_EQ(+s.endTime, now);
  EXPECT_EQ(g_navigateTime, static_cast<double>(now));
}

TEST_F(SteeredClock, WaitingMotionRunsBackFromItsEndUntilItStarts) {
  SceneBuilder b;
  b.AddNode("<World>", nodekind::root);
  const auto n = b.AddNode("Ship", nodekind::object, 0);
  SceneRuntime rt = b.Build();
  // While waiting, the position follows the same count back from the end as a running motion: 0 -
  // 1 (1000 - 990) = -10. The fixture's scaleUnit of 1 makes the matrix translation equal to it.
  nodestate& s = rt.NodeStates()[n];
  s.position = {0, 0, 0};
  s.positionRate = {1, 0, 0};
  s.endTime = 1000;
  s.motion = 4;
  rt.MotionStep(n, 990);  // 10 ms before its end: extrapolated back, still waiting
  ExpectVectorNear(s.positionNow, {-10, 0, 0});
  ExpectVectorNear(s.local.GetColumn(3), {-10, 0, 0});
  EXPECT_EQ(+s.motion, 4);
  rt.MotionStep(n, 1000);  // its time has come: moving, on the target
  EXPECT_EQ(+s.motion, 2);
  ExpectVectorNear(s.positionNow, {0, 0, 0});
}

TEST(CameraMatrix, ChainsAncestorsAndAimsAtTheTarget) {
  SceneBuilder b;
  b.AddNode("<World>", nodekind::root, kNoIndex, Translation(5, 0, 0));
  const auto eye = b.AddNode("Cam", nodekind::camera, 0, Translation(0, 10, 0));
  const auto target = b.AddNode("Cam.Target", nodekind::target, 0);
  SceneRuntime rt = b.Build();
  camera cam = MakeCamera("Cam");
  cam.node = eye;
  matrix m;
  rt.GetCameraMatrix(m, cam);
  ExpectMatrixNear(m, Translation(5, 10, 0));
  ExpectVectorNear(cam.eyePosition, {5, 10, 0});
  // eyeAhead is the eye moved one unit along the camera's y axis, its viewing direction.
  ExpectVectorNear(cam.eyeAhead, {5, 11, 0});

  // The local matrix counts only while this bit is set; it is applied after the node's base.
  rt.NodeStates()[eye].state |= nodestatebit::localInUse;
  rt.NodeStates()[eye].local = Translation(0, 0, 1);
  rt.GetCameraMatrix(m, cam);
  ExpectMatrixNear(m, Translation(5, 10, 1));

  // Aimed from (0, 10, 0) at the origin: looking along -y, x axis reversed.
  rt.NodeStates()[eye].state = 0;
  cam.target = target;
  rt.GetCameraMatrix(m, cam);
  ExpectMatrixNear(m, Rows({-1, 0, 0, 5, 0, -1, 0, 10, 0, 0, 1, 0}));

  // A target on the eye gives a defined matrix.
  rt.NodeStates()[target].base = Translation(0, 10, 0);
  rt.GetCameraMatrix(m, cam);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(m.m[r][c]));

  // The target's own motion moves the result, not the eye position written before it.
  rt.NodeStates()[target].base = Translation(0, 0, 0);
  rt.NodeStates()[target].state |= nodestatebit::localInUse;
  // The target's local matrix is multiplied on the right, in the aimed camera's axes. Its x axis
  // is reversed, so a shift of +1 moves the result from 5 to 4.
  rt.NodeStates()[target].local = Translation(1, 0, 0);
  rt.GetCameraMatrix(m, cam);
  ExpectMatrixNear(m, Rows({-1, 0, 0, 4, 0, -1, 0, 10, 0, 0, 1, 0}));
  ExpectVectorNear(cam.eyePosition, {5, 10, 0});

  // An ancestor's motion applies between its base and the eye: T(5, 0, 0) Rz(90) T(0, 10, 0).
  cam.target = kNoIndex;
  rt.NodeStates()[0].state |= nodestatebit::localInUse;
  // The turn carries the eye's (0, 10, 0) to (-10, 0, 0), and the root's base then adds 5, giving
  // x = -5.
  rt.NodeStates()[0].local = Rows({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0});
  rt.GetCameraMatrix(m, cam);
  ExpectMatrixNear(m, Rows({0, -1, 0, -5, 1, 0, 0, 0, 0, 0, 1, 0}));

  // An index beyond the scene's three nodes yields the identity instead of a read outside the
  // table.
  cam.node = 500;
  rt.GetCameraMatrix(m, cam);
  ExpectMatrixNear(m, Translation(0, 0, 0));
}

}  // namespace
