// Setting a table up in the renderer and taking it down: call order, failure texts, the
// ambient boost, the scene's own track stream.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "bridge_fixture.h"
#include "scene/track/track.h"

namespace {

using Calls = std::vector<std::string>;

// Runs a scene's Init and Fini against a renderer that records its calls and can be told to fail.
// Init hands the table over step by step, stops at the first failing step and returns a code with
// a text; Fini releases what was set up and may be repeated. Init also writes the boosted ambient
// colour back into the table, so a table used twice carries state from one set-up to the next. The
// later tests cover the track stream each scene owns and the order in which nodes are sorted by
// depth.
class SceneSetupTest : public BridgeTest {
 protected:
  // Gives each step of Init something to hand over: one light, three materials, a fog colour and a
  // palette. The entries are added before BuildTable, so call this before Init.
  void FullTable() {
    AddObject(12);
    lights.push_back(MakeLight("Sun"));
    materials.resize(3);
    fog f{};
    f.ambient = color{100, 0, 255};
    table().fogEntry = builder.AddEntry(std::vector<fog>{f}, kEntryFog);
    table().paletteEntry = builder.AddEntry(std::vector<color>(256), kEntryPalette);
    table().env.ambientBoost = 0.25f;
    BuildTable();
  }
};

TEST_F(SceneSetupTest, InitHandsTheTableOverInOrderAndFiniTakesItDown) {
  FullTable();
  scene = new IScene(*bus);
  const CResult result = scene->Init(2, &render, nullptr, &table());
  ASSERT_EQ(result.code, 0) << result.text;
  // The boost of 0.25 moves each channel a quarter of the way to 255 and drops the fraction: 100 +
  // 38.75 gives 138, 0 + 63.75 gives 63, and 255 stays.
  EXPECT_EQ(render.calls, (Calls{"InitMeshes(2,1)", "InitTransforms(2)", "SetPalette", "InitLights(2,1)",
                                 "InitMaterials(2,3)", "SetBackground(2,2)", "SetAmbientColor(138,63,255)"}));
  EXPECT_EQ(scene->IsReady(), 1);
  const color stored = table().Records<fog>(table().fogEntry)[0].ambient;
  EXPECT_EQ(stored.r, 138);
  EXPECT_EQ(stored.g, 63);
  EXPECT_EQ(stored.b, 255);

  render.calls.clear();
  scene->Fini();
  EXPECT_EQ(render.calls, (Calls{"FiniLights(2)", "FiniMaterials(2)", "FiniMeshes(2)"}));
  EXPECT_EQ(scene->IsReady(), 0);
  render.calls.clear();
  scene->Fini();  // repeating it calls nothing
  EXPECT_TRUE(render.calls.empty());

  // The boost applies once per table: a second set-up hands the stored colour over.
  ASSERT_EQ(scene->Init(2, &render, nullptr, &table()).code, 0);
  // Applied a second time, the boost would turn the red 138 into 167.
  EXPECT_EQ(render.Named("SetAmbientColor"), Calls{"SetAmbientColor(138,63,255)"});
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SceneSetupTest, ABoostThatIsNoNumberLeavesTheAmbientAsItIs) {
  FullTable();
  scene = new IScene(*bus);
  // The rounds share one table, so a bad boost that altered the stored colour in one round would
  // also show in the next.
  for (const float boost : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()}) {
    table().env.ambientBoost = boost;
    render.calls.clear();
    ASSERT_EQ(scene->Init(2, &render, nullptr, &table()).code, 0) << boost;
    EXPECT_EQ(render.Named("SetAmbientColor"), Calls{"SetAmbientColor(100,0,255)"}) << boost;
    scene->Fini();
  }
}

TEST_F(SceneSetupTest, EachFailingStepGivesItsLineAndTheRendererText) {
  const struct {
    const char* operation;
    const char* line;
  } cases[] = {
      {"InitMeshes", "InitMeshes failed\n"},         {"InitTransforms", "InitTransforms failed\n"},
      {"SetPalette", "Set Palette to Render failed\n"}, {"InitLights", "Can't init Lights\n"},
      {"InitMaterials", "Can't init Materials\n"},   {"SetBackground", "Can't set Background\n"},
      {"SetAmbientColor", "Can't set Ambient\n"},
  };
  FullTable();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    RecordingRender failing;
    // One operation per round fails with -5. The caller gets the scene's own error code instead,
    // and the text joins the step's line with the renderer's message.
    failing.results[c.operation] = -5;
    IScene* own = new IScene(*bus);
    const CResult result = own->Init(0, &failing, nullptr, &table());
    EXPECT_EQ(result.code, kRenderOwnError);
    EXPECT_EQ(result.text, std::string(c.line) + "device says no");
    EXPECT_EQ(own->IsReady(), 0);
    // Fini must also cope with a set-up that broke off half-way, and it comes before the scene is
    // removed from the bus.
    own->Fini();
    bus->deleteStream(own);
  }
}

