// Tracks: keys queued by messages, played by CTrack::Update on the track's own clock
// over a node subtree's key matrices, and the end event.
#include "common/virtual_slot.h"
#include "track_fixture.h"

namespace {

// Tests drive the clock by passing scene frames to Update. A queued key starts at the frame of the
// first Update that sees it, and track frames are counted from there.
class TrackPlay : public TrackFixture {
 protected:
  // The SYS.EVENT texts delivered so far.
  std::vector<std::string> events() {
    // Update only posts its end events. They reach the recording stream when the bus delivers them
    // here.
    bus.handleMessage();
    std::vector<std::string> out;
    // The received list is not emptied, so each call returns all events since the fixture was set
    // up. The text starts after the payload's first byte.
    for (const Received& r : rec->received)
      if (r.path == "SYS.EVENT") out.emplace_back(r.payload.begin() + 1, r.payload.end());
    return out;
  }
  const matrix& base(std::uint16_t n) { return state(n).base; }
};

using Texts = std::vector<std::string>;

TEST_F(TrackPlay, UpdateIsTheSeventhOperationAndAnswersEmptyWithoutTracks) {
  // Slots count from zero, so 6 is the seventh. A virtual method added or moved ahead of Update
  // would shift it and fail this check.
  EXPECT_EQ(VirtualSlotAfterDestructor(&CTrack::Update), 6);
  EXPECT_EQ(track->Update(1, 1), BUS_E_EMPTY);
  Send(":TRACK.walk.ANYTHING");
  // One track is enough for a result of 0, even when its queue is empty and its command was
  // unknown.
  EXPECT_EQ(track->Update(1, 1), 0);
}

TEST_F(TrackPlay, AnyTrackMessageMakesTheTrackWithItsDefaults) {
  SendInt(":TRACK.walk.WHATEVER", 3);
  const TrackChannel* walk = channel("walk");
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->notify, "TRACK.walk");
  EXPECT_EQ(walk->node, 0);
  EXPECT_EQ(walk->loop, 1);
  EXPECT_EQ(walk->breakMode, 0);
  EXPECT_EQ(walk->keyState, -1);
  EXPECT_EQ(walk->pendingKeys, 0);
  EXPECT_EQ(walk->manager, track->manager);
  Send(":TRACK.Walk.X");
  EXPECT_EQ(track->channels.size(), 2u) << "track names are case-sensitive";
  Send(":TRACK.walk");
  Send(":OTHER.walk.START");
  EXPECT_EQ(track->channels.size(), 2u);
}

TEST_F(TrackPlay, StartRewindAndBreakBuildTheQueue) {
  struct Message {
    const char* command;  // START, REWIND or BREAK (a = the value)
    std::int32_t a, b;
  };
  struct Case {
    const char* what;
    std::vector<Message> messages;
    std::vector<std::array<std::int32_t, 3>> keys;
    std::int32_t pending;
  };
  // Keys are stored as low frame, high frame and direction, so 20 to 10 becomes 10, 20, -1. BREAK
  // stays in force: each later START empties the queue before adding its key. REWIND appends
  // without raising the pending count, but the next START raises it to the full queue length, here
  // 2.
  const Case cases[] = {
      {"b < 0 is the single frame a", {{"START", 3, -1}}, {{3, 3, 1}}, 1},
      {"a > b plays backward", {{"START", 20, 10}}, {{10, 20, -1}}, 1},
      {"queued in order", {{"START", 0, 5}, {"START", 7, 9}}, {{0, 5, 1}, {7, 9, 1}}, 2},
      {"break throws the queue away", {{"BREAK", 1, 0}, {"START", 0, 5}, {"START", 7, 9}}, {{7, 9, 1}}, 1},
      {"rewind appends unqueued", {{"REWIND", 4, 6}}, {{4, 6, 1}}, 0},
      {"a later start counts it", {{"REWIND", 4, 6}, {"START", 1, 2}}, {{4, 6, 1}, {1, 2, 1}}, 2},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets a track of its own, t0, t1 and so on, so no queue or break mode carries over.
    const std::string name = "t" + std::to_string(n++);
    for (const Message& m : c.messages) {
      const std::string path = ":TRACK." + name + "." + m.command;
      // BREAK carries one integer, while START and REWIND carry two raw ones, so they need
      // different senders.
      if (std::string(m.command) == "BREAK")
        SendInt(path.c_str(), m.a);
      else
        SendRange(path.c_str(), m.a, m.b);
    }
    const TrackChannel* t = channel(name);
    ASSERT_NE(t, nullptr) << c.what;
    std::vector<std::array<std::int32_t, 3>> keys;
    for (const TrackKey& k : t->keys) keys.push_back({k.from, k.to, k.direction});
    EXPECT_EQ(keys, c.keys) << c.what;
    EXPECT_EQ(t->pendingKeys, c.pending) << c.what;
  }
}

