// Malformed and out-of-order records: each is refused or bounded with a trace line, and
// the load still finishes with a table that is safe to walk.
#include <cmath>

#include "importer_fixture.h"
#include "vxq/fixed_text.h"

namespace {

// Runs one small scene load per kind of bad record and checks what the table holds afterwards. The
// parameterised test posts a valid scene, lets the case add its records, finishes the load and
// hands the announced table to the case's check. The separate tests further down use the fixture
// directly, for loads where the order of records or of START and FINISH is the point, and for the
// conversion of material values.
struct MalformedCase {
  const char* name;
  // Records posted (relative to ":DATA") after the load has one material "m", one
  // object, nodes "a" and "b", 4 frames, and node "a" has taken the object.
  void (*post)(ImporterFixture& f);
  const char* traceLine;  // expected in the trace, or null
  void (*check)(CDskTbl& table);
};

template <typename T>
std::span<T> Of(CDskTbl& table, std::uint16_t entry) {
  return table.Records<T>(entry);
}

// Needs an object entry to exist. The shared setup makes one object and node "a" takes it, so it
// is record 0.
const object& ObjectA(CDskTbl& t) { return Of<object>(t, t.objectEntry)[0]; }
const node& NodeA(CDskTbl& t) { return Of<node>(t, t.nodeEntry)[0]; }

// The count matches the points that follow, so a case using this fails for its own bad record
// only. The points are (0, 1, 0), (1, 1, 0) and so on.
Payload Vertices(int n) {
  Payload p;
  p.i32(n);
  for (int i = 0; i < n; ++i) p.vec3(static_cast<float>(i), 1, 0);
  return p;
}

// Whether every walk of a small hierarchy ends: following parents from any node, and
// children and siblings from node 0 without remembering what was seen.
bool HierarchyIsAForest(std::span<const node> nodes) {
  // Far more steps than a hierarchy of two nodes can need, so reaching it means the links run in a
  // circle.
  constexpr int kEnough = 1000;
  for (std::size_t start = 0; start < nodes.size(); ++start) {
    int steps = 0;
    // kNoIndex is the regular end of the chain and is tested first; any other index past the nodes
    // counts as a broken link.
    for (std::size_t at = start; at != kNoIndex; at = nodes[at].parent) {
      if (at >= nodes.size() || ++steps > kEnough) return false;
    }
  }
  int visits = 0;
  // An empty node list fails here, because index 0 is then already out of range.
  std::vector<std::size_t> pending = {0};
  while (!pending.empty()) {
    const std::size_t at = pending.back();
    pending.pop_back();
    if (at == kNoIndex) continue;
    if (at >= nodes.size() || ++visits > kEnough) return false;
    pending.push_back(nodes[at].firstChild);
    pending.push_back(nodes[at].nextSibling);
  }
  return true;
}

// The lambdas capture nothing, so they convert to the plain function pointers of MalformedCase;
// they can call post() because the fixture makes it public.
const MalformedCase kCases[] = {
    {"NegativeNodeCount", [](ImporterFixture& f) { f.post("INFO.NODE", Payload().i16(-1)); },
     "CImpVXQ:: bad count -1 in INFO.NODE\n",
     [](CDskTbl& t) { EXPECT_EQ(Of<node>(t, t.nodeEntry).size(), 2u); }},
    {"MaterialCountBeyondPayload", [](ImporterFixture& f) { f.post("INFO.MATERIAL", Payload().i16(100).str("x").str("y")); },
     "CImpVXQ:: bad count 100 in INFO.MATERIAL\n",
     [](CDskTbl& t) { EXPECT_EQ(FixedText(Of<CMtl>(t, t.materialEntry)[0].name), "m"); }},
    {"NegativeFrameCount", [](ImporterFixture& f) { f.post("INFO.TRACK", Payload().i16(-4)); },
     "CImpVXQ:: bad count -4 in INFO.TRACK\n",
     [](CDskTbl& t) { EXPECT_EQ(+Of<timeline>(t, t.timelineEntry)[0].frameCount, 4); }},
    {"VertexCountBeyondPayload", [](ImporterFixture& f) { f.post("NODE.a.VERT", Payload().i32(1000).vec3(1, 2, 3)); },
     "CImpVXQ:: bad count 1000 in NODE.a.VERT\n",
     [](CDskTbl& t) {
       // The payload holds one vertex of the 1000 announced. The record is dropped whole, so even
       // that one is not stored.
       EXPECT_EQ(+ObjectA(t).vertexEntry, kNoIndex);
       EXPECT_EQ(+NodeA(t).kind, nodekind::dummy);  // an object without vertices
       EXPECT_EQ(+NodeA(t).link, kNoIndex);
     }},
    {"NoScaledVertices", [](ImporterFixture& f) { f.post("NODE.a.SVERT", Payload().i32(0).f32(0.5f)); }, nullptr,
     [](CDskTbl& t) {
       EXPECT_EQ(+ObjectA(t).vertexCount, 0);
       EXPECT_EQ(+NodeA(t).kind, nodekind::dummy);
     }},
    {"NegativeFaceCount", [](ImporterFixture& f) { f.post("NODE.a.FACE", Payload().i32(-5).u8(0)); },
     "CImpVXQ:: bad count -5 in NODE.a.FACE\n", [](CDskTbl& t) { EXPECT_EQ(+ObjectA(t).faceEntry, kNoIndex); }},
    {"UvCountBeyondPayload",
     [](ImporterFixture& f) {
       // The vertices and the face come first so that the refused record has a face it could have
       // written to. 70000 does not fit in 16 bits, and the expected trace line shows it in full,
       // not as 4464.
       f.post("NODE.a.VERT", Vertices(3));
       f.post("NODE.a.FLINK", Payload().i32(1).u8(0).u8(0).u8(1).u8(2));
       f.post("NODE.a.SUV", Payload().i32(70000).f32(1.0f).i16(1).i16(1));
     },
     "CImpVXQ:: bad count 70000 in NODE.a.SUV\n",
     [](CDskTbl& t) { EXPECT_EQ(+Of<face>(t, ObjectA(t).faceEntry)[0].uv[0], 0.0f); }},
    {"FaceMaterialOutOfRange",
     [](ImporterFixture& f) { f.post("NODE.a.FACE", Payload().i32(1).u8(5).u8(7).i16(0).i16(1).i16(2)); },
     "CImpVXQ:: material 5 out of range (a)\n", [](CDskTbl& t) { EXPECT_EQ(+ObjectA(t).faceEntry, kNoIndex); }},
    {"FaceVertexBeyondVertices",
     [](ImporterFixture& f) {
       // The faces arrive before the vertices, so their indices can be judged only later. With 3
       // vertices, 0 to 2 are valid: the first face fails on 7, the third on -1, and the middle
       // one stays.
       f.post("NODE.a.FACE", Payload().i32(3).u8(0).u8(7).i16(0).i16(1).i16(7).u8(0).u8(7).i16(2).i16(1).i16(0)
                                  .u8(0).u8(7).i16(-1).i16(0).i16(1));
       f.post("NODE.a.VERT", Vertices(3));
     },
     "CImpVXQ:: 2 faces of a name missing vertices (3 vertices)\n",
     [](CDskTbl& t) {
       ASSERT_EQ(+ObjectA(t).faceCount, 1);
       const auto faces = Of<face>(t, ObjectA(t).faceEntry);
       ASSERT_EQ(faces.size(), 1u);
       // Starting at vertex 2 identifies the survivor as the middle face, now at the front.
       EXPECT_EQ(+faces[0].vertex[0], 2);
     }},
    {"StripTooShort", [](ImporterFixture& f) { f.post("NODE.a.STRIP", Payload().i32(2).u8(0).u8(0).u8(1)); },
     "CImpVXQ:: wrong strip number 2 (a)\n", [](CDskTbl& t) { EXPECT_EQ(+ObjectA(t).faceEntry, kNoIndex); }},
    {"KeysOutsideTheTrack",
     [](ImporterFixture& f) {
       // A track of 4 frames has frames 0 to 3, so the keys at -3 and 20 fall outside and only the
       // one at frame 2 counts.
       f.post("NODE.a.TMOV", Payload().i16(3).i16(-3).vec3(9, 9, 9).i16(2).vec3(1, 1, 1).i16(20).vec3(5, 5, 5));
     },
     nullptr,
     [](CDskTbl& t) {
       const auto keys = Of<matrix>(t, NodeA(t).keyEntry);
       ASSERT_EQ(keys.size(), 4u);
       // The single remaining key gives its position to all frames, those before it included.
       for (const matrix& m : keys) EXPECT_FLOAT_EQ(+Translation(m).x, 1.0f);
     }},
    {"HideKeysOutsideTheTrack",
     [](ImporterFixture& f) { f.post("NODE.a.THIDE", Payload().i16(3).i16(-1).u8(1).i16(9).u8(1).i16(2).u8(1)); },
     nullptr,
     [](CDskTbl& t) {
       const auto bytes = Of<std::uint8_t>(t, NodeA(t).hideEntry);
       // Unlike a position, a hide key does not reach backwards: frames 0 and 1 stay 0 and the key
       // at frame 2 holds to the end.
       EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), (std::vector<std::uint8_t>{0, 0, 1, 1}));
     }},
    {"NegativeKeyCount", [](ImporterFixture& f) { f.post("NODE.a.TROT", Payload().i16(-2)); },
     "CImpVXQ:: bad key count -2\n", [](CDskTbl& t) { EXPECT_EQ(Of<matrix>(t, NodeA(t).keyEntry).size(), 1u); }},
    {"LinksFormingLoops",
     [](ImporterFixture& f) {
       // Each node names the other, and "b" names itself as well. The expected trace line is only
       // a prefix, so the test leaves open which links are refused.
       f.post("NODE.a.PARENT", Payload().str("b").str("b").str("b"));
       f.post("NODE.b.PARENT", Payload().str("a").str("a").str("b"));
     },
     "CImpVXQ:: link of node ", [](CDskTbl& t) { EXPECT_TRUE(HierarchyIsAForest(Of<node>(t, t.nodeEntry))); }},
    {"SmoothingGroupsAbove32",
     [](ImporterFixture& f) {
       f.post("NODE.a.VERT", Vertices(3));
       f.post("NODE.a.FACE", Payload().i32(3).u8(0).u8(7).i16(0).i16(1).i16(2).u8(0).u8(7).i16(0).i16(1).i16(2)
                                  .u8(0).u8(7).i16(0).i16(1).i16(2));
       // Four values for three faces: the last one has no face to go to.
       f.post("NODE.a.NORMAL", Payload().i32(4).u8(33).u8(40).u8(255).u8(1));
     },
     nullptr,
     [](CDskTbl& t) {
       const auto faces = Of<face>(t, ObjectA(t).faceEntry);
       ASSERT_EQ(faces.size(), 3u);
       // The expected bits fit 32 minus the group, modulo 32: 33 gives -1, so 31; 40 gives -8, so
       // 24; 255 gives -223, so 1.
       EXPECT_EQ(+faces[0].smoothing, 1u << 31);
       EXPECT_EQ(+faces[1].smoothing, 1u << 24);
       EXPECT_EQ(+faces[2].smoothing, 1u << 1);
     }},
    {"TexturePathsLeavingTheSceneFolder",
     [](ImporterFixture& f) {
       // Five ways out of the folder: a parent step, an absolute path, a drive letter, a second
       // ".." after "tex/.." has cancelled out, and a network share.
       f.post("MATERIAL.m.MAPNAME", Str("../other/x.jpg"));
       f.post("MATERIAL.m.MAPNAME", Str("/etc/passwd"));
       f.post("MATERIAL.m.MAPNAME", Str("C:\\scenes\\x.jpg"));
       f.post("MATERIAL.m.MAPNAME", Str("tex/../../x.jpg"));
       f.post("ENVIRONMENT.MAP", Str("\\\\server\\share\\sky.jpg"));
     },
     "CImpVXQ:: texture path refused tex/../../x.jpg\n",
     [](CDskTbl& t) {
       // Goes through all materials, since the environment map would land in the background
       // material and not in "m".
       for (const CMtl& m : Of<CMtl>(t, t.materialEntry)) {
         EXPECT_EQ(m.flags & mtlflag::textured, 0u);
         EXPECT_EQ(+m.mapName[0], 0);
       }
     }},
};

