// Scenes loaded through FILE and the importer into scene tables: from a record file, from
// scene archives written by Info-ZIP zip and by us, and from a recording; the document's
// old table stays whole until the new one is announced.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "common/open_counter.h"
#include "file_stream_fixture.h"
#include "imaging/data_file.h"
#include "scene/importer/imp_vxq.h"
#include "scene/importer/importer_fixture.h"
#include "vxq/fixed_text.h"

namespace {

// One record of the test scene: a tag relative to the load's context and its data.
using SceneRecords = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

// A material, a root and a box with a two-face mesh; contexts are entered by records
// without data and left with dots, as a saved scene does.
SceneRecords TestScene() {
  matrix placed;
  placed.Identity(2.0f);
  placed.SetTranslation({1, 2, 3});
  Payload parentOfBox;
  parentOfBox.str("<World>").str("").str("");
  Payload parentOfWorld;
  parentOfWorld.str("").str("").str("box");
  return {
      {"INFO.MATERIAL", Payload().names({"wood"}).bytes},
      {"INFO.OBJECT", Payload().i16(1).bytes},
      {"INFO.NODE", Payload().names({"<World>", "box"}).bytes},
      {"INFO.TRACK", Payload().i16(4).bytes},
      {"MATERIAL.wood.TRANSP", Payload().u8(128).bytes},
      {"NODE.<World>", {}},
      {"TYPE", Str("DUMMY").bytes},
      {"PARENT", parentOfWorld.bytes},
      {"..", {}},
      {"NODE.box", {}},
      {"TYPE", Str("OBJECT").bytes},
      {"PARENT", parentOfBox.bytes},
      {"LMAT", Payload().raw(placed).bytes},
      {"FACE", Payload().i32(2).u8(1).u8(3).i16(0).i16(1).i16(2).u8(0).u8(5).i16(0).i16(2).i16(3).bytes},
      {"VERT", Payload().i32(4).vec3(0, 0, 0).vec3(2, 0, 0).vec3(0, 2, 0).vec3(0, 0, 2).bytes},
      {"..", {}},
  };
}

std::vector<std::uint8_t> RecordFile(const SceneRecords& scene) {
  RecordBytes bytes;
  for (const auto& [tag, data] : scene) bytes.record(tag, data);
  return bytes.bytes;
}

// Everything a table holds: slots, view, environment, and each entry's descriptor and data.
std::vector<std::uint8_t> TableBytes(const CDskTbl& table) {
  std::vector<std::uint8_t> out;
  const auto add = [&out](const void* p, std::size_t n) {
    const auto* bytes = static_cast<const std::uint8_t*>(p);
    out.insert(out.end(), bytes, bytes + n);
  };
  add(&table, offsetof(CDskTbl, count));
  for (std::uint16_t i = 0; i < table.count; ++i) {
    const CDskEntry* entry = table.Entry(i);
    add(entry, offsetof(CDskEntry, data));
    if (entry->data) add(entry->data, entry->bytes);
  }
  return out;
}

// The document's side of ":MAIN.ATTACH": takes the announced table over and lets go of
// the one it held only then, noting what that one held at that moment.
class FakeDocument : public BusStream {
 public:
  int onMessage() override {
    const MessagePath& path = *manager->path;
    if (std::string(path.get(0, MessagePath::kJoinedTail)) != "MAIN.ATTACH") return 0;
    CDskTbl* table = BusGetPointer<CDskTbl>(*manager);
    if (current) oldAtAttach = TableBytes(*current);
    current.reset(table);
    ++attaches;
    return 0;
  }

  AnnouncedTable current;
  std::vector<std::uint8_t> oldAtAttach;
  int attaches = 0;
};

class EndToEndTest : public FileStreamFixture {
 protected:
  EndToEndTest() {
    g_viewItems.clear();
    EXPECT_EQ(bus->addStream("ImpVXQ", CreateImpVXQ()), 0);
    EXPECT_EQ(bus->addStream("MAIN", document.get(), "test"), 0);
  }
  ~EndToEndTest() override {
    bus.reset();
    g_viewItems.clear();
  }

  // Loads a scene through FILE; the table announced for it, or null.
  CDskTbl* load(const std::string& path) {
    const int before = document->attaches;
    command(":FILE.LOAD", {path});
    deliver();
    return attached(before);
  }
  // Cycles until a table is announced after `before` announcements; that table, or null.
  CDskTbl* attached(int before) {
    for (int i = 0; i < 10 && document->attaches == before; ++i) cycle();
    return document->attaches > before ? document->current.get() : nullptr;
  }

  // The table the importer builds from the scene posted to it directly.
  std::vector<std::uint8_t> referenceTable(const SceneRecords& scene) {
    bus->writePath(":DATA");
    bus->writePath("CFG");
    bus->putString("START");
    for (const auto& [tag, data] : scene) {
      bus->writePath(tag.c_str());
      if (!data.empty()) bus->write(data.data(), static_cast<std::uint32_t>(data.size()));
    }
    bus->writePath(":DATA.CFG");
    bus->putString("FINISH");
    deliver();
    EXPECT_NE(document->current, nullptr);
    return document->current ? TableBytes(*document->current) : std::vector<std::uint8_t>{};
  }

  void expectTestScene(const CDskTbl& table) {
    const auto nodes = table.Records<node>(table.nodeEntry);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(FixedText(nodes[0].name), "<World>");
    EXPECT_EQ(nodes[0].kind, 10);
    EXPECT_EQ(FixedText(nodes[1].name), "box");
    EXPECT_EQ(nodes[1].parent, 0);
    const auto objects = table.Records<object>(table.objectEntry);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].vertexCount, 4);
    const auto materials = table.Records<CMtl>(table.materialEntry);
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(FixedText(materials[0].name), "wood");
  }

  std::unique_ptr<FakeDocument> document = std::make_unique<FakeDocument>();
};