TEST_F(SceneSetupTest, UnusableTablesAreRefused) {
  // The table is built after the cameras are cleared, so it has data but no camera. That gives
  // another text than a table without data.
  cameras.clear();
  BuildTable();
  scene = new IScene(*bus);
  CResult result = scene->Init(0, &render, nullptr, &table());
  EXPECT_EQ(result.code, kRenderOwnError);
  EXPECT_EQ(result.text, "No Cameras in 3D-Base");

  CDskTbl empty;
  empty.Init(4, 4);
  IScene* other = new IScene(*bus);
  result = other->Init(0, &render, nullptr, &empty);
  EXPECT_EQ(result.text, "No Data to Init Scene");
  // A missing table is answered like an empty one, and a scene whose Init failed can be asked
  // again.
  EXPECT_EQ(other->Init(0, &render, nullptr, nullptr).text, "No Data to Init Scene");
}

// Two 3D ports: each scene keeps and removes its own track, never the other's.
TEST_F(SceneSetupTest, EachSceneKeepsItsOwnTrack) {
  BuildTable();
  IScene* first = new IScene(*bus);
  ASSERT_EQ(first->Init(0, &render, nullptr, &table()).code, 0);
  IScene* other = new IScene(*bus);
  // A directory entry and one camera are enough for Init to succeed.
  SceneBuilder otherScene;
  otherScene.table.directoryEntry = otherScene.AddEntry(std::vector<std::uint32_t>{0}, kEntryTagTable);
  otherScene.table.cameraEntry = otherScene.AddEntry(std::vector<camera>{MakeCamera("C")}, kEntryCameras);
  ASSERT_EQ(other->Init(1, &render, nullptr, &otherScene.table).code, 0);
  ASSERT_NE(first->track, nullptr);
  ASSERT_NE(other->track, nullptr);
  EXPECT_NE(first->track, other->track);
  EXPECT_EQ(first->track->table, &table());
  EXPECT_EQ(other->track->table, &otherScene.table);

  // Removing the second scene removes its track and leaves the first scene's in place.
  CTrack* kept = first->track;
  bus->deleteStream(other);
  int tracks = 0;
  for (int id = 0; id < bus->slotCount(); ++id)
    if (const StreamSlot* slot = bus->slotAt(id); slot && slot->name == "TRACK") {
      ++tracks;
      // The name alone does not tell whose track is left, so the pointer is compared as well.
      EXPECT_EQ(slot->stream, kept);
    }
  EXPECT_EQ(tracks, 1);
  bus->deleteStream(first);
  // The bus goes last, after both scenes have left it and while otherScene's table still exists.
  bus.reset();
}

TEST(SceneDepthOrder, NearestFirstWithNaNAndUnknownNodesLast) {
  SceneBuilder b;
  for (int i = 0; i < 5; ++i) b.AddNode("n", nodekind::dummy);
  b.Build();
  auto nodes = b.table.Records<node>(b.table.nodeEntry);
  // NaN compares false with every number, so a plain less-than would make it equal to all keys and
  // break the ordering that stable_sort requires. The comparison has to place it after the
  // numbers.
  const float keys[] = {3.0f, std::nanf(""), 1.0f, 3.0f, 2.0f};
  for (int i = 0; i < 5; ++i) nodes[i].depthKey = keys[i];
  // The comparison receives two node indices and nothing else, so it finds the table through this
  // global. It is cleared at the end because the table is local to the test.
  g_sortTable = &b.table;
  // There are five nodes, so index 9 names none and must go behind even the NaN of node 1.
  std::vector<std::uint16_t> order = {0, 1, 2, 3, 4, 9};
  std::stable_sort(order.begin(), order.end(), SceneDepthLess);
  // Equal keys (0 and 3) keep their listed order.
  EXPECT_EQ(order, (std::vector<std::uint16_t>{2, 4, 0, 3, 1, 9}));
  EXPECT_FALSE(SceneDepthLess(0, 3));
  EXPECT_FALSE(SceneDepthLess(3, 0));
  // Node 1 has the NaN key; even so it must not come before itself.
  EXPECT_FALSE(SceneDepthLess(1, 1));
  g_sortTable = nullptr;
}

}  // namespace