// ImporterFixture is already a gtest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second testing::Test base.
class MalformedRecordTest : public ImporterFixture, public testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedRecordTest, IsRefusedAndTheLoadFinishes) {
  const MalformedCase& c = GetParam();
  start();
  // The order matters: the INFO records make the entries that later records write into, and "a"
  // must take its object before a case can post vertices for it.
  post("INFO.MATERIAL", Payload().names({"m"}));
  post("INFO.OBJECT", Payload().i16(1));
  post("INFO.NODE", Payload().names({"a", "b"}));
  post("INFO.TRACK", Payload().i16(4));
  post("NODE.a.TYPE", Str("OBJECT"));
  c.post(*this);
  CDskTbl* table = finish();
  ASSERT_NE(table, nullptr);
  // The line may stand anywhere in the trace, among others. Null means the case does not look at
  // the trace at all.
  if (c.traceLine) {
    EXPECT_NE(trace().find(c.traceLine), std::string::npos) << trace();
  }
  c.check(*table);
}

// The case names become test names, so they must be unique and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(Records, MalformedRecordTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST_F(ImporterFixture, RecordsBeforeTheirEntriesWriteNothing) {
  start();
  post("ENVIRONMENT.DIFFUSE", Payload().i32(0x010203));
  post("ENVIRONMENT.MAP", Str("sky.jpg"));
  post("NODE.a.VERT", Vertices(3));
  post("MATERIAL.m.ALPHA", Payload().u8(0));
  post("INFO.MATERIAL", Payload().names({"m"}));
  post("INFO.NODE", Payload().names({"a"}));
  post("NODE.a.VERT", Vertices(3));  // no object taken yet
  post("NODE.a.FOV", Payload().f32(5));  // not a camera node
  CDskTbl* table = finish();
  ASSERT_NE(table, nullptr);
  const auto materials = table->Records<CMtl>(table->materialEntry);
  ASSERT_EQ(materials.size(), 2u);
  // Still the default; the early DIFFUSE record would have made it 1.
  EXPECT_EQ(+materials[1].diffuse.r, 150);
  // The early sky.jpg left no textured flag on the background material.
  EXPECT_EQ(+materials[1].flags, 2u | mtlflag::background);
  EXPECT_EQ(+materials[0].flags, 2u);
  EXPECT_EQ(+table->objectEntry, kNoIndex);
  EXPECT_NE(trace().find("CImpVXQ:: can't find mtl name m\n"), std::string::npos);
}

