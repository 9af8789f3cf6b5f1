// Loading record files and scene archives through FILE: framing, cycles, damage, and
// the limits a scene file must stay within.
#include <cstdlib>
#include <filesystem>

#include "file_stream_fixture.h"
#include "imaging/data_file.h"
#include "scene/record_file/file_inp_records.h"
#include "scene/table/doc_paths.h"

namespace {

class ReplayTest : public FileStreamFixture {
 protected:
  std::string writeRecords(const std::string& name, const RecordBytes& records) {
    const std::string path = scratch(name);
    WriteFile(path, records.bytes);
    return path;
  }
};

TEST_F(ReplayTest, ReplaysAtMost101RecordsPerCycleFramedByStartAndFinish) {
  RecordBytes records;
  for (int i = 0; i < 250; ++i) records.record("N", {static_cast<std::uint8_t>(i)});
  const std::string path = writeRecords("many.xql", records);

  command(":FILE.LOAD", {path});
  deliver();
  EXPECT_EQ(pathsFrom(), (std::vector<std::string>{"FILE.LOAD", "DATA", "DATA.CFG"}));
  EXPECT_EQ(probe->received.back().payload, StringPayload("START"));

  std::vector<int> perCycle;
  for (int i = 0; i < 3; ++i) {
    const std::size_t before = probe->received.size();
    cycle();
    int records = 0;
    for (std::size_t k = before; k < probe->received.size(); ++k) records += probe->received[k].path == "DATA.N";
    perCycle.push_back(records);
  }
  EXPECT_EQ(perCycle, (std::vector<int>{101, 101, 48}));
  EXPECT_TRUE(finished());
  const std::vector<std::string> tail = pathsFrom(probe->received.size() - 2);
  EXPECT_EQ(tail, (std::vector<std::string>{"DATA", "DATA.CFG"}));
  // Every record arrived with its own byte, in order.
  int next = 0;
  for (const Received& r : probe->received) {
    if (r.path == "DATA.N") {
      EXPECT_EQ(r.payload, Bytes({next++ & 0xFF}));
    }
  }
  EXPECT_EQ(next, 250);
  EXPECT_EQ(fileInp->mode, CFileInp::kLoading);
  EXPECT_EQ(fileInp->file, nullptr);
  cycle();
  EXPECT_EQ(probe->received.size(), 3u + 250u + 2u);
}

TEST_F(ReplayTest, RecordsWithoutDataEnterContextsThatDotsLeave) {
  const std::string path = writeRecords(
      "contexts.xql", RecordBytes()
                          .record("NODE.box")
                          .record("TYPE", StringPayload("OBJECT"))
                          .record("..")
                          .record("INFO.TRACK", Bytes({4, 0})));
  command(":FILE.MERGE", {path, ":DATA"});
  deliver();
  cycle();
  EXPECT_EQ(pathsFrom(1), (std::vector<std::string>{"DATA", "DATA.CFG", "DATA.NODE.box", "DATA.NODE.box.TYPE",
                                                    "DATA.INFO.TRACK", "DATA", "DATA.CFG"}));
  EXPECT_EQ(probe->received[2].payload, StringPayload("MERGE"));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ReplayTest, AnEmptyFilePostsStartThenFinishWithoutABox) {
  const std::string path = writeRecords("empty.xql", RecordBytes());
  command(":FILE.LOAD", {path, ""});
  deliver();
  EXPECT_EQ(cycleToEnd(), 1);
  EXPECT_EQ(pathsFrom(1), (std::vector<std::string>{"DATA", "DATA.CFG", "DATA", "DATA.CFG"}));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ReplayTest, DamagedRecordsEndTheLoadWithWhatCameBeforeAndABox) {
  struct Case {
    const char* name;
    RecordBytes damage;
    const char* box;
  };
  const std::vector<std::uint8_t> shortTag = {5, 'A', 'B'};
  const Case cases[] = {
      {"negative length", RecordBytes().header("NEG", -7), "Invalid Input Data Format! tag NEG size -7"},
      {"short tag", RecordBytes().raw(shortTag), "Invalid Input Data Format! tag AB size 0"},
      {"short length", RecordBytes().raw({3, 'L', 'E', 'N', 1, 0}), "Invalid Input Data Format! tag LEN size 0"},
      // Far more than the file holds: refused before anything is allocated.
      {"length past the end", RecordBytes().header("BIG", 0x7FFFFFF0).raw({1, 2, 3}),
       "Invalid Input Data Format! tag BIG size 2147483632"},
      {"short data", RecordBytes().header("CUT", 10).raw({1, 2, 3}), "Invalid Input Data Format! tag CUT size 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    probe->received.clear();
    boxes.clear();
    RecordBytes file = RecordBytes().record("GOOD", {1});
    file.raw(c.damage.bytes);
    command(":FILE.LOAD", {writeRecords("damaged.xql", file)});
    deliver();
    ASSERT_EQ(cycleToEnd(), 1);
    EXPECT_EQ(pathsFrom(1), (std::vector<std::string>{"DATA", "DATA.CFG", "DATA.GOOD", "DATA", "DATA.CFG"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.box);
    EXPECT_NE(boxes[0].flags & MB_ICONERROR, 0u);
  }
}

// A scene file is outside input: whatever its tags say, only messages below the
// client context the load entered may come out of it.
TEST_F(ReplayTest, TagsThatReachOutsideTheLoadsContextAreSkipped) {
  const std::string target = scratch("written-by-scene.xql");
  const std::string path = writeRecords(
      "hostile.xql", RecordBytes()
                         .record(":FILE.SAVE", StringPayload(target))
                         .record(".FILE.SAVE", StringPayload(target))
                         .record("..", {})
                         .record(".:MAIN.QUIT", {1})
                         .record(std::string("X\0.Y", 4), {})  // the bus sees "X" only
                         .record("..")                           // would leave DATA
                         .record(".")                            // leaves X: allowed
                         .record("A..B", {1})
                         .record("NODE.n")
                         .record("TYPE", {1})
                         .record("...")                          // one more than NODE.n
                         .record("..")
                         .record("OK", {2}));
  command(":FILE.LOAD", {path});
  deliver();
  ASSERT_EQ(cycleToEnd(), 1);
  EXPECT_EQ(pathsFrom(1), (std::vector<std::string>{"DATA", "DATA.CFG", "DATA.X", "DATA.NODE.n", "DATA.NODE.n.TYPE",
                                                    "DATA.OK", "DATA", "DATA.CFG"}));
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(fileInp->mode, CFileInp::kLoading);
  const std::string log = trace();
  EXPECT_NE(log.find("CFileInp: record :FILE.SAVE skipped (absolute tag)"), std::string::npos) << log;
  EXPECT_NE(log.find("skipped (tag leaves the load's context)"), std::string::npos);
  EXPECT_NE(log.find("CFileInp: record A..B skipped (empty path component)"), std::string::npos);
}

// A texture's MAP and SAVE are live edits of a scene on show, never records of a scene
// file: a file carrying them, in whatever context or case, has them skipped, while the
// importer's MAPNAME passes.
TEST_F(ReplayTest, LiveEditsThatNameFilesAreSkipped) {
  const std::string target = scratch("texture.bmp");
  const std::string path = writeRecords(
      "pictures.xql", RecordBytes()
                          .record("MATERIAL.Wood.SAVE", StringPayload(target))
                          .record("material.wood.map", StringPayload(target))
                          .record("MATERIAL")
                          .record("Wood.Grain.MAP", StringPayload(target))
                          .record("Wood.MAPNAME", StringPayload("wood.bmp"))
                          .record("SAVE", StringPayload(target))
                          .record(".")
                          .record("OK", {2}));
  command(":FILE.LOAD", {path});
  deliver();
  ASSERT_EQ(cycleToEnd(), 1);
  EXPECT_EQ(pathsFrom(1), (std::vector<std::string>{"DATA", "DATA.CFG", "DATA.MATERIAL", "DATA.MATERIAL.Wood.MAPNAME",
                                                    "DATA.OK", "DATA", "DATA.CFG"}));
  EXPECT_NE(trace().find("CFileInp: record MATERIAL.Wood.SAVE skipped (a live edit that names a file"),
            std::string::npos);
}

TEST_F(ReplayTest, PathWithoutExtensionOpensTheSceneArchiveAndItsRecordFile) {
  const std::string scene = scratch("room");
  {
    CDataFile member;
    ASSERT_TRUE(member.Open((scene + ".vxq/main.xql").c_str(), CDataFile::kModeWrite));
    const std::vector<std::uint8_t> bytes = RecordBytes().record("INFO.TRACK", {3, 0}).bytes;
    ASSERT_EQ(member.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size())), bytes.size());
    ASSERT_EQ(member.Close(), 0);
  }
  command(":FILE.LOAD", {scene});
  deliver();
  EXPECT_EQ(fileInp->path, scene + ".vxq");
  EXPECT_EQ(fileInp->extension, ".VXQ");
  EXPECT_EQ(g_docFolder, scene + ".vxq/");
  EXPECT_EQ(g_docFileName, "room.vxq");
  EXPECT_EQ(host.statusTexts, (std::vector<std::string>{"Loading " + scene + ".vxq..."}));
  EXPECT_EQ(host.openWindows, 1);
  EXPECT_EQ(host.treeClears, 1);
  ASSERT_EQ(cycleToEnd(), 1);
  EXPECT_EQ(pathsFrom(3), (std::vector<std::string>{"DATA.INFO.TRACK", "DATA", "DATA.CFG"}));

  // CLOSE (posted by the importer at FINISH) closes the window and announces the file.
  command(":FILE.CLOSE");
  deliver();
  EXPECT_EQ(host.openWindows, 0);
  EXPECT_EQ(probe->received.back().path, "MAIN.FILE.CLOSE");
  EXPECT_EQ(probe->received.back().payload, StringPayload(scene + ".vxq"));
  EXPECT_EQ(fileInp->mode, CFileInp::kIdle);
}

TEST_F(ReplayTest, AnArchiveWithAnotherExtensionIsReadAsARecordFile) {
  // A zip file named .zip is not a scene archive: its bytes are taken as records. The
  // zip is made without extra fields and with a fixed mode, so its bytes do not depend on
  // the clock or the user: the signature's 'P' opens an 80-byte tag with no data, and the
  // next tag length is the low byte of the mode (0644 -> 0xA4), longer than what is left.
  const std::string folder = scratch("zipped");
  std::filesystem::create_directories(folder);
  WriteFile(folder + "/main.xql", RecordBytes().record("A", {1}).bytes);
  const std::string zip = scratch("other.zip");
  ASSERT_EQ(std::system(("cd '" + folder + "' && chmod 0644 main.xql && zip -q -X -0 '" + zip + "' main.xql").c_str()), 0);
  command(":FILE.LOAD", {zip});
  deliver();
  ASSERT_EQ(cycleToEnd(), 1);
  EXPECT_EQ(g_docFolder, home.Root() + "/");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("Invalid Input Data Format! tag ", 0), 0u);
}

TEST_F(ReplayTest, AMissingFileShowsTheWarningAndLeavesTheStreamIdle) {
  const std::string missing = scratch("gone.xql");
  command(":FILE.LOAD", {missing});
  deliver();
  EXPECT_EQ(bus->status, BUS_E_READ);
  ASSERT_EQ(boxes.size(), 1u);
  std::string upper = missing;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(boxes[0].text, "Can't open file " + upper);
  EXPECT_EQ(boxes[0].caption, "WARNING");
  EXPECT_EQ(boxes[0].flags & MB_ICONMASK, MB_ICONWARNING);
  EXPECT_EQ(fileInp->mode, CFileInp::kIdle);
  EXPECT_EQ(fileInp->file, nullptr);
  cycle();
  EXPECT_EQ(pathsFrom(1), std::vector<std::string>{});
}

// A small ring: records whose payload does not fit wait for the next cycle instead of
// arriving empty; one that can never fit ends the load with the box.
class TinyRing : public FileStreamFixture {
 protected:
  TinyRing() : FileStreamFixture(4096) {}
};

TEST_F(TinyRing, RecordsWaitForRoomAndArriveWhole) {
  RecordBytes records;
  const std::vector<std::uint8_t> payload(1500, 0xAB);
  for (int i = 0; i < 6; ++i) records.record("BIG", payload);
  records.record("HUGE", std::vector<std::uint8_t>(5000, 1));
  const std::string path = scratch("big.xql");
  WriteFile(path, records.bytes);
  command(":FILE.LOAD", {path});
  deliver();
  const int cycles = cycleToEnd();
  EXPECT_GE(cycles, 3);
  int whole = 0;
  for (const Received& r : probe->received) {
    if (r.path.rfind("DATA.BIG", 0) == 0) {
      EXPECT_EQ(r.path, "DATA.BIG");
      EXPECT_EQ(r.payload, payload);
      ++whole;
    }
  }
  EXPECT_EQ(whole, 6);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Invalid Input Data Format! tag HUGE size 5000");
}

// The reader refuses data longer than any message can carry before allocating or
// reading it, as it does data longer than the file.
TEST(SceneRecordReader, DataBeyondTheLimitIsRefusedUnread) {
  std::vector<std::uint8_t> bytes = RecordBytes().record("HUGE", std::vector<std::uint8_t>(5000, 1)).bytes;
  CDataFile file(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  std::uint32_t left = static_cast<std::uint32_t>(bytes.size());
  SceneRecord record;
  EXPECT_EQ(ReadSceneRecord(file, left, 4999, record), SceneRecordStatus::kDamaged);
  EXPECT_EQ(record.tag, "HUGE");
  EXPECT_EQ(record.length, 5000);
  EXPECT_EQ(record.data.capacity(), 0u);
  EXPECT_EQ(left, 5000u);

  CDataFile again(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  left = static_cast<std::uint32_t>(bytes.size());
  EXPECT_EQ(ReadSceneRecord(again, left, 5000, record), SceneRecordStatus::kRecord);
  EXPECT_EQ(record.data, std::vector<std::uint8_t>(5000, 1));
  EXPECT_EQ(left, 0u);
}

}  // namespace
