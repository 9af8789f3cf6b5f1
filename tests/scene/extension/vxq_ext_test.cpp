// The extension stream of a scene table: moved nodes stored as POS messages, blocks
// grown as the stream passes them, and the stream replayed onto a real bus, where only
// what a scene may send is posted.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/settings.h"
#include "bus/bus_fixture.h"
#include "common/payload.h"
#include "scene/extension/vxq_ext.h"
#include "vxq/dsk_table.h"
#include "vxq/fixed_text.h"
#include "vxq/scene_records.h"

namespace {

// One stored record as the stream's bytes hold it.
std::vector<std::uint8_t> StoredRecord(const std::string& path, const std::vector<std::uint8_t>& payload,
                                       std::int32_t size) {
  std::vector<std::uint8_t> out;
  out.reserve(1 + path.size() + 4 + payload.size());
  out.push_back(static_cast<std::uint8_t>(path.size()));
  for (const char c : path) out.push_back(static_cast<std::uint8_t>(c));
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(size) >> shift));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}
std::vector<std::uint8_t> StoredRecord(const std::string& path, const std::vector<std::uint8_t>& payload = {}) {
  return StoredRecord(path, payload, static_cast<std::int32_t>(payload.size()));
}

class ExtensionStreamTest : public BusFixture {
 protected:
  ExtensionStreamTest() {
    table.Init(16, 16);
    // Every stream sees every message.
    EXPECT_EQ(bus.addStream("PROBE", probe.get(), "test"), 0);
  }
  ~ExtensionStreamTest() override { bus.deleteStream(probe.get()); }

  // Table with `n` nodes named n0, n1, ...; those in `moved` moved to (i, 2i, 3i).
  void MakeNodes(int n, std::initializer_list<int> moved, const std::string& prefix = "n") {
    table.nodeEntry = table.Add(static_cast<std::uint32_t>(n), sizeof(node), kEntryNodes);
    table.nodeStateEntry = table.Add(static_cast<std::uint32_t>(n), sizeof(nodestate), kEntryNodeStates);
    const auto nodes = table.Records<node>(table.nodeEntry);
    for (int i = 0; i < n; ++i) SetFixedText(nodes[i].name, prefix + std::to_string(i));
    const auto states = table.Records<nodestate>(table.nodeStateEntry);
    for (int i : moved) {
      states[i].state |= nodestatebit::localInUse;
      states[i].position = {float(i), float(2 * i), float(3 * i)};
      states[i].rotation = {0, 0, 45};
      states[i].scale = {1, 1, 1};
    }
  }

  // The stream's bytes put in place as a loaded table would hold them.
  void Store(const std::vector<std::uint8_t>& bytes) {
    CVXQExt ext;
    ext.attach(&table);
    ASSERT_EQ(ext.put(bytes.data(), static_cast<std::int32_t>(bytes.size()), -1), static_cast<std::int32_t>(bytes.size()));
  }

  std::vector<std::uint8_t> StreamBytes() {
    const CDskEntry* e = table.Exists(table.extEntry) ? table.Entry(table.extEntry) : nullptr;
    if (!e) return {};
    const auto* p = static_cast<const std::uint8_t*>(e->data);
    return {p, p + e->bytes};
  }

  int Replay() {
    const int result = ReplayAndDropExtension(table, bus);
    EXPECT_EQ(bus.handleMessage(), BUS_E_EMPTY);
    return result;
  }

  const std::vector<Received>& Delivered() const { return probe->received; }

  VXQManager bus;
  CDskTbl table;
  std::unique_ptr<RecordingStream> probe = std::make_unique<RecordingStream>();
};

TEST_F(ExtensionStreamTest, MovedNodesAreStoredAndReplayedAsTheirPoses) {
  MakeNodes(5, {1, 3, 4});
  saveExpand = 1;
  ASSERT_EQ(StoreMovedNodes(table), 1);
  const CDskEntry* e = table.Entry(table.extEntry);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(+e->count, 1u);
  EXPECT_EQ(+e->bytes, kExtensionBlockSize);
  EXPECT_EQ(+e->type, kEntryExtension);
  // Three records of 56 + name length bytes each, then zeros.
  const std::vector<std::uint8_t> bytes = StreamBytes();
  std::vector<std::uint8_t> expected;
  for (int i : {1, 3, 4}) {
    Payload pose;
    pose.vec3(float(i), float(2 * i), float(3 * i)).vec3(0, 0, 45).vec3(1, 1, 1);
    const auto record = StoredRecord(":DATA.NODE.n" + std::to_string(i) + ".POS", pose.bytes);
    EXPECT_EQ(record.size(), 56u + 2u);
    expected.insert(expected.end(), record.begin(), record.end());
  }
  expected.resize(kExtensionBlockSize);
  EXPECT_EQ(bytes, expected);

  EXPECT_EQ(Replay(), 1);
  const std::vector<Received>& got = Delivered();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].path, "DATA.NODE.n1.POS");
  EXPECT_EQ(got[2].path, "DATA.NODE.n4.POS");
  EXPECT_EQ(got[1].payload, std::vector<std::uint8_t>(expected.begin() + 58 + 22, expected.begin() + 58 + 58));
  // The load drops the stream once replayed.
  EXPECT_EQ(+table.extEntry, kNoIndex);
}

