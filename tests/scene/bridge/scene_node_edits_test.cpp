// Live edits of nodes, cameras and lights: poses, glides, rates, the scale dump, hiding,
// camera and light parameters checked against the node's records, the dispatch's
// statuses, and the records of a load, which are left to the importer.
#include <cmath>

#include "base/settings.h"
#include "live_edit_fixture.h"
#include "scene/runtime/scene_runtime.h"
#include "vxq/bus_status.h"

namespace {

// Posts DATA messages for nodes, cameras and lights to a running scene and checks the records they
// change, with a clock the test moves by hand. SetUp adds its nodes and records ahead of Start,
// which each test calls for itself before posting. A message writes a pose, a glide or a rate into
// the node's state, and the motion step then turns that state into the position at a given time.
// Camera and light values go through the node's link to a record, so one node is made with a link
// that leads nowhere.
class NodeEditTest : public LiveEditTest {
 protected:
  // The base set-up already holds one camera, so Cam2 gets index 1 and there are two in all; link
  // 7 of Stray is past both. The light is zeroed, which later checks rely on.
  void SetUp() override {
    LiveEditTest::SetUp();
    cameras.push_back(MakeCamera("Cam2"));
    lights.push_back(light{});
    box = builder.AddNode("Box.Sub", nodekind::dummy, 0);
    eye = AddCameraNode("Eye", 1);
    lamp = AddLightNode("Lamp", 0);
    stray = AddCameraNode("Stray", 7);  // links past the camera records
  }
  // The node's position after the motion step at time t.
  vector3 PositionAt(std::uint16_t node, std::uint32_t t) {
    // This is a real step, not a mere query: it moves the node's state to time t. Asking about a
    // later time therefore affects how the next pose is taken.
    SceneRuntime(&table()).MotionStep(node, t);
    return State(node).positionNow;
  }
  std::uint16_t box = 0, eye = 0, lamp = 0, stray = 0;
};

TEST_F(NodeEditTest, PosSetsOnlyThePartsSentAndDottedNamesNameOneNode) {
  Start();
  State(box).rotation = vector3{1, 2, 3};
  State(box).rotationRate = vector3{4, 5, 6};
  Post("DATA.NODE.Box.Sub.POS", Payload().vec3(7, 8, 9));
  EXPECT_EQ(State(box).position, (vector3{7, 8, 9}));
  EXPECT_EQ(State(box).positionNow, (vector3{7, 8, 9}));
  // These were set by hand before the message. POS carried one vector, so the rotation and its
  // rate must come through unchanged.
  EXPECT_EQ(State(box).rotation, (vector3{1, 2, 3}));
  EXPECT_EQ(State(box).rotationRate, (vector3{4, 5, 6}));
  EXPECT_EQ(State(box).motion, 1);
  EXPECT_EQ(State(box).startTime, now);
  EXPECT_EQ(redraws, 1);

  // ROT reads rotation, scale, position; a vector cut short keeps the rest.
  Post("DATA.NODE.Box.Sub.ROT", Payload().vec3(10, 20, 30).f32(2));
  EXPECT_EQ(State(box).rotation, (vector3{10, 20, 30}));
  // One float of the scale's three arrived, so x becomes 2 while y and z keep their 1.
  EXPECT_EQ(State(box).scale, (vector3{2, 1, 1}));
  EXPECT_EQ(State(box).position, (vector3{7, 8, 9}));
}

// A node glides to each pose over the measured interval, so it runs one interval behind. Pose 2,
// for x = 20, comes 80 ms after the first and is reached at 120 ms, just when pose 3 arrives.
TEST_F(NodeEditTest, APoseEvery40MsArrivesOnTimeAndTheFirstAtOnce) {
  Start();
  // The first pose of a node has no interval before it: the node takes it at once.
  Post("DATA.NODE.Box.Sub.POSE", Payload().vec3(0, 0, 0));
  EXPECT_EQ(State(box).positionNow, (vector3{0, 0, 0}));
  EXPECT_FLOAT_EQ(g_poseIntervals.sum, 0.0f) << "no interval measured from time 0";
  for (int k = 1; k <= 5; ++k) {
    // The view draws every 10 ms; the pose of step k arrives at 40 k ms.
    for (int step = 0; step < 4; ++step) {
      now += 10;
      PositionAt(box, now);
    }
    Post("DATA.NODE.Box.Sub.POSE", Payload().vec3(10.0f * k, 0, 0));
    const float expected = 10.0f * k;
    // It is reached when the next pose is due, 40 ms later.
    EXPECT_NEAR(PositionAt(box, now + 40).x, expected, 1e-3) << "pose " << k;
    EXPECT_EQ(State(box).endTime, now + 40);
    // Each gap is 40 ms, so the mean must stay at 40 from the first measured interval on. The
    // first pose would spoil it if it were counted.
    EXPECT_FLOAT_EQ(g_poseIntervals.Mean(), 40.0f);
    // PositionAt has just taken the node 40 ms ahead; this step brings it back to the present
    // before the clock goes on.
    SceneRuntime(&table()).MotionStep(box, now);  // the drawing at the arrival itself
  }
}

TEST_F(NodeEditTest, APoseDueBeforeTheNodesLastStepIsDropped) {
  Start();
  Post("DATA.NODE.Box.Sub.POSE", Payload().vec3(1, 0, 0));
  now += 2;
  SceneRuntime(&table()).MotionStep(box, now + 500);  // a step far past the next arrival
  Post("DATA.NODE.Box.Sub.POSE", Payload().vec3(9, 9, 9));
  EXPECT_EQ(State(box).position, (vector3{1, 0, 0}));
  // The spelling is that of the traced text and has to match it letter for letter.
  EXPECT_TRUE(Traced("Obsolette message dt = ")) << Trace();
}

TEST_F(NodeEditTest, VelStartsAMotionFromTheCurrentPoseAndScalesAreDumped) {
  Start();
  // The shown position is set apart from the stored one, to prove that VEL starts from where the
  // node is at the moment.
  State(box).positionNow = vector3{5, 0, 0};
  Post("DATA.NODE.Box.Sub.VEL", Payload().vec3(0.5f, 0, 0).vec3(0, 0, 0).vec3(0, 0, 0.25f).u8('A').u8(1).u8(2).u8(3));
  EXPECT_EQ(State(box).positionRate, (vector3{0.5f, 0, 0}));
  EXPECT_EQ(State(box).position, (vector3{5, 0, 0}));
  EXPECT_EQ(State(box).scaleRate, (vector3{0, 0, 0.25f}));
  EXPECT_EQ(State(box).motion, 4);
  EXPECT_EQ(State(box).time, now);
  // The rate is per millisecond: 5 + 0.5 * 100 = 55.
  EXPECT_NEAR(PositionAt(box, now + 100).x, 55.0f, 1e-3);

  const std::string trace = Trace();
  // 3E800000 is the bit pattern of 0.25 as a 32-bit float.
  EXPECT_NE(trace.find("??? Box.Sub.VEL scale : 0.00000 0.00000 0.25000 (0 0 3E800000)\n"), std::string::npos) << trace;
  // Three vectors of 12 bytes and four single bytes make 40. The four bytes after the vectors are
  // dumped from offset 0: 41 01 02 03 read as a little-endian number is 03020141, and bytes that
  // do not print appear as dots.
  EXPECT_NE(trace.find("??? MessageSize = 40\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("??? 0000. 03020141 = 41 01 02 03 = A... = "), std::string::npos) << trace;
}

TEST_F(NodeEditTest, CameraAndLightValuesGoToTheLinkedRecordOfTheRightKind) {
  Start();
  // Ranges are lengths and are multiplied by this unit; the angle of FOV is not, so 60 stays 60.
  scaleUnit = 2.0f;
  Post("DATA.NODE.Eye.FOV", Payload().f32(60));
  EXPECT_FLOAT_EQ(Camera(1).fov, 60.0f);
  Post("DATA.NODE.Eye.CLIPNEAR", Payload().f32(0.5f));
  EXPECT_TRUE(Camera(1).flags & cameraflag::manualNear);
  // Zero hands the near plane back: the value is stored and the manual flag is cleared.
  Post("DATA.NODE.Eye.CLIPNEAR", Payload().f32(0));
  EXPECT_FALSE(Camera(1).flags & cameraflag::manualNear);
  EXPECT_FLOAT_EQ(Camera(1).nearClip, 0.0f);

  struct Range {
    float start, end;
    bool attenuated;
  } ranges[] = {{5, 2, false}, {2, 5, true}};
  for (const Range& r : ranges) {
    Post("DATA.NODE.Lamp.RANGE", Payload().f32(r.start).f32(r.end));
    EXPECT_FLOAT_EQ(Light(0).rangeStart, 2 * r.start);
    EXPECT_FLOAT_EQ(Light(0).rangeEnd, 2 * r.end);
    EXPECT_EQ((Light(0).flags & lightflag::rangeAttenuation) != 0, r.attenuated) << r.start << " " << r.end;
  }
  scaleUnit = 1.0f;

  // A camera's value sent to a light, and to a camera node linked past the cameras, does nothing.
  const light before = Light(0);
  redraws = 0;
  Post("DATA.NODE.Lamp.FOV", Payload().f32(10));
  Post("DATA.NODE.Stray.FOV", Payload().f32(10));
  Post("DATA.NODE.Stray.CLIPFAR", Payload().f32(10));
  EXPECT_EQ(std::memcmp(&before, &Light(0), sizeof before), 0);
  // Lamp's link is 0, so without a check of the node's kind its FOV would land in camera 0.
  EXPECT_FLOAT_EQ(Camera(0).fov, cameras[0].fov);
  EXPECT_EQ(redraws, 0);
  EXPECT_TRUE(Traced("IScene: NODE 'Stray' links past its camera records\n")) << Trace();
}

TEST_F(NodeEditTest, ValuesThatAreNoNumbersAreRefused) {
  Start();
  Post("DATA.NODE.Box.Sub.POS", Payload().vec3(1, 2, 3));
  // The whole message is refused: the sound 4 and 6 beside the NaN must not be stored either.
  // Infinity is refused with the same text.
  Post("DATA.NODE.Box.Sub.POS", Payload().vec3(4, NAN, 6));
  Post("DATA.NODE.Lamp.MULT", Payload().f32(INFINITY));
  EXPECT_EQ(State(box).position, (vector3{1, 2, 3}));
  EXPECT_FLOAT_EQ(Light(0).intensity, 0.0f);
  // The one redraw belongs to the first POS; a refused message asks for none.
  EXPECT_EQ(redraws, 1);
  EXPECT_TRUE(Traced("IScene: NODE.Box.Sub.POS refused: a value is not a number\n")) << Trace();
  EXPECT_TRUE(Traced("IScene: NODE.Lamp.MULT refused: a value is not a number\n")) << Trace();
}

TEST_F(NodeEditTest, DispatchStatusesHideResetAndTheCurrentCamera) {
  Start();
  int cameraLists = 0, hiddenRefreshes = 0;
  // Both hooks hold references to this test's local counters, so they may be called only while the
  // test body runs.
  g_sceneWindowHooks.cameraListChanged = [&] { ++cameraLists; };
  g_sceneWindowHooks.refreshHidden = [&] { ++hiddenRefreshes; };
  // FOO is neither a command of its own nor preceded by a node's name, so the path is rejected.
  // UPDATE is accepted without a name and sets up the meshes again.
  EXPECT_EQ(Status("DATA.NODE.FOO", Payload().u8(0)), BUS_E_PATH);
  EXPECT_EQ(Status("DATA.NODE.UPDATE", Payload().u8(0)), 0);
  EXPECT_EQ(render.Named("InitMeshes"), std::vector<std::string>{"InitMeshes(2,0)"});
  render.valid = 0;
  EXPECT_EQ(Status("DATA.NODE.UPDATE", Payload().u8(0)), BUS_E_READ);

  // Any value other than zero is meant to hide, hence a 3 rather than a 1.
  Post("DATA.NODE.Box.Sub.HIDE", Payload().u8(3));
  EXPECT_TRUE(Node(box).flags & nodeflag::hidden);
  EXPECT_EQ(hiddenRefreshes, 1);
  State(box).position = vector3{1, 1, 1};
  Post("DATA.RESET", Payload().u8(0));
  EXPECT_EQ(State(box).position, (vector3{0, 0, 0}));
  EXPECT_EQ(State(box).scale, (vector3{1, 1, 1}));

  Post("DATA.CURRENT.CAMERA", Payload().str("Cam2"));
  EXPECT_EQ(table().view.currentCamera, 1);
  EXPECT_EQ(cameraLists, 1);
  Post("DATA.CURRENT.CAMERA", Payload().str("None"));
  EXPECT_TRUE(Traced("IScene: can't find CAMERA 'None'\n"));
  Post("DATA.NODE.Nobody.POS", Payload().vec3(1, 1, 1));
  EXPECT_TRUE(Traced("IScene: can't find NODE 'Nobody'\n"));
  // Neither the unknown camera nor the unknown node may disturb the choice made before.
  EXPECT_EQ(table().view.currentCamera, 1);
}

TEST_F(NodeEditTest, RecordsOfALoadAreLeftToTheImporter) {
  Start();
  Post("DATA.CFG", Payload().str("START"));
  Post("DATA.NODE.Box.Sub.POS", Payload().vec3(7, 7, 7));
  Post("DATA.NODE.Box.Sub.HIDE", Payload().u8(1));
  EXPECT_EQ(State(box).position, (vector3{0, 0, 0}));
  EXPECT_FALSE(Node(box).flags & nodeflag::hidden);
  EXPECT_EQ(redraws, 0);
  Post("DATA.CFG", Payload().str("FINISH"));
  // The same message as during the load now takes effect, which shows that the load alone held it
  // back.
  Post("DATA.NODE.Box.Sub.POS", Payload().vec3(7, 7, 7));
  EXPECT_EQ(State(box).position, (vector3{7, 7, 7}));
}

}  // namespace
