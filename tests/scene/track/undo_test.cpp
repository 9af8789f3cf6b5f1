// Undo and redo through the track stream: snapshots of moved nodes and fields of view,
// the items other streams register, and what a restore leaves for the motion step.
#include <cmath>
#include <limits>

#include "platform/clock.h"
#include "track_fixture.h"

namespace {

class TrackUndo : public TrackFixture {};

constexpr float kStay = std::numeric_limits<float>::quiet_NaN();

TEST_F(TrackUndo, SaveUndoRedoSequence) {
  struct Step {
    const char* action;  // "save", "undo" or "redo"
    float moveArmTo;     // moved before the action unless NaN
    int result;
    int undoIndex;
    int lastSaved;
    float armAfter;      // NaN: the Arm's state is not in use
    const char* traceLine;
  };
  const Step steps[] = {
      {"save", kStay, 0, 1, 0, kStay, "--- CTrack::Save 1(1)\n"},
      {"save", 1, 1, 2, 1, 1, "--- CTrack::Save 1(1) +\n"},
      {"save", 2, 1, 3, 2, 2, "--- CTrack::Save 2(2) +\n"},
      {"undo", kStay, 1, 1, 2, 1, "--- CTrack::Undo 1(2) qdat=1\n"},
      {"undo", kStay, 0, 0, 2, kStay, "--- CTrack::Undo 0(2) qdat=0\n"},
      {"undo", kStay, 1, -1, 2, kStay, "--- CTrack::Undo 0(2) \n"},
      {"undo", kStay, 0, -1, 2, kStay, nullptr},
      {"redo", kStay, 1, 1, 2, 1, "--- CTrack::Redo 1(2) qdat=1\n"},
      {"redo", kStay, 1, 2, 2, 2, "---CTrack::Redo 2(2) \n"},
      {"redo", kStay, 1, 3, 2, 2, nullptr},
      {"redo", kStay, 0, 3, 2, 2, nullptr},
      {"undo", kStay, 1, 1, 2, 1, "--- CTrack::Undo 2(2) \n"},
      // A save after an undo overwrites the undone snapshot.
      {"save", 5, 1, 3, 2, 5, "--- CTrack::Save 2(2) +\n"},
      {"undo", kStay, 1, 1, 2, 1, nullptr},
      {"redo", kStay, 1, 2, 2, 5, nullptr},
      // A save after a redo writes into the slot of the snapshot just redone.
      {"save", 7, 1, 3, 2, 7, "--- CTrack::Save 2(2) +\n"},
  };
  EXPECT_TRUE(traced("--- CTrack::Save 0(0) +\n")) << "snapshot 0 is written when the track is made";
  int i = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "step " << i++ << " " << step.action);
    if (!std::isnan(step.moveArmTo)) Move(kArm, step.moveArmTo);
    const std::string action = step.action;
    const int result = action == "save" ? track->Save(false) : action == "undo" ? track->Undo() : track->Redo();
    EXPECT_EQ(result, step.result);
    EXPECT_EQ(track->undoIndex, step.undoIndex);
    EXPECT_EQ(track->lastSaved, step.lastSaved);
    const bool inUse = state(kArm).state & nodestatebit::localInUse;
    EXPECT_EQ(inUse, !std::isnan(step.armAfter));
    if (inUse) {
      EXPECT_EQ(+state(kArm).position.x, step.armAfter);
    }
    if (step.traceLine) {
      EXPECT_TRUE(traced(step.traceLine)) << trace();
    }
  }
}

TEST_F(TrackUndo, FieldOfViewChangeIsASnapshotAndComesBack) {
  cam(1).fov = 30;
  EXPECT_EQ(track->Save(false), 1);
  cam(1).fov = 90;
  EXPECT_EQ(track->Undo(), 0);
  EXPECT_EQ(+cam(1).fov, 60.0f);
  EXPECT_EQ(+cam(0).fov, 45.0f);
  EXPECT_EQ(track->Redo(), 1);
  EXPECT_EQ(+cam(1).fov, 30.0f);
}

TEST_F(TrackUndo, RegisteredItemsArePostedInOrderOnUndoAndRedo) {
  SendInt(":TRACK.UNDO.SAVE.UNDO.DATA.NODE.Arm.HIDE", 1);
  SendInt(":TRACK.UNDO.SAVE.UNDO.DATA.NODE.Leg.HIDE", 2);
  SendInt(":TRACK.UNDO.SAVE.REDO.DATA.NODE.Arm.SHOW", 3);
  EXPECT_EQ(track->pending.undoItems.count(), 2);
  // Nothing moved, but the items make a snapshot of their own.
  SendInt(":TRACK.UNDO.SAVE", 0);
  EXPECT_EQ(track->undoIndex, 2);
  EXPECT_EQ(track->snapshots[1]->undoItems.count(), 2);
  // The first redo item's path, then the first undo item's.
  const std::string log = trace();
  const std::size_t redoLine = log.find("--- DATA.NODE.Arm.SHOW\n");
  ASSERT_NE(redoLine, std::string::npos) << log;
  EXPECT_NE(log.find("--- DATA.NODE.Arm.HIDE\n", redoLine), std::string::npos) << log;

  rec->received.clear();
  Send(":TRACK.UNDO.UNDO");
  bus.handleMessage();
  std::vector<std::string> paths = rec->paths();
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[1], "DATA.NODE.Arm.HIDE");
  EXPECT_EQ(rec->received[1].payload, Bytes({1, 0, 0, 0}));
  EXPECT_EQ(paths[2], "DATA.NODE.Leg.HIDE");
  EXPECT_EQ(rec->received[2].payload, Bytes({2, 0, 0, 0}));

  rec->received.clear();
  Send(":TRACK.UNDO.REDO");
  paths = rec->paths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[1], "DATA.NODE.Arm.SHOW");
}