TEST_F(ImporterFixture, MergeIntoATableWithoutMaterialsMakesItsOwnMaterialEntry) {
  start();
  post("INFO.NODE", Payload().names({"x"}));
  ASSERT_NE(finish(), nullptr);
  start("MERGE");
  post("INFO.MATERIAL", Payload().names({"m"}));
  post("MATERIAL.m.DIFFUSE", Payload().i32(0x0A0B0C));
  CDskTbl* merged = finish();
  ASSERT_NE(merged, nullptr);
  const auto materials = merged->Records<CMtl>(merged->materialEntry);
  // The posted material plus the background material behind it.
  ASSERT_EQ(materials.size(), 2u);
  // Red is the third byte from the bottom: 0x0A of 0x0A0B0C.
  EXPECT_EQ(+materials[0].diffuse.r, 0x0A);
  EXPECT_EQ(+materials[1].flags, 2u | mtlflag::background);
}

TEST_F(ImporterFixture, FinishWithoutALoadLeavesTheAnnouncedTableAlone) {
  start();
  post("INFO.NODE", Payload().names({"x"}));
  CDskTbl* table = finish();
  ASSERT_NE(table, nullptr);
  const std::uint16_t entries = table->count;
  // No START came before this FINISH. finish() also returns null when the same table is announced
  // again, so the entry count below is what shows that nothing was added to it.
  EXPECT_EQ(finish(), nullptr);
  EXPECT_EQ(+table->count, entries);
}

}  // namespace

