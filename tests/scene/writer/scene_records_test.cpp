// The records the scene writer makes of small tables: counts, transparency bytes, moved
// nodes, face and vertex encodings, texture vertices, key tracks, texture names and sizes,
// and failed writes reported.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/settings.h"
#include "bus/bus_fixture.h"
#include "imaging/data_file.h"
#include "scene/writer/scene_write_parts.h"
#include "scene/writer/scene_writer.h"
#include "vxq/fixed_text.h"

namespace {

// One record as it lies in the file: its tag without the length byte, and its data without the
// four-byte length.
struct WrittenRecord {
  std::string tag;
  std::vector<std::uint8_t> data;
};

// Splits the file's buffer into records in file order, so a test can check order and repeated
// tags. Each record is a length byte, that many tag bytes, a signed 32-bit data length and the
// data. The walk ends once the position reaches the file size.
std::vector<WrittenRecord> Walk(const CDataFile& file) {
  std::vector<WrittenRecord> out;
  const std::uint8_t* p = file.GetBuffer();
  const std::uint32_t size = file.GetSize();
  std::uint32_t at = 0;
  while (at < size) {
    WrittenRecord r;
    // The tag's length is a single byte, so a tag holds at most 255 characters and has no
    // terminator.
    const std::uint8_t n = p[at++];
    r.tag.assign(reinterpret_cast<const char*>(p + at), n);
    at += n;
    std::int32_t length;
    // Copied rather than read through a pointer cast, because the tag before it can have any
    // length and leaves this field unaligned.
    std::memcpy(&length, p + at, 4);
    at += 4;
    EXPECT_GE(length, 0);
    EXPECT_LE(at + std::uint32_t(length), size);
    r.data.assign(p + at, p + at + length);
    at += std::uint32_t(length);
    out.push_back(std::move(r));
  }
  return out;
}

// Reads a T at a byte offset of a record's data, in the machine's byte order. T must be trivially
// copyable, and the caller makes sure that the offset plus the size of T lies within the data.
template <typename T>
T Value(const std::vector<std::uint8_t>& data, std::size_t at) {
  T v;
  std::memcpy(&v, data.data() + at, sizeof v);
  return v;
}

// Holds one table and one output file per test. A test fills the table through MakeNodes or
// MakeObject, writes it with WriteSceneRecords and reads the result back with Walk or Written.
class SceneRecordsTest : public BusFixture {
 protected:
  SceneRecordsTest() {
    table.Init(32, 32);
    file.Reopen(CDataFile::kModeWrite);
    g_textureFolder.clear();
  }

  // `n` nodes named n0.. of kind `kind`, each with one identity key matrix.
  void MakeNodes(int n, std::uint8_t kind) {
    table.nodeEntry = table.Add(std::uint32_t(n), sizeof(node), kEntryNodes);
    // Node states run parallel to the nodes: state i belongs to node i, so both entries get the
    // same count.
    table.nodeStateEntry = table.Add(std::uint32_t(n), sizeof(nodestate), kEntryNodeStates);
    for (int i = 0; i < n; ++i) {
      node& x = table.Records<node>(table.nodeEntry)[i];
      SetFixedText(x.name, "n" + std::to_string(i));
      x.kind = kind;
      // The nodes have no family and no linked object; MakeObject sets the link of its node
      // afterwards.
      x.parent = x.nextSibling = x.firstChild = x.link = kNoIndex;
      x.hideEntry = kNoIndex;
      x.keyEntry = table.Add(1, sizeof(matrix), kEntryKeyMatrices);
      table.Records<matrix>(x.keyEntry)[0].Identity();
    }
  }

