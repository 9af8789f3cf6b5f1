// The program's scene save steps once registered: a table saved through its own Save as a
// scene archive loads back through FILE and the importer, and the poses of moved nodes
// saved in a binary 3D file (or a memory block) are posted on the program's bus when it
// is loaded again.
#include <filesystem>
#include <string>
#include <vector>

#include "app/scene_save_hooks.h"
#include "base/settings.h"
#include "common/payload.h"
#include "common/same_table.h"
#include "scene/writer/scene_roundtrip_fixture.h"

namespace {

class SceneSaveHooksTest : public SceneRoundTrip {
 protected:
  ~SceneSaveHooksTest() override {
    UnregisterSceneSaveHooks();
    saveExpand = 1;
  }
};

TEST_F(SceneSaveHooksTest, ASceneArchiveSavedByTheTableLoadsBack) {
  CDskTbl* scene = Load(MakeTestArchive());
  ASSERT_NE(scene, nullptr);
  const std::string path = scratch("saved.vxq");
  // Without the writer a scene archive cannot be saved, and nothing is left behind.
  EXPECT_EQ(scene->Save(path.c_str(), nullptr), 0);
  EXPECT_FALSE(std::filesystem::exists(path));

  RegisterSceneSaveHooks(*bus);
  ASSERT_EQ(scene->Save(path.c_str(), nullptr), 1);
  EXPECT_EQ(Shell("unzip -tq '" + path + "' > /dev/null"), 0);
  CDskTbl* loaded = Load(path);
  ASSERT_NE(loaded, nullptr);
  const auto nodesA = scene->Records<node>(scene->nodeEntry);
  const auto nodesB = loaded->Records<node>(loaded->nodeEntry);
  ASSERT_EQ(nodesA.size(), nodesB.size());
  for (std::size_t i = 0; i < nodesA.size(); ++i) {
    SCOPED_TRACE(std::string(FixedText(nodesA[i].name)));
    EXPECT_EQ(FixedText(nodesA[i].name), FixedText(nodesB[i].name));
    EXPECT_EQ(+nodesA[i].kind, +nodesB[i].kind);
    EXPECT_EQ(+nodesA[i].parent, +nodesB[i].parent);
    EXPECT_EQ(+nodesA[i].link, +nodesB[i].link);
  }
  EXPECT_EQ(scene->Records<CMtl>(scene->materialEntry).size(), loaded->Records<CMtl>(loaded->materialEntry).size());
}

// A node moved before a binary save comes back as its pose message on the program's bus.
TEST_F(SceneSaveHooksTest, MovedNodesOfABinarySaveReplayOntoTheBus) {
  CDskTbl* scene = Load(MakeTestArchive());
  ASSERT_NE(scene, nullptr);
  const auto nodes = scene->Records<node>(scene->nodeEntry);
  const auto states = scene->Records<nodestate>(scene->nodeStateEntry);
  std::size_t lid = 0;
  while (lid < nodes.size() && FixedText(nodes[lid].name) != "box.lid") ++lid;
  ASSERT_LT(lid, states.size());
  // The load applies the ambient boost to the fog once and clears it: without one the
  // environment comes back as it was saved.
  scene->env.ambientBoost = 0;
  Payload pose;
  pose.vec3(1, 2, 3).vec3(0, 0, 30).vec3(2, 2, 2);

  // A bus of its own: nothing but the probe sees what the load posts.
  VXQManager programBus;
  RecordingStream replayed;
  ASSERT_EQ(programBus.addStream("PROBE", &replayed, "test"), 0);
  RegisterSceneSaveHooks(programBus);
  saveExpand = 1;
  for (const bool inMemory : {false, true}) {
    SCOPED_TRACE(inMemory ? "memory block" : "file");
    states[lid].state |= nodestatebit::localInUse;
    states[lid].position = {1, 2, 3};
    states[lid].rotation = {0, 0, 30};
    states[lid].scale = {2, 2, 2};
    const std::string path = scratch("moved.3D");
    std::vector<std::uint8_t> block;
    ASSERT_EQ(scene->Save(path.c_str(), inMemory ? &block : nullptr), 1);
    CDskTbl loaded;
    ASSERT_EQ(loaded.Load(inMemory ? "" : path.c_str(), inMemory ? &block : nullptr), 1);

    TableComparison how;
    how.skipEntries = {std::uint16_t(scene->nodeStateEntry), std::uint16_t(scene->extEntry)};
    how.skipSlots = {int(DskSlot::nodeState), int(DskSlot::ext)};
    how.facesAsSets = true;
    // An entry without data comes back without its type.
    for (std::uint16_t i = 0; i < scene->count; ++i)
      if (scene->entries[i].bytes == 0) how.skipEntries.insert(i);
    // From a file the textures come back from its images, which the binary 3D tests
    // judge: here only the memory block is compared with them.
    if (!inMemory) {
      for (const CMtl& m : scene->Records<CMtl>(scene->materialEntry))
        if (m.pixelEntry != kNoIndex) how.skipEntries.insert(+m.pixelEntry);
      how.skipData.insert(scene->materialEntry);
    }
    // The runtime gives the loaded table fresh node states in the entry they were saved from.
    ASSERT_EQ(loaded.count, scene->count);
    ASSERT_EQ(loaded.nodeStateEntry, scene->nodeStateEntry);
    EXPECT_TRUE(SameTable(*scene, loaded, how));
    EXPECT_EQ(+loaded.extEntry, kNoIndex);

    replayed.received.clear();
    programBus.handleMessage();
    ASSERT_EQ(replayed.received.size(), 1u);
    EXPECT_EQ(replayed.received[0].path, "DATA.NODE.box.lid.POS");
    EXPECT_EQ(replayed.received[0].payload, pose.bytes);
  }
  programBus.deleteStream(&replayed);
}

}  // namespace