// Each save starts the stream empty: poses of an earlier save never replay with a later one.
TEST_F(ExtensionStreamTest, EachSaveStartsTheStreamEmpty) {
  MakeNodes(3, {0, 1, 2});
  saveExpand = 1;
  ASSERT_EQ(StoreMovedNodes(table), 1);
  table.Records<nodestate>(table.nodeStateEntry)[0].state = 0;
  table.Records<nodestate>(table.nodeStateEntry)[2].state = 0;
  ASSERT_EQ(StoreMovedNodes(table), 1);
  EXPECT_EQ(Replay(), 1);
  const std::vector<Received>& got = Delivered();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].path, "DATA.NODE.n1.POS");

  saveExpand = 0;
  MakeNodes(2, {0, 1});
  ASSERT_EQ(StoreMovedNodes(table), 1);
  EXPECT_EQ(StreamBytes(), std::vector<std::uint8_t>());
  saveExpand = 1;
}

// Past 1024 bytes the stream grows to a second block, zero after the stream, so the
// replay ends there normally.
TEST_F(ExtensionStreamTest, ALongStreamGrowsToASecondBlock) {
  MakeNodes(20, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, "node_number_");
  saveExpand = 1;
  ASSERT_EQ(StoreMovedNodes(table), 1);
  const CDskEntry* e = table.Entry(table.extEntry);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(+e->count, 2u);
  EXPECT_EQ(+e->bytes, 2 * kExtensionBlockSize);
  EXPECT_EQ(Replay(), 1);
  EXPECT_EQ(Delivered().size(), 20u);
}

TEST_F(ExtensionStreamTest, ReplayPostsOnlyWhatASceneMaySend) {
  Payload three;
  three.vec3(1, 2, 3);
  std::vector<std::uint8_t> bytes;
  for (const auto& record : {
           StoredRecord(":DATA.NODE.a.HIDE", Bytes({1})),
           StoredRecord(":MAIN.EXIT"),
           StoredRecord(":FILE.LOAD", StringPayload("/etc/passwd")),
           StoredRecord(":SYS.WAIT", StringPayload("x")),
           StoredRecord(":PORT.OPEN", Bytes({1})),
           StoredRecord(":DATA.ENVIRONMENT.MAP", StringPayload("/etc/passwd")),
           StoredRecord(":data.material.m.mapname", StringPayload("../x.jpg")),
           StoredRecord("MAIN.EXIT"),                // relative: depends on the context
           StoredRecord(":DATA..MAIN.EXIT"),         // climbs out of DATA
           StoredRecord(":RENDER.FOG"),              // no payload
           StoredRecord(":DATA.NODE.b.POS", three.bytes),
       }) {
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  Store(bytes);
  EXPECT_EQ(Replay(), 1);
  std::vector<std::string> paths;
  for (const Received& r : Delivered()) paths.push_back(r.path);
  std::sort(paths.begin(), paths.end());
  // ":DATA..MAIN.EXIT" reaches no further than DATA.
  EXPECT_EQ(paths, (std::vector<std::string>{"DATA", "DATA.NODE.a.HIDE", "DATA.NODE.b.POS", "RENDER.FOG"}));
  EXPECT_NE(trace().find("CVXQExt: message :MAIN.EXIT not allowed"), std::string::npos);
}

TEST_F(ExtensionStreamTest, DamagedRecordsStopTheReplay) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> tail;
  };
  const Case cases[] = {
      {"negative size", StoredRecord(":DATA.NODE.b.HIDE", Bytes({1}), -1)},
      {"size past the entry", StoredRecord(":DATA.NODE.b.HIDE", Bytes({1}), 0x7FFFFFFF)},
      {"size cut", {4, ':', 'D', 'A', 'T', 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    probe->received.clear();
    // For the cut size the first record fills the entry up to the last record.
    const std::size_t fill = std::string(c.what) == "size cut" ? kExtensionBlockSize - c.tail.size() - 22 : 1;
    std::vector<std::uint8_t> bytes = StoredRecord(":DATA.NODE.a.HIDE", std::vector<std::uint8_t>(fill, 1));
    bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
    Store(bytes);
    EXPECT_EQ(Replay(), 0);
    const std::vector<Received>& got = Delivered();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].path, "DATA.NODE.a.HIDE");
  }
  // Nothing to replay.
  EXPECT_EQ(Replay(), 0);
}

TEST_F(ExtensionStreamTest, PostRefusesPathsOverTheLengthByte) {
  CVXQExt ext;
  ext.attach(&table);
  EXPECT_EQ(ext.post(":DATA.NODE.%s.POS", std::string(240, 'x').c_str()), 1);
  const std::int32_t end = ext.writeOffset;
  EXPECT_EQ(ext.post(":DATA.NODE.%s.POS", std::string(241, 'x').c_str()), 0);
  EXPECT_EQ(ext.writeOffset, end);
  ext.reset();
  // The refused path left no trace in the stream: the one record replays.
  EXPECT_EQ(Replay(), 1);
  EXPECT_EQ(Delivered().size(), 1u);
}

// put and get at explicit positions, reads cut at the entry's end.
TEST_F(ExtensionStreamTest, PutAndGetAtPositions) {
  CVXQExt ext;
  ext.attach(&table);
  const char text[] = "abcdef";
  EXPECT_EQ(ext.put(text, 0, -1), 0);
  EXPECT_FALSE(table.Exists(table.extEntry));
  EXPECT_EQ(ext.put(text, 6, 1020), 6);
  EXPECT_EQ(+table.Entry(table.extEntry)->count, 2u);
  EXPECT_EQ(ext.writeOffset, 0);
  char back[16] = {};
  EXPECT_EQ(ext.get(back, 16, 2040), 8);
  EXPECT_EQ(ext.get(back, 6, 1020), 6);
  EXPECT_STREQ(back, "abcdef");
  EXPECT_EQ(ext.get(back, 4, 4096), 0);
  EXPECT_EQ(ext.readOffset, 0);
}

}  // namespace