namespace {

TEST_F(ImporterFixture, RotationAndTransparencyBecomeQuarterTurnsAndPercent) {
  struct Case {
    float degrees;
    std::uint32_t turns;
  };
  // Whole quarter turns are counted downwards within one circle: 450 leaves 90, so 1; -90 is 270,
  // so 3; 89.9 is still 0. 3.0e9 exceeds a 32-bit int, and NaN has no integer value, yet both need
  // a defined result.
  const Case cases[] = {{270.0f, 3}, {450.0f, 1}, {-90.0f, 3}, {89.9f, 0}, {3.0e9f, 1} /* 8333333 turns and 120 degrees */, {std::nanf(""), 0}};
  for (const Case& c : cases) {
    start();
    post("INFO.MATERIAL", Payload().names({"m"}));
    post("MATERIAL.m.ROTATE", Payload().f32(c.degrees));
    post("MATERIAL.m.TRANSP", Payload().u8(255));
    // There is no FINISH here: the records are delivered and the material is read from the table
    // the importer is still filling.
    deliver();
    const CMtl& m = importer->Table()->Records<CMtl>(importer->Table()->materialEntry)[0];
    // The shift binds tighter than the mask, so this takes the two rotation bits.
    EXPECT_EQ(m.flags >> mtlflag::rotationShift & 3u, c.turns) << c.degrees;
    EXPECT_EQ(+m.transparency, 100);
  }
}

}  // namespace