  // Object 0 on node 0 with the given vertices and faces; materials `materialFlags`
  // (plus the background).
  void MakeObject(const std::vector<vector3>& vertices, const std::vector<face>& faces,
                  std::vector<std::uint32_t> materialFlags = {0}) {
    // The background is the last material, so one record more than the given flags is added. It
    // keeps no name or flags from here.
    table.materialEntry = table.Add(std::uint32_t(materialFlags.size() + 1), sizeof(CMtl), kEntryMaterials);
    for (std::size_t i = 0; i < materialFlags.size(); ++i) {
      CMtl& m = table.Records<CMtl>(table.materialEntry)[i];
      SetFixedText(m.name, "m" + std::to_string(i));
      m.flags = materialFlags[i];
    }
    // This must come before the link is set below, since MakeNodes resets every link to kNoIndex.
    MakeNodes(1, nodekind::object);
    table.objectEntry = table.Add(1, sizeof(object), kEntryObjects);
    object& o = table.Records<object>(table.objectEntry)[0];
    o.vertexEntry = table.Add(std::uint32_t(vertices.size()), sizeof(vector3), kEntryVertices);
    std::copy(vertices.begin(), vertices.end(), table.Records<vector3>(o.vertexEntry).begin());
    o.faceEntry = table.Add(std::uint32_t(faces.size()), sizeof(face), kEntryFaces);
    std::copy(faces.begin(), faces.end(), table.Records<face>(o.faceEntry).begin());
    // The counts are 16-bit while the entries are sized from the whole vectors, so a caller must
    // stay at or below 65535 vertices and faces.
    o.vertexCount = std::uint16_t(vertices.size());
    o.faceCount = std::uint16_t(faces.size());
    table.Records<node>(table.nodeEntry)[0].link = 0;
  }

  // Maps each tag to its data. When a tag occurs more than once the last record wins, so tests
  // that depend on order or repeats use Walk instead.
  std::map<std::string, std::vector<std::uint8_t>> Written() {
    std::map<std::string, std::vector<std::uint8_t>> out;
    for (WrittenRecord& r : Walk(file)) out[r.tag] = std::move(r.data);
    return out;
  }

