// Morph keys set by TRACK.<object>.MORPH: a key at the frame and blends from the
// neighbouring keys.
#include "track_fixture.h"

namespace {

class TrackMorph : public TrackFixture {
 protected:
  // Posts the frame first and the target name second, the order in which the payload is read. The
  // object to be morphed is named only in the path.
  void SendMorph(const char* objectName, std::int32_t frame, const char* target) {
    const std::string path = std::string(":TRACK.") + objectName + ".MORPH";
    ASSERT_EQ(bus.writePath(path.c_str()), BUS_OK);
    bus.putInt(static_cast<std::uint32_t>(frame));
    bus.putString(target);
    bus.handleMessage();
  }
  object& obj(int i) { return table().Records<object>(table().objectEntry)[i]; }
  // Looks the entry up afresh on each call, because a morph message can create the entry and
  // change morphEntry.
  std::span<morphkey> keys(int i) { return table().Records<morphkey>(obj(i).morphEntry); }

  static constexpr int kBox = 2;  // the last object named "Box"
  static constexpr int kBall = 1;
};

struct Key {
  float weight;
  int from, to, keyed;
};

void ExpectKeys(std::span<const morphkey> keys, const std::vector<Key>& expected) {
  // A fatal check, because the loop below indexes the expected list by the real key count.
  ASSERT_EQ(keys.size(), expected.size());
  for (std::size_t f = 0; f < keys.size(); ++f) {
    EXPECT_FLOAT_EQ(keys[f].weight, expected[f].weight) << "frame " << f;
    EXPECT_EQ(keys[f].from, expected[f].from) << "frame " << f;
    EXPECT_EQ(keys[f].to, expected[f].to) << "frame " << f;
    EXPECT_EQ(keys[f].keyed, expected[f].keyed) << "frame " << f;
  }
}

TEST_F(TrackMorph, KeyInTheMiddleKeysBothEndsAndBlendsBetween) {
  SendMorph("Box", 5, "Ball");
  EXPECT_EQ(obj(0).morphEntry, kNoIndex) << "only the last object of the name";
  ASSERT_NE(obj(kBox).morphEntry, kNoIndex);
  // The keys are at 0, 5 and 9, the last of ten frames. In between, the weight is the distance
  // from the previous key over the gap: frame 2 gives 2/5 = 0.4 and frame 6 gives 1/4 = 0.25. The
  // end keys take the same target, so from and to are Ball throughout.
  ExpectKeys(keys(kBox), {{1, 1, 1, 1},
                          {0.2f, 1, 1, 0},
                          {0.4f, 1, 1, 0},
                          {0.6f, 1, 1, 0},
                          {0.8f, 1, 1, 0},
                          {1, 1, 1, 1},
                          {0.25f, 1, 1, 0},
                          {0.5f, 1, 1, 0},
                          {0.75f, 1, 1, 0},
                          {1, 1, 1, 1}});

  // A second key blends from the previous key's target to its own, and on to the next.
  SendMorph("Box", 7, "Box");
  // The key at 7 splits the gap from 5 to 9. Frame 6 is now halfway from Ball to Box, and frame 8
  // halfway from Box back to the Ball key at 9.
  const std::span<morphkey> k = keys(kBox);
  EXPECT_FLOAT_EQ(k[6].weight, 0.5f);
  EXPECT_EQ(k[6].from, kBall);
  EXPECT_EQ(k[6].to, kBox);
  EXPECT_EQ(k[7].to, kBox);
  EXPECT_EQ(k[7].keyed, 1);
  EXPECT_FLOAT_EQ(k[8].weight, 0.5f);
  EXPECT_EQ(k[8].from, kBox);
  EXPECT_EQ(k[8].to, kBall);
}

TEST_F(TrackMorph, MissingObjectsAndFramesAreRefusedWithATraceLine) {
  struct Case {
    const char* objectName;
    const char* target;
    std::int16_t frameCount;
    const char* line;
  };
  const Case cases[] = {
      {"Nope", "Ball", 10, "CTrack: can't find morph OBJECT 'Nope'\n"},
      {"Box", "Nope", 10, "CTrack: can't find dst   OBJECT 'Nope'\n"},
      {"Box", "Ball", 0, "CTrack: no frames to morph OBJECT 'Box'\n"},
      {"Box", "Ball", -3, "CTrack: no frames to morph OBJECT 'Box'\n"},
  };
  for (const Case& c : cases) {
    // The frame count is set for each case because the message reads it from the timeline when it
    // arrives. Zero and negative counts are refused alike, before a morph entry is made.
    table().Records<timeline>(table().timelineEntry)[0].frameCount = c.frameCount;
    SendMorph(c.objectName, 2, c.target);
    EXPECT_TRUE(traced(c.line)) << c.line;
    EXPECT_EQ(obj(kBox).morphEntry, kNoIndex) << c.line;
  }
  table().timelineEntry = kNoIndex;
  // Earlier cases traced the same line, so the text is cleared first. Otherwise the old line would
  // satisfy the check for the missing timeline.
  ResetTraceForTesting();
  g_traceLevel = 1;
  SendMorph("Box", 2, "Ball");
  EXPECT_TRUE(traced("CTrack: no frames to morph OBJECT 'Box'\n")) << "a scene without a timeline";
  EXPECT_EQ(obj(kBox).morphEntry, kNoIndex);
}

TEST_F(TrackMorph, ShortExistingEntryIsKeyedOnlyAsFarAsItReaches) {
  // Four keys stand against a timeline of ten frames. Frame 8 is therefore clamped to 3, the
  // entry's last key, and the blend runs in thirds from key 0.
  obj(kBox).morphEntry = builder.AddEntry(std::vector<morphkey>(4, morphkey{}), kEntryMorphKeys);
  SendMorph("Box", 8, "Ball");
  ExpectKeys(keys(kBox), {{1, 1, 1, 1}, {1.0f / 3, 1, 1, 0}, {2.0f / 3, 1, 1, 0}, {1, 1, 1, 1}});
  SendMorph("Box", -4, "Box");
  // Frame -4 is clamped to 0 at the other end, so the first key is rewritten with the new target.
  EXPECT_EQ(keys(kBox)[0].to, kBox);
  EXPECT_EQ(keys(kBox)[0].keyed, 1);
}

}  // namespace