TEST_F(EndToEndTest, RecordFileAndArchivesLoadIntoTheExpectedTable) {
  const SceneRecords scene = TestScene();
  const std::vector<std::uint8_t> expected = referenceTable(scene);

  const std::string plain = scratch("scene.xql");
  WriteFile(plain, RecordFile(scene));

  // An archive made by Info-ZIP zip, with the record file compressed.
  const std::string folder = scratch("zipped");
  std::filesystem::create_directories(folder);
  WriteFile(folder + "/main.xql", RecordFile(scene));
  const std::string zipped = scratch("zipped.vxq");
  ASSERT_EQ(std::system(("cd '" + folder + "' && zip -q -9 '" + zipped + "' main.xql").c_str()), 0);

  // An archive written by us.
  const std::string ours = scratch("ours.vxq");
  {
    CDataFile member;
    ASSERT_TRUE(member.Open((ours + "/main.xql").c_str(), CDataFile::kModeWrite));
    const std::vector<std::uint8_t> bytes = RecordFile(scene);
    ASSERT_EQ(member.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size())), bytes.size());
    ASSERT_EQ(member.Close(), 0);
  }

  for (const std::string& path : {plain, zipped, ours}) {
    SCOPED_TRACE(path);
    const CDskTbl* table = load(path);
    ASSERT_NE(table, nullptr);
    expectTestScene(*table);
    EXPECT_EQ(TableBytes(*table), expected);
    EXPECT_EQ(probe->received.back().path, "MAIN.FILE.CLOSE");
    EXPECT_EQ(fileInp->mode, CFileInp::kIdle);
    EXPECT_EQ(host.openWindows, 0);
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(EndToEndTest, ARecordedSceneLoadsBackToTheSameTable) {
  const SceneRecords scene = TestScene();
  const std::vector<std::uint8_t> expected = referenceTable(scene);

  const std::string archive = scratch("recorded.vxq");
  bus->writePath(":FILE");
  bus->writePath("SAVE");
  bus->putString((archive + "/main.xql").c_str());
  for (const auto& [tag, data] : scene) {
    bus->writePath(tag.c_str());
    if (!data.empty()) bus->write(data.data(), static_cast<std::uint32_t>(data.size()));
  }
  bus->writePath("CLOSE");
  deliver();

  const CDskTbl* table = load(archive);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(TableBytes(*table), expected);
  EXPECT_TRUE(boxes.empty());
}

// Until the importer announces the new table, the document's table stays as it was: the
// windows and the renderer that read it never see it emptied under them.
TEST_F(EndToEndTest, TheDocumentsTableStaysWholeUntilTheNewOneIsAttached) {
  const SceneRecords scene = TestScene();
  const std::string path = scratch("scene.xql");
  WriteFile(path, RecordFile(scene));
  const CDskTbl* first = load(path);
  ASSERT_NE(first, nullptr);
  const std::vector<std::uint8_t> held = TableBytes(*first);

  SceneRecords bigger = scene;
  bigger.insert(bigger.begin() + 4, {"INFO.LIGHT", Payload().names({"lamp"}).bytes});
  WriteFile(path, RecordFile(bigger));
  const int before = document->attaches;
  command(":FILE.LOAD", {path});
  deliver();
  EXPECT_EQ(TableBytes(*first), held);
  const CDskTbl* second = attached(before);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(document->oldAtAttach, held);
  EXPECT_EQ(second->Records<light>(second->lightEntry).size(), 1u);
}

// A scene archive with four textures, loaded through FILE and the importer: the archive
// file is opened once for the whole load, the record file and every texture being read
// from that one open file and directory.
TEST_F(EndToEndTest, ALoadOpensItsArchiveOnce) {
  SceneRecords scene = TestScene();
  scene[0] = {"INFO.MATERIAL", Payload().names({"m0", "m1", "m2", "m3"}).bytes};
  scene.erase(scene.begin() + 4);  // MATERIAL.wood.TRANSP
  for (int i = 3; i >= 0; --i) {
    const std::string n = std::to_string(i);
    scene.insert(scene.begin() + 4, {"MATERIAL.m" + n + ".MAPNAME", Str("tex" + n + ".jpg").bytes});
  }
  const std::string folder = scratch("textured");
  std::filesystem::create_directories(folder);
  WriteFile(folder + "/main.xql", RecordFile(scene));
  for (int i = 0; i < 4; ++i) {
    const std::string picture = folder + "/tex" + std::to_string(i) + ".jpg";
    ASSERT_EQ(std::system(("convert -size 16x8 gradient:red-blue '" + picture + "'").c_str()), 0);
  }
  const std::string archive = scratch("textured.vxq");
  ASSERT_EQ(std::system(("cd '" + folder + "' && zip -q '" + archive + "' main.xql tex*.jpg").c_str()), 0);

  OpenCounter opens(archive);
  const CDskTbl* table = load(archive);
  ASSERT_NE(table, nullptr);
  const auto materials = table->Records<CMtl>(table->materialEntry);
  ASSERT_GE(materials.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(materials[size_t(i)].flags & mtlflag::textured) << i;
    EXPECT_EQ(int(materials[size_t(i)].width), 16) << i;  // a copy: the field is unaligned
    EXPECT_EQ(int(materials[size_t(i)].height), 8) << i;
  }
  EXPECT_EQ(probe->received.back().path, "MAIN.FILE.CLOSE");
  EXPECT_EQ(opens.Take(), 1);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