  CDskTbl table;
  CDataFile file{""};
};

// A face with its three vertex indices and a material index. The other fields, UVs included, start
// at zero.
face Face(int a, int b, int c, std::uint8_t material = 0) {
  face f{};
  f.vertex[0] = std::uint16_t(a);
  f.vertex[1] = std::uint16_t(b);
  f.vertex[2] = std::uint16_t(c);
  f.material = material;
  return f;
}

// The tag that closes a context has one dot more than the tag that opened it: "NODE.n0" ends with
// "..", while "NODE.a.b", whose name brings a dot of its own, ends with "...".
TEST_F(SceneRecordsTest, CountsNamesAndNodeContexts) {
  MakeNodes(2, nodekind::dummy);
  SetFixedText(table.Records<node>(table.nodeEntry)[1].name, "a.b");
  ASSERT_EQ(WriteSceneRecords(&file, &table), 1);
  std::vector<std::string> tags;
  for (const WrittenRecord& r : Walk(file)) tags.push_back(r.tag);
  const std::vector<std::string> marks = {"NODE.n0", "..", "NODE.a.b", "..."};
  std::vector<std::string> found;
  for (const std::string& t : tags)
    if (std::find(marks.begin(), marks.end(), t) != marks.end()) found.push_back(t);
  // Compares order as well as presence, so each node's context has to close before the next one
  // opens.
  EXPECT_EQ(found, marks);
  const auto records = Written();
  // A table without materials still gets its count record, a 16-bit zero.
  EXPECT_EQ(records.at("INFO.MATERIAL"), (std::vector<std::uint8_t>{0, 0}));
}

// TRANSP is the smallest byte that reads back (x 100 / 255) to the same percentage.
TEST_F(SceneRecordsTest, TransparencyReadsBackToTheSamePercentage) {
  for (int percent : {1, 2, 49, 50, 51, 99, 100}) {
    SCOPED_TRACE(percent);
    CDskTbl t;
    t.Init(8, 8);
    t.materialEntry = t.Add(2, sizeof(CMtl), kEntryMaterials);
    t.Records<CMtl>(t.materialEntry)[0].transparency = std::uint8_t(percent);
    CDataFile out("");
    out.Reopen(CDataFile::kModeWrite);
    ASSERT_EQ(WriteSceneRecords(&out, &t), 1);
    for (const WrittenRecord& r : Walk(out)) {
      if (r.tag != "TRANSP") continue;
      const int b = r.data.at(0);
      // For 50 percent the byte is 128: 12800 / 255 gives 50, while 127 gives 12700 / 255 = 49.
      // The second check is what rules out a larger byte that reads back to the same percentage.
      EXPECT_EQ(b * 100 / 255, percent);
      EXPECT_NE((b - 1) * 100 / 255, percent);
    }
  }
}

TEST_F(SceneRecordsTest, AMovedNodeKeepsItsPoseWhenExpandedSavesAreOn) {
  MakeNodes(1, nodekind::dummy);
  nodestate& s = table.Records<nodestate>(table.nodeStateEntry)[0];
  s.state = nodestatebit::localInUse;
  s.position = {1, 2, 3};
  s.rotation = {0, 90, 0};
  s.scale = {2, 2, 2};
  saveExpand = 1;
  ASSERT_EQ(WriteSceneRecords(&file, &table), 1);
  // Takes a copy on purpose: the map returned by Written is gone at the end of this statement, and
  // a reference into it would dangle.
  const auto pos = Written().at("POS");
  // Nine floats: position, rotation and scale, three each. Offset 0 is position x, 16 is rotation
  // y (12 + 4) and 32 is scale z (24 + 8).
  ASSERT_EQ(pos.size(), 36u);
  EXPECT_EQ(Value<float>(pos, 0), 1.0f);
  EXPECT_EQ(Value<float>(pos, 16), 90.0f);
  EXPECT_EQ(Value<float>(pos, 32), 2.0f);

  // The node's state is still marked as in use, so only the setting can keep POS out of this
  // second file.
  saveExpand = 0;
  CDataFile again("");
  again.Reopen(CDataFile::kModeWrite);
  ASSERT_EQ(WriteSceneRecords(&again, &table), 1);
  for (const WrittenRecord& r : Walk(again)) EXPECT_NE(r.tag, "POS");
  // The setting is global and outlives the test, so it is put back to 1.
  saveExpand = 1;
}

// Faces with one material use FLINK (byte indices when every index fits) unless a face
// count below 256 meets an index from 256 on, which FACE carries.
TEST_F(SceneRecordsTest, FaceEncodingFollowsCountsAndIndices) {
  struct Case {
    int faces;
    int highestVertex;
    const char* tag;
    std::size_t bytes;
  };
  // FLINK has a 5-byte header and then three indices per face, of one byte each (605 bytes in all)
  // or two (1805 bytes). FACE has a 4-byte count and 8 bytes per face, 1604 bytes for 200 faces.
  for (const Case& c : {Case{200, 255, "FLINK", 4 + 1 + 200 * 3}, Case{200, 300, "FACE", 4 + 200 * 8},
                        Case{300, 300, "FLINK", 4 + 1 + 300 * 6}}) {
    SCOPED_TRACE(c.tag);
    CDskTbl fresh;
    table.Clear();
    table.Init(32, 32);
    std::vector<vector3> vertices(std::size_t(c.highestVertex + 1), vector3{1, 1, 1});
    std::vector<face> faces;
    // Every face uses the highest vertex as its third corner, so the largest index in the records
    // is exactly the one named by the case.
    for (int i = 0; i < c.faces; ++i) faces.push_back(Face(i % c.highestVertex, (i + 1) % c.highestVertex, c.highestVertex));
    MakeObject(vertices, faces);
    file.Reopen(CDataFile::kModeWrite);
    ASSERT_EQ(WriteSceneRecords(&file, &table), 1);
    const auto records = Written();
    ASSERT_TRUE(records.count(c.tag));
    EXPECT_EQ(records.at(c.tag).size(), c.bytes);
  }
}

// Coordinates and UVs that are all zero, or not finite, never divide or overflow.
TEST_F(SceneRecordsTest, ZeroAndNonFiniteCoordinatesAreWritten) {
  face f = Face(0, 1, 2);
  f.uv[0] = NAN;
  MakeObject({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {f}, {mtlflag::textured});
  ASSERT_EQ(WriteSceneRecords(&file, &table), 1);
  auto records = Written();
  // The float at offset 4, after the 32-bit count, is the scale by which the stored 16-bit values
  // are multiplied. With nothing but zeros it stays 0.
  EXPECT_EQ(Value<float>(records.at("SVERT"), 4), 0.0f);
  EXPECT_EQ(Value<float>(records.at("SUV"), 4), 0.0f);

  table.Clear();
  table.Init(32, 32);
  MakeObject({{INFINITY, 1, -2}, {NAN, 0, 0}, {0, 0, 4}}, {Face(0, 1, 2)});
  file.Reopen(CDataFile::kModeWrite);
  ASSERT_EQ(WriteSceneRecords(&file, &table), 1);
  records = Written();
  const auto& v = records.at("SVERT");
  // The scale comes from the largest finite coordinate, 4, which is stored as 32767. Coordinate -2
  // then gives -16383.5, cut towards zero to -16383.
  EXPECT_FLOAT_EQ(Value<float>(v, 4), 4.0f / 32767);
  EXPECT_EQ(Value<std::int16_t>(v, 8), 0);              // infinite x
  EXPECT_EQ(Value<std::int16_t>(v, 12), -16383);        // -2 of 4
  EXPECT_EQ(Value<std::int16_t>(v, 8 + 3 * 6 - 2), 32767);  // 4: the largest
}

TEST_F(SceneRecordsTest, TextureVerticesShareEqualCornersAndAreBoundedBy16Bits) {
  // Two faces sharing an edge with equal UVs: 4 texture vertices, not 6.
  face a = Face(0, 1, 2), b = Face(0, 2, 3);
  // The UVs are u, v pairs in corner order. Vertices 0 and 2 have the same pair in both faces, so
  // two of the six corners are shared.
  const float uvA[6] = {0, 0, 65535, 0, 65535, 65535}, uvB[6] = {0, 0, 65535, 65535, 0, 65535};
  std::copy(uvA, uvA + 6, a.uv);
  std::copy(uvB, uvB + 6, b.uv);
  MakeObject({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {a, b}, {mtlflag::textured});
  ASSERT_EQ(WriteSceneRecords(&file, &table), 1);
  const auto records = Written();
  EXPECT_EQ(Value<std::uint32_t>(records.at("SVERT"), 0), 4u);
  EXPECT_EQ(Value<std::uint32_t>(records.at("SUV"), 0), 4u);

  // 22,000 faces with distinct UVs at every corner need 66,000 texture vertices.
  table.Clear();
  table.Init(32, 32);
  std::vector<face> faces(22000);
  // The values run from 0 to 131999, which a float holds exactly, so no two corners become equal
  // by rounding.
  for (std::size_t i = 0; i < faces.size(); ++i) {
    faces[i] = Face(0, 1, 2);
    for (int k = 0; k < 6; ++k) faces[i].uv[k] = float(i * 6 + std::size_t(k));
  }
  MakeObject({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, faces, {mtlflag::textured});
  // Renamed after MakeObject, which names the node itself. The message expected below identifies
  // the object by this node name.
  SetFixedText(table.Records<node>(table.nodeEntry)[0].name, "big.mesh");
  file.Reopen(CDataFile::kModeWrite);
  EXPECT_EQ(WriteSceneRecords(&file, &table), 0);
  EXPECT_NE(trace().find("object big.mesh needs more than 65535 texture vertices"), std::string::npos);
}

TEST_F(SceneRecordsTest, KeyTracksKeepTheFramesWhereTheMotionTurns) {
  struct Case {
    const char* what;
    std::vector<float> xs;
    std::vector<int> keys;
  };
  // In "stops" the value rises evenly up to frame 2 and then holds, so frame 2 is kept as the turn
  // along with the first and last frames. A track that never changes yields no keys at all.
  const Case cases[] = {
      {"static", {3, 3, 3, 3}, {}},
      {"two frames apart", {0, 1}, {0, 1}},
      {"two equal frames", {2, 2}, {}},
      {"linear", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 9}},
      {"stops", {0, 1, 2, 2, 2, 2}, {0, 2, 5}},
      {"turns back", {0, 2, 4, 2, 0}, {0, 2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<vector3> track;
    for (float x : c.xs) track.push_back({x, 0, 0});
    std::vector<int> frames;
    for (const auto& [frame, value] : ReduceKeyTrack(track)) {
      frames.push_back(frame);
      // A key carries the track's own value at its frame, not a fitted one, so exact equality is
      // expected.
      EXPECT_EQ(+value.x, c.xs[frame]);
    }
    EXPECT_EQ(frames, c.keys);
  }
}

TEST_F(SceneRecordsTest, HideTrackWritesItsChanges) {
  const std::vector<std::uint8_t> hide = {0, 1, 1, 0, 0};
  SceneRecordSink sink(file);
  WriteHideTrack(sink, hide);
  const auto records = Written();
  // A 16-bit count of 2, then a 16-bit frame and a state byte per change: hidden at frame 1, shown
  // again at frame 3. The visible start at frame 0 gets no entry.
  EXPECT_EQ(records.at("THIDE"), (std::vector<std::uint8_t>{2, 0, 1, 0, 1, 3, 0, 0}));
}

TEST_F(SceneRecordsTest, TextureNamesStayInsideAndApart) {
  // One object serves all the cases because it remembers the names it gave out, so their order
  // matters. "Wood" takes wood.jpg, "wood" then gets wood~2.jpg, and a material really called
  // "wood~2" must move on to wood~2~2.jpg.
  TextureNames names;
  const std::pair<const char*, const char*> cases[] = {
      {"/etc/passwd", "_etc_passwd.jpg"},
      {"..\\..\\win", ".._.._win.jpg"},
      {"C:boot", "c_boot.jpg"},
      {"..", "texture...jpg"},
      {"", "texture.jpg"},
      {"Wood", "wood.jpg"},
      {"wood", "wood~2.jpg"},
      {"a b", "a_b.jpg"},
      {"a_b", "a_b~2.jpg"},
      {"x_1", "x_1.jpg"},
      {"wood~2", "wood~2~2.jpg"},
  };
  for (const auto& [material, expected] : cases) EXPECT_EQ(names.Take(material, ".jpg"), expected) << material;
}

TEST_F(SceneRecordsTest, TexturesTakeTheNearestPowerOfTwoSize) {
  // Width, height, then the expected width and height. Powers of two stay as they are. 100 goes
  // down to 64 and 200 up to 256, although both lie 1.5625 times above the power below them, so no
  // single ratio threshold meets both cases.
  const std::array<int, 4> cases[] = {
      {100, 60, 64, 64}, {200, 100, 256, 64}, {128, 128, 128, 128}, {1, 1, 1, 1}, {64, 32, 64, 32}, {3, 300, 4, 256},
  };
  for (const auto& c : cases) {
    const TextureSize size = PowerOfTwoSize(c[0], c[1]);
    EXPECT_EQ(size.width, c[2]) << c[0] << "x" << c[1];
    EXPECT_EQ(size.height, c[3]) << c[0] << "x" << c[1];
  }
}

// A data file that takes no bytes: the write is reported as failed.
TEST_F(SceneRecordsTest, AFailedWriteIsReported) {
  MakeNodes(1, nodekind::dummy);
  // A record needs at least five bytes for its tag length and data length, so not even one fits in
  // this buffer.
  std::uint8_t fixed[4] = {};
  CDataFile full(fixed, sizeof fixed);
  EXPECT_EQ(WriteSceneRecords(&full, &table), 0);
}

}  // namespace