TEST_F(TrackPlay, LoopedKeyEndsAfterItsPassesAndPostsTheEvent) {
  SendInt(":TRACK.walk.LOOP", 2);
  SendRange(":TRACK.walk.START", 10, 20);
  struct Frame {
    float frame;
    float trackFrame;
    bool ended;
  };
  // The key starts at scene frame 100 and is ten frames long. At 112, twelve frames have passed,
  // which is 2 into the second pass, so the track frame is 12. At 120 both passes are over, and
  // the track stops on 20 instead of wrapping to 10.
  const Frame frames[] = {{100, 10, false}, {105, 15, false}, {112, 12, false}, {119.5f, 19.5f, false}, {120, 20, true}};
  for (const Frame& f : frames) {
    EXPECT_EQ(track->Update(f.frame, 1), 0);
    EXPECT_EQ(g_trackFrame, f.trackFrame) << f.frame;
    EXPECT_EQ(g_trackLast, 20);
    EXPECT_EQ(channel("walk")->keys.empty(), f.ended) << f.frame;
    EXPECT_EQ(events(), f.ended ? Texts{"TRACK.walk"} : Texts{}) << f.frame;
  }
  // Back to -1, the value of a track that has not played yet, so the next key starts afresh.
  EXPECT_EQ(channel("walk")->keyState, -1);
}

TEST_F(TrackPlay, SingleFrameKeyPlaysOnceAndNotifyDecidesTheEvent) {
  SendRange(":TRACK.one.START", 3, -1);
  // An empty NOTIFY text silences the end event, while a track that never gets NOTIFY posts its
  // own path.
  SendText(":TRACK.quiet.NOTIFY", "");
  SendRange(":TRACK.quiet.START", 4, -1);
  SendText(":TRACK.named.NOTIFY", "done");
  SendRange(":TRACK.named.START", 5, -1);
  // A single-frame key has no length, so with the default of one pass the same Update shows it and
  // ends it.
  track->Update(50, 1);
  EXPECT_EQ(events(), (Texts{"TRACK.one", "done"}));
  for (const char* name : {"one", "quiet", "named"}) EXPECT_TRUE(channel(name)->keys.empty()) << name;
  track->Update(51, 1);
  EXPECT_EQ(events().size(), 2u) << "nothing more once the queues are empty";
}

TEST_F(TrackPlay, NodeDrivesItsSubtreeWhichTheSceneFrameThenSkips) {
  SendText(":TRACK.arm.NODE", "Arm");
  EXPECT_EQ(channel("arm")->node, kArm);
  // The mark covers the named node and everything below it. The parent <World> and the sibling Leg
  // stay with the scene.
  for (std::uint16_t n : {kArm, kHand}) EXPECT_TRUE(state(n).state & nodestatebit::trackDriven) << n;
  for (std::uint16_t n : {std::uint16_t{0}, kLeg}) EXPECT_FALSE(state(n).state & nodestatebit::trackDriven) << n;
  SendInt(":TRACK.arm.LOOP", 0);
  SendRange(":TRACK.arm.START", 0, 9);
  const matrix legBefore = base(kLeg);

  track->Update(100, 1);
  ExpectMatrixNear(base(kArm), KeyOf(kArm, 0));
  // The key started at 100, so this is track frame 2.5, halfway between key matrices 2 and 3.
  // Hand's translation becomes 202.5.
  track->Update(102.5f, 1);
  ExpectMatrixNear(base(kArm), KeyOf(kArm, 2.5f));
  ExpectMatrixNear(base(kHand), KeyOf(kHand, 2.5f));
  ExpectMatrixNear(base(kLeg), legBefore);

  // The scene clock is set to a different frame from the track's. Leg must then follow frame 7,
  // while Arm keeps the 2.5 that the track left in its base.
  table().Records<timeline>(table().timelineEntry)[0].frame = 7;
  SceneRuntime runtime(&table());
  runtime.UpdateFrame();
  ExpectMatrixNear(base(kLeg), KeyOf(kLeg, 7));
  ExpectMatrixNear(base(kArm), KeyOf(kArm, 2.5f));
  EXPECT_EQ(runtime.EvaluateNodeKeys(kHand), 0);

  SendText(":TRACK.arm.NODE", "Nope");
  EXPECT_TRUE(traced("CTrack: can't find NODE 'Nope'\n")) << trace();
  // A failed lookup only traces a line; the track goes on driving the node it had.
  EXPECT_EQ(channel("arm")->node, kArm);
}