TEST_F(TrackUndo, SaveMessagesThatStoreNothing) {
  struct Case {
    const char* path;
    bool payload;
  };
  const Case cases[] = {
      {":TRACK.UNDO.SAVE", false},           // no payload
      {":TRACK.UNDO.SAVE.UNDO", true},       // no item path
      {":TRACK.UNDO.SAVE.OTHER.DATA.X", true},
      {":TRACK.UNDO.KEEP", true},
      {":TRACK.UNDO", true},
  };
  for (const Case& c : cases) {
    if (c.payload)
      SendInt(c.path, 0);
    else
      Send(c.path);
    EXPECT_EQ(track->undoIndex, 1) << c.path;
    EXPECT_EQ(track->pending.undoItems.count() + track->pending.redoItems.count(), 0) << c.path;
  }
  EXPECT_FALSE(traced("--- CTrack::Save 1(1)")) << "none of them takes a snapshot";
}

TEST_F(TrackUndo, ItemsForTheProgramOrTheBusAreRefused) {
  const char* refused[] = {
      ":TRACK.UNDO.SAVE.UNDO.MAIN.EXIT",
      ":TRACK.UNDO.SAVE.REDO.FILE.SAVE",
      ":TRACK.UNDO.SAVE.UNDO.SYS.WAIT",
      ":TRACK.UNDO.SAVE.REDO.PORT.0.NEW",
      ":TRACK.UNDO.SAVE.UNDO.MAIN",
  };
  for (const char* path : refused) SendText(path, "x");
  EXPECT_EQ(track->pending.undoItems.count() + track->pending.redoItems.count(), 0);
  EXPECT_TRUE(traced("CTrack: refused UNDO item 'MAIN.EXIT'\n")) << trace();
  EXPECT_TRUE(traced("CTrack: refused REDO item 'FILE.SAVE'\n"));
  EXPECT_TRUE(traced("CTrack: refused REDO item 'PORT.0.NEW'\n"));

  // Only the first component counts: a scene path that contains MAIN is taken.
  SendText(":TRACK.UNDO.SAVE.UNDO.DATA.MAIN.EXIT", "x");
  SendText(":TRACK.UNDO.SAVE.UNDO.MAINFRAME", "x");
  EXPECT_EQ(track->pending.undoItems.count(), 2);
}

TEST_F(TrackUndo, UndoRightAfterARunningMotionLandsOnTheSnapshot) {
  Move(kArm, 1);
  ASSERT_EQ(track->Save(false), 1);
  // A drag ends while the node still moves: it keeps its rates until the motion's end.
  nodestate& s = state(kArm);
  s.position = {4, 0, 0};
  s.positionRate = {0.01f, 0, 0};
  s.rotationRate = {0.02f, 0, 0};
  s.scaleRate = {0.001f, 0, 0};
  s.motion = 2;
  s.endTime = TimeMs() - 1000;
  ASSERT_EQ(track->Save(false), 1);

  ASSERT_EQ(track->Undo(), 1);
  SceneRuntime runtime(&table());
  runtime.UpdateFrame();
  EXPECT_EQ(+s.motion, 0);
  EXPECT_EQ(+s.positionNow.x, 1.0f);
  EXPECT_EQ(+s.rotationNow.x, 0.0f);
  EXPECT_EQ(+s.scaleNow.x, 1.0f);
  // Later steps stay there too.
  runtime.MotionStep(kArm, TimeMs() + 5000);
  EXPECT_EQ(+s.positionNow.x, 1.0f);
}

TEST_F(TrackUndo, SnapshotEntriesOfVanishedNodesAreSkipped) {
  Move(kLeg, 3);
  ASSERT_EQ(track->Save(false), 1);
  Move(kLeg, 6);
  ASSERT_EQ(track->Save(false), 1);
  SetFixedText(table().Records<node>(table().nodeEntry)[kLeg].name, "Gone");
  EXPECT_EQ(track->Undo(), 1);
  EXPECT_FALSE(state(kLeg).state & nodestatebit::localInUse);
  EXPECT_EQ(+state(kLeg).position.x, 6.0f);
}

}  // namespace
