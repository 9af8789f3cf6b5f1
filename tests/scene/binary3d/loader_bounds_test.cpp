// Malformed binary 3D streams: each is refused with the loader's messages and a cleared
// table, or loaded with what does not fit cut away, and never read out of bounds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "record_stream.h"
#include "vxq/dsk_table.h"
#include "vxq/fixed_text.h"
#include "vxq/scene_records.h"

namespace {

// The boxes shown while it lives, each answered with its default button.
class BoxRecorder {
 public:
  BoxRecorder() {
    old_ = SetMessageBoxHandler([this](const MessageBoxRequest& box) {
      texts.push_back(box.text);
      return DefaultMessageBoxAnswer(box.flags);
    });
  }
  ~BoxRecorder() { SetMessageBoxHandler(old_); }
  std::vector<std::string> texts;

 private:
  MessageBoxHandler old_;
};

// A stream up to its directory (entry 0), ready for more records.
RecordStream Start() {
  RecordStream s;
  s.Banner().Slots(0).Entry(0, 1, 4, 0x3C, 0, 0, Directory(0, {}));
  return s;
}

std::vector<std::uint8_t> Node(const char* name, std::uint16_t parent, std::uint16_t sibling, std::uint16_t child) {
  node n{};
  SetFixedText(n.name, name);
  n.kind = nodekind::dummy;
  n.parent = parent;
  n.nextSibling = sibling;
  n.firstChild = child;
  n.link = n.keyEntry = n.hideEntry = kNoIndex;
  const auto* b = reinterpret_cast<const std::uint8_t*>(&n);
  return {b, b + sizeof n};
}

std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Malformed {
  const char* what;
  std::function<std::vector<std::uint8_t>()> bytes;
  std::string box;  // the message before the closing one; empty: none
};

TEST(LoaderBounds, RefusedStreamsLeaveTheTableCleared) {
  const Malformed cases[] = {
      {"empty", [] { return std::vector<std::uint8_t>{}; }, ""},
      {"first record not the banner", [] { return RecordStream().Slots(0).End().bytes; }, ""},
      {"banner without the mark", [] { return RecordStream().Banner("OTHER DATA").End().bytes; }, "It's not 3D-File!"},
      {"mark past the first 80 bytes", [] { return RecordStream().Banner(std::string(90, ' ') + "VIEWER DATA").End().bytes; },
       "It's not 3D-File!"},
      {"banner longer than the stream", [] { return RecordStream().Head(1, 500).Bytes({'V'}).bytes; }, ""},
      {"environment block over 256 bytes",
       [] { return Start().Record(75, std::vector<std::uint8_t>(300)).End().bytes; }, ""},
      {"descriptor of 15 bytes", [] { return Start().Record(100, std::vector<std::uint8_t>(15)).End().bytes; },
       "Obsolette descriptor!"},
      {"data record shorter than its descriptor",
       [] { return Start().Entry(1, 2, 8, 0x14, 0, 0, {}).Record(1000, std::vector<std::uint8_t>(4)).End().bytes; },
       "Error reading Descriptors data!"},
      {"data record past the end of the stream",
       [] { return Start().Entry(1, 1, 0x40000000, 0x14, 0, 0, {}).Head(1000, 0x40000000).bytes; },
       "Error reading Descriptors data!"},
      {"data record of another code",
       [] { return Start().Entry(1, 1, 4, 0x14, 0, 0, {}).Record(999, {1, 2, 3, 4}).End().bytes; },
       "Error reading Descriptors data!"},
      {"huge zero-filled node states",
       [] { return Start().Entry(1, 0x7FFFFFFF, 1, 0x26, 1, 0, {}).End().bytes; }, "Error reading Descriptors data!"},
      {"nodes of an unknown size", [] { return Start().Entry(1, 1, 70, 0x20, 0, 0, std::vector<std::uint8_t>(70)).End().bytes; },
       "Error reading Descriptors data!"},
      {"older nodes claiming the current layout",
       [] { return Start().Entry(1, 1, 67, 0x20, 0, 1, std::vector<std::uint8_t>(67)).End().bytes; },
       "Error reading Descriptors data!"},
      {"nodes not a whole number of records",
       [] { return Start().Entry(1, 2, 200, 0x20, 0, 1, std::vector<std::uint8_t>(200)).End().bytes; },
       "Error reading Descriptors data!"},
      {"light of one byte", [] { return Start().Entry(1, 1, 1, 0x22, 0, 0, {7}).End().bytes; },
       "Error reading Descriptors data!"},
      {"descriptor at index 0xFFFF", [] { return Start().Entry(0xFFFF, 1, 4, 0x14, 0, 0, {1, 2, 3, 4}).End().bytes; }, ""},
      {"no end record", [] { return Start().bytes; }, ""},
      {"record head cut short", [] { return Start().U16(0xFFFF).bytes; }, ""},
      {"skipped record longer than the stream", [] { return Start().Head(500, 1000).Bytes({1, 2}).bytes; }, ""},
      {"no directory", [] { return RecordStream().Banner().Slots(3).End().bytes; }, "Obsolette Base Format!"},
      {"fog record of 20 bytes",
       [] {
         return RecordStream().Banner().Slots(0).Entry(0, 2, 8, 0x3C, 0, 0, Directory(0, {{27, 1}}))
             .Entry(1, 1, 20, 0x25, 0, 0, std::vector<std::uint8_t>(20)).End().bytes;
       },
       "Can't repair Fog"},
  };
  for (const Malformed& c : cases) {
    BoxRecorder boxes;
    std::vector<std::uint8_t> bytes = c.bytes();
    CDskTbl table;
    table.Init(4, 4);
    table.Add(1, 4, 0x14);
    EXPECT_EQ(table.Load("clip", &bytes), 0) << c.what;
    EXPECT_EQ(+table.count, 0) << c.what;
    EXPECT_EQ(+table.entries, nullptr) << c.what;
    std::vector<std::string> expected;
    if (!c.box.empty()) expected.push_back(c.box);
    expected.push_back("Error while reading file 'clip'");
    EXPECT_EQ(boxes.texts, expected) << c.what;
  }
}

TEST(LoaderBounds, OversizedOrDamagedFieldsAreCutToFit) {
  // Node 1 names itself as its child and node 2 as a sibling that does not exist; a
  // name fills its whole field; a face names a vertex the object lacks.
  std::vector<std::uint8_t> nodes = Join({Node("<World>", kNoIndex, kNoIndex, 1), Node("Loop", 0, 9, 1)});
  std::memset(nodes.data() + sizeof(node), 'x', 41);
  object obj{};
  std::memset(obj.name, 'o', sizeof obj.name);
  obj.vertexCount = 50;  // more than its entry holds
  obj.faceCount = 2;
  obj.vertexEntry = 3;
  obj.faceEntry = 4;
  obj.normalEntry = obj.faceNormEntry = obj.morphEntry = kNoIndex;
  std::vector<face> faces(2);
  const std::uint16_t inside[3] = {0, 1, 2}, outside[3] = {0, 1, 7};
  std::memcpy(faces[0].vertex, outside, sizeof outside);
  std::memcpy(faces[1].vertex, inside, sizeof inside);
  for (face& f : faces) {
    std::memset(f.normal, 0xFF, sizeof f.normal);
    f.material = 200;  // there are no materials
  }
  const auto* o = reinterpret_cast<const std::uint8_t*>(&obj);
  const auto* fb = reinterpret_cast<const std::uint8_t*>(faces.data());
  std::vector<std::uint8_t> slots(100, 0);  // a code-2 body longer than the slots
  RecordStream s;
  const std::string banner = std::string(60, 'V') + "VIEWER DATA" + std::string(40, 'z');  // no NUL
  s.Record(1, {banner.begin(), banner.end()})
      .Record(2, slots)
      .Entry(0, 3, 12, 0x3C, 0, 0, Directory(0, {{13, 1}, {11, 2}}))
      .Entry(1, 2, 2 * sizeof(node), 0x20, 0, 1, nodes)
      .Entry(2, 1, sizeof obj, 0x1F, 0, 0, {o, o + sizeof obj})
      .Entry(3, 3, 36, 0x14, 0, 0, std::vector<std::uint8_t>(36))
      .Entry(4, 2, 2 * sizeof(face), 0x17, 0, 0, {fb, fb + 2 * sizeof(face)})
      .Entry(5, 1, 4, 0x14, kEntryNotStored, 0, {})  // never written by a save: installed empty
      .Record(75, std::vector<std::uint8_t>(10, 0))    // a short environment block
      .Record(500, {1, 2, 3})                          // an unknown record is skipped
      .End();
  CDskTbl table;
  BoxRecorder boxes;
  ASSERT_EQ(table.Load("", &s.bytes), 1) << (boxes.texts.empty() ? "" : boxes.texts.front());
  EXPECT_EQ(+table.env.frameTime, 0.0f);  // the short block's missing bytes count as zero
  const auto n = table.Records<node>(table.nodeEntry);
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(+n[1].firstChild, kNoIndex);
  EXPECT_EQ(+n[1].nextSibling, kNoIndex);
  EXPECT_EQ(FixedText(n[1].name).size(), 40u);
  const auto objects = table.Records<object>(table.objectEntry);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(FixedText(objects[0].name).size(), 10u);
  EXPECT_EQ(+objects[0].vertexCount, 3);
  ASSERT_EQ(+objects[0].faceCount, 1);
  const face& kept = table.Records<face>(objects[0].faceEntry)[0];
  EXPECT_EQ(+kept.vertex[2], 2);
  // Slots the long code-2 body zeroed name the directory: it is never freed or replaced.
  EXPECT_EQ(+table.Entry(0)->type, 0x3C);
  EXPECT_EQ(+table.fogEntry, 5);  // the made fog record takes the index left empty
}

TEST(LoaderBounds, ZeroFilledTerrainsKeepTheirSizeThroughSaves) {
  // A terrain entry stored without data counts 57-byte stored records; loaded, it holds
  // whole terrain records, so every later save stores the same descriptor.
  RecordStream s;
  s.Banner().Slots(0).Entry(0, 1, 4, 0x3C, 0, 0, Directory(0, {}))
      .Entry(1, 2, 2 * 57, kEntryTerrains, kEntryNotStoredData, 0, {})
      .End();
  std::vector<std::uint8_t> bytes = s.bytes;
  for (int round = 0; round < 3; ++round) {
    CDskTbl table;
    ASSERT_EQ(table.Load("", &bytes), 1) << round;
    ASSERT_EQ(table.Records<terrain>(1).size(), 2u) << round;
    ASSERT_EQ(table.Save("", &bytes), 1) << round;
  }
}

TEST(LoaderBounds, SlotPastTheLastEntryIsNotTakenByASave) {
  // The light slot names index 3, past every entry; the fog made at load and the tag
  // entries of a save are added there, and none of them may become the scene's lights.
  std::vector<std::uint8_t> bytes = RecordStream().Banner().Slots(0).Entry(0, 2, 8, 0x3C, 0, 0, Directory(0, {{14, 3}})).End().bytes;
  CDskTbl table;
  ASSERT_EQ(table.Load("", &bytes), 1);
  EXPECT_EQ(+table.lightEntry, kNoIndex);
  std::vector<std::uint8_t> first;
  ASSERT_EQ(table.Save("", &first), 1);
  CDskTbl again;
  ASSERT_EQ(again.Load("", &first), 1);
  std::vector<std::uint8_t> second;
  ASSERT_EQ(again.Save("", &second), 1);
  EXPECT_EQ(first, second);
}

TEST(LoaderBounds, NodeStatesAreMadeAgainInTheEntryTheyWereSavedIn) {
  // The states lie before the environment entry: made afresh at the end, a table would
  // grow by an entry with every load.
  const std::vector<std::uint8_t> nodes = Node("<World>", kNoIndex, kNoIndex, kNoIndex);
  const std::vector<std::uint8_t> env = {50, 0, 0, 0, 0, 0};
  std::vector<std::uint8_t> bytes = RecordStream()
                                        .Banner()
                                        .Slots(0)
                                        .Entry(0, 4, 16, 0x3C, 0, 0, Directory(0, {{13, 1}, {28, 2}, {29, 3}}))
                                        .Entry(1, 1, std::uint32_t(nodes.size()), kEntryNodes, 0, 1, nodes)
                                        .Entry(2, 1, sizeof(nodestate), kEntryNodeStates, kEntryNotStoredData, 0, {})
                                        .Entry(3, 1, 6, kEntryEnvironment, 0, 0, env)
                                        .End()
                                        .bytes;
  std::uint16_t counts[2] = {};
  for (int round = 0; round < 2; ++round) {
    CDskTbl table;
    ASSERT_EQ(table.Load("", &bytes), 1) << round;
    EXPECT_EQ(+table.nodeStateEntry, 2) << round;
    ASSERT_EQ(table.Records<nodestate>(2).size(), 1u) << round;
    ASSERT_EQ(table.Save("", &bytes), 1) << round;
    counts[round] = table.count;
  }
  EXPECT_EQ(counts[0], counts[1]);
}

}  // namespace