TEST_F(TrackPlay, BackwardKeyRunsDownAndEndsOnItsFirstFrame) {
  SendText(":TRACK.arm.NODE", "Arm");
  SendRange(":TRACK.arm.START", 9, 2);
  const Texts none;
  struct Frame {
    float frame;
    float trackFrame;
  };
  // The first frame shown is 8, one below the start value 9, and it then falls with the clock: at
  // 52.5 it is 8 - 2.5 = 5.5.
  for (const Frame& f : {Frame{50, 8}, Frame{52.5f, 5.5f}, Frame{56, 2}}) {
    track->Update(f.frame, 1);
    EXPECT_EQ(g_trackFrame, f.trackFrame) << f.frame;
    ExpectMatrixNear(base(kArm), KeyOf(kArm, f.trackFrame));
    EXPECT_FALSE(channel("arm")->keys.empty()) << f.frame;
  }
  // Seven frames have passed, the full length of 9 - 2. Counting on would give 1, but the track
  // frame is held at 2 and the key ends.
  track->Update(57, 1);
  EXPECT_EQ(g_trackFrame, 2.0f);
  EXPECT_TRUE(channel("arm")->keys.empty());

  // The scene playing backward starts the key one range earlier.
  SendRange(":TRACK.arm.START", 0, 4);
  track->Update(30, -1);
  // The range is four frames long, so a key first seen at 30 gets the start 30 - 4 = 26.
  EXPECT_EQ(channel("arm")->start, 26.0f);
}

TEST_F(TrackPlay, FramesOutsideTheKeyMatricesHoldTheFirstOrLast) {
  SendText(":TRACK.arm.NODE", "Arm");
  SendInt(":TRACK.arm.LOOP", 0);
  struct Case {
    std::int32_t a, b;
    float startFrame;  // the key starts at this scene frame
    float frame;
    float expectedKey;
  };
  // Only keys 0 to 9 exist. With start 20, scene frame 23.5 is track frame 53.5 and holds key 9.
  // In the last case, 8 + 1.5 = 9.5 would blend with key 10, so key 9 is used unblended.
  const Case cases[] = {
      {-5, -1, 10, 10, 0},       // single negative frame
      {-7, -3, 10, 10.5f, 0},    // negative range, between frames
      {50, 60, 20, 20, 9},       // range past the last key
      {50, 60, 20, 23.5f, 9},
      {8, 30, 20, 21.5f, 9},     // track frame 9.5: between the last key and one past it
  };
  for (const Case& c : cases) {
    // With break mode on, each START discards the key left by the case before it.
    SendInt(":TRACK.arm.BREAK", 1);
    SendRange(":TRACK.arm.START", c.a, c.b);
    // The first Update fixes the key's start, and the second measures the elapsed frames from it.
    // A single call would always show the start of the key.
    track->Update(c.startFrame, 1);
    track->Update(c.frame, 1);
    ExpectMatrixNear(base(kArm), KeyOf(kArm, c.expectedKey));
    ExpectMatrixNear(base(kHand), KeyOf(kHand, c.expectedKey));
  }
}

TEST_F(TrackPlay, TrackWithoutNodeDrivesTheWholeScene) {
  // Equal ends make a single-frame key just as a negative second value does. The track's default
  // node is 0, the root, so its subtree is all four nodes.
  SendRange(":TRACK.all.START", 3, 3);
  track->Update(0, 1);
  for (std::uint16_t n = 0; n < 4; ++n) ExpectMatrixNear(base(n), KeyOf(n, 3));
}

}  // namespace
