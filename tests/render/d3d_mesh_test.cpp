// Meshes built from scene records: runs of one material, shared corners, the corner order,
// run limits, indices from files past their entries, and the morph arithmetic.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Render/Direct3D/d3d_mesh.h"
#include "render/content_table.h"
#include "vxq/render.h"

namespace {

using content_test::AddRecords;

// Checks how scene records become drawable meshes and how morphs between meshes are worked out.
// The mesh tests go through Build, which puts small face, vertex and normal lists into a table,
// points one object record at them and constructs a CD3DMesh, whose runs are then inspected. The
// progress and keyed blend tests need no mesh, being plain arithmetic on times and frame numbers.
// The last tests gather several built meshes in a list and blend the vertices of two of them into
// the morph vertices of a third.
face Face(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint8_t material = 0) {
  face f{};
  f.vertex[0] = a, f.vertex[1] = b, f.vertex[2] = c;
  f.normal[0] = a, f.normal[1] = b, f.normal[2] = c;
  f.material = material;
  return f;
}

// An object whose vertex i lies at (i, i % 2, 0) with normal (0, 0, 1), one per vertex.
class MeshTest : public ::testing::Test {
 protected:
  void SetUp() override { content_test::InitTable(table_); }

  // A maxVertexCount of 0 sets no device limit. Each call adds three entries to the table and
  // overwrites the record, so after the call the record describes the latest mesh.
  CD3DMesh Build(const std::vector<face>& faces, std::uint16_t vertices, std::uint32_t maxVertexCount = 0,
                 std::uint8_t flags = 0) {
    std::vector<vector3> positions, normals;
    for (std::uint16_t i = 0; i < vertices; ++i) {
      positions.push_back({float(i), float(i % 2), 0});
      normals.push_back({0, 0, 1});
    }
    std::memset(&record_, 0, sizeof record_);
    std::strcpy(record_.name, "OBJ");
    record_.flags = flags;
    record_.vertexCount = record_.normalCount = vertices;
    record_.faceCount = static_cast<std::uint16_t>(faces.size());
    record_.vertexEntry = AddRecords(table_, positions, kEntryVertices);
    record_.normalEntry = AddRecords(table_, normals, kEntryNormals);
    record_.faceEntry = AddRecords(table_, faces, kEntryFaces);
    // The memset leaves 0 here, which would name the table's tag entry; kNoIndex says the object
    // has no morph keys.
    record_.morphEntry = kNoIndex;
    return CD3DMesh(record_, table_, maxVertexCount);
  }

  CDskTbl table_;
  object record_;
};

TEST_F(MeshTest, RunsFollowTheMaterialOfConsecutiveFaces) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> materials;
    std::vector<std::uint32_t> runFaces;
  };
  // Faces keep their order and are not sorted by material: in the grouped case material 0 comes
  // back after 5 and so gets a second run.
  const Case cases[] = {
      {"one material", {3, 3, 3}, {3}},
      {"alternating", {1, 2, 1, 2}, {1, 1, 1, 1}},
      {"grouped", {0, 0, 5, 5, 5, 0}, {2, 3, 1}},
  };
  for (const Case& c : cases) {
    std::vector<face> faces;
    for (std::uint8_t m : c.materials) faces.push_back(Face(0, 1, 2, m));
    const CD3DMesh mesh = Build(faces, 3);
    std::vector<std::uint32_t> runFaces;
    for (const MeshRun& r : mesh.runs) runFaces.push_back(r.FaceCount());
    EXPECT_EQ(runFaces, c.runFaces) << c.what;
    EXPECT_EQ(mesh.runs.front().material, c.materials.front()) << c.what;
  }
}

TEST_F(MeshTest, CornersAreSharedOnlyWhenVertexNormalAndCoordinatesAgree) {
  std::vector<face> faces = {Face(0, 1, 2), Face(2, 1, 3)};
  const CD3DMesh shared = Build(faces, 4);
  ASSERT_EQ(shared.runs.size(), 1u);
  // Six corners name four different vertices; 1 and 2 are used by both faces and stored once.
  EXPECT_EQ(shared.runs[0].baseVertices.size(), 4u);
  // Corners are listed and drawn in the order a, c, b; the second face reuses 2 and 1.
  EXPECT_EQ(shared.runs[0].triangleIndices, (std::vector<std::uint16_t>{0, 1, 2, 1, 3, 2}));

  // The uv array holds u, v pairs for a, b, c, so index 2 is the u of b. As b is listed last, its
  // new vertex is the last one in the run.
  faces[1].uv[2] = 65536.0f;  // corner b of the second face (vertex 1) with another u
  const CD3DMesh apart = Build(faces, 4);
  EXPECT_EQ(apart.runs[0].baseVertices.size(), 5u);
  EXPECT_FLOAT_EQ(apart.runs[0].baseVertices.back().u, 1.0f);  // 65536 is coordinate 1

  // Negative zero has other bits than zero, so sharing has to compare coordinates as numbers and
  // not as bytes.
  faces[1].uv[2] = -0.0f;  // equal to 0
  EXPECT_EQ(Build(faces, 4).runs[0].baseVertices.size(), 4u);
}

TEST_F(MeshTest, FaceLimitFromTheDeviceNeverWraps) {
  // The values follow (maxVertices - 30) / 3 rounded down, and at least 1: 300 gives 90, 36 gives
  // 2 and 32 gives 1. At 29 an unsigned subtraction would wrap to a huge limit. 0 means no limit
  // and returns the 500 faces passed in, while 65535 gives 21835, which is not cut down to 500.
  const std::pair<std::uint32_t, std::uint32_t> limits[] = {
      {300, 90}, {0, 500}, {1, 1}, {29, 1}, {32, 1}, {33, 1}, {36, 2}, {65535, 21835}};
  for (const auto& [maxVertices, faces] : limits) EXPECT_EQ(MeshFaceLimit(maxVertices, 500), faces) << maxVertices;

  std::vector<face> faces(200, Face(0, 1, 2));
  const CD3DMesh limited = Build(faces, 3, 300);
  // At 90 faces a run, 200 faces split into 90, 90 and 20, though the material stays the same.
  ASSERT_EQ(limited.runs.size(), 3u);
  EXPECT_EQ(limited.runs[0].FaceCount(), 90u);
  EXPECT_EQ(limited.runs[2].FaceCount(), 20u);
  EXPECT_EQ(Build(faces, 3, 0).runs.size(), 1u);
  EXPECT_EQ(Build(faces, 3, 20).runs.size(), 200u);  // a limit of 20 vertices still draws a face a run
}

TEST_F(MeshTest, ARunEndsBeforeItsVerticesPassSixteenBits) {
  // 22000 faces of one material with three corners of their own each: 66000 vertices.
  const std::uint16_t vertices = 65535;
  std::vector<face> faces;
  // The modulus keeps the highest index at 21844 * 3 + 2 = 65534, the last of the 65535 vertices.
  // From face 21845 on the vertices repeat from 0, and the differing u keeps those corners apart.
  for (std::uint32_t i = 0; i < 22000; ++i) {
    face f = Face(static_cast<std::uint16_t>(i % 21845 * 3), static_cast<std::uint16_t>(i % 21845 * 3 + 1),
                  static_cast<std::uint16_t>(i % 21845 * 3 + 2));
    f.uv[0] = f.uv[2] = f.uv[4] = static_cast<float>(i);  // no two faces share a corner
    faces.push_back(f);
  }
  const CD3DMesh mesh = Build(faces, vertices, 0);
  ASSERT_EQ(mesh.runs.size(), 2u);
  EXPECT_LE(mesh.runs[0].baseVertices.size(), 65536u);
  // The sums show that the split neither drops a face nor stores a corner twice.
  EXPECT_EQ(mesh.runs[0].baseVertices.size() + mesh.runs[1].baseVertices.size(), 66000u);
  EXPECT_EQ(mesh.runs[0].FaceCount() + mesh.runs[1].FaceCount(), 22000u);
}

TEST_F(MeshTest, FacesWithIndicesPastTheirEntriesAreLeftOut) {
  face badNormal = Face(0, 1, 2);
  badNormal.normal[1] = 3;
  // With three vertices and three normals the highest good index is 2, so a normal index of 3 is
  // just past the end. The faces 0, 1, 2 and 2, 1, 0 remain, and the bad ones between them do not
  // break the run.
  const std::vector<face> faces = {Face(0, 1, 9), Face(0, 1, 2), Face(kNoIndex, 1, 2), badNormal, Face(2, 1, 0)};
  const CD3DMesh mesh = Build(faces, 3);
  ASSERT_EQ(mesh.runs.size(), 1u);
  EXPECT_EQ(mesh.runs[0].FaceCount(), 2u);
  for (std::uint16_t i : mesh.runs[0].triangleIndices) EXPECT_LT(i, mesh.runs[0].baseVertices.size());
}

TEST_F(MeshTest, EmptyCountsOrEntriesGiveAnEmptyMesh) {
  EXPECT_TRUE(Build({}, 3).runs.empty());
  EXPECT_TRUE(Build({Face(0, 1, 2)}, 0).runs.empty());
  record_.faceEntry = kNoIndex;
  EXPECT_TRUE(CD3DMesh(record_, table_, 0).runs.empty());
}

TEST_F(MeshTest, WireframeObjectsGetEdgesFromCornerAToB) {
  const CD3DMesh solid = Build({Face(0, 1, 2), Face(2, 1, 3)}, 4);
  EXPECT_TRUE(solid.runs[0].edgeIndices.empty());
  const CD3DMesh wire = Build({Face(0, 1, 2), Face(2, 1, 3)}, 4, 0, 4);
  // Indices are numbered in the order a, c, b, so vertices 0, 2, 1 become 0, 1, 2. The edge of the
  // first face is therefore 0-2, and that of the second, from vertex 2 to vertex 1, is 1-2.
  EXPECT_EQ(wire.runs[0].edgeIndices, (std::vector<std::uint16_t>{0, 2, 1, 2}));
}

TEST_F(MeshTest, WeightsGrowWithTheVertexNormalsDepartureFromTheFace) {
  // Vertices 0, 1, 2 lie in z = 0 with normals (0, 0, 1); corners a, b, c give the face
  // normal (b - c) x (c - a).
  const CD3DMesh mesh = Build({Face(0, 2, 4)}, 5);
  const MeshRun& run = mesh.runs[0];
  ASSERT_EQ(run.weights.size(), 3u);
  // Points (0,0), (2,0), (4,0) are in a line: no face normal, weight 0 (not a number).
  for (float w : run.weights) EXPECT_EQ(w, 0.0f);
  // Here (b - c) x (c - a) is (-1, 1, 0) x (2, 0, 0) = (0, 0, -2), pointing against the vertex
  // normals.
  const CD3DMesh bent = Build({Face(0, 1, 2)}, 3);
  // (0,0,0), (1,1,0), (2,0,0): the face normal is (0, 0, 2)/2 or its opposite.
  for (float w : bent.runs[0].weights) EXPECT_TRUE(w == 0.5f || w == 1.0f) << w;
}

TEST(MorphProgress, ElapsedTimeWrapsWithTheClock) {
  struct Case {
    std::uint32_t start;
    float seconds;
    std::uint32_t now;
    float t;
  };
  // Start and now are subtracted as unsigned 32-bit numbers before any conversion to float: 0 -
  // 0xFFFFFC18 is 1000 ms, half of 2 seconds. A duration of zero or less gives 1 once a
  // millisecond has passed, and 0 seconds with no time passed gives 0 instead of 0 / 0.
  const Case cases[] = {
      {1000, 2.0f, 2000, 0.5f},
      {0xFFFFFC18u, 2.0f, 0u, 0.5f},         // 1000 ms before the clock wraps, 1000 after
      {1000, 0.0f, 1000, 0.0f},              // 0 seconds: done at the next draw
      {1000, 0.0f, 1001, 1.0f},
      {1000, 2.0f, 9000, 1.0f},              // clamped
      {17000000u, 1.0f, 17000500u, 0.5f},    // after 4.7 hours: no float steps
      {5, -3.0f, 6, 1.0f},
  };
  for (const Case& c : cases) {
    const MorphState s = StartMorph(c.start, c.seconds, 1, 2);
    EXPECT_FLOAT_EQ(MorphProgress(s, c.now), c.t) << c.start << " " << c.seconds << " " << c.now;
    EXPECT_EQ(s.morphingMesh, 1);
    EXPECT_EQ(s.sourceMesh, 2);
  }
}

TEST(KeyedMorphAt, FramePositionsPickAndBlendKeys) {
  const std::vector<morphkey> keys = {{0.2f, 10, 11, 1, {}}, {0.6f, 20, 21, 1, {}}, {0.8f, 30, 31, 1, {}}};
  struct Case {
    float frame;
    std::int16_t count;
    std::size_t keys;
    float weight;
    std::uint16_t from;
  };
  // The position is the frame modulo the size of the count, brought up to zero or more: 5.5 over 4
  // is 1.5. Its fraction mixes the weights of that key and the next, here 0.6 and 0.8 into 0.7,
  // while the objects come from the first of the two. After the last key comes key 0, so 2.25
  // gives 0.75 * 0.8 + 0.25 * 0.2 = 0.65.
  const Case cases[] = {
      {5.5f, 4, 3, 0.5f * 0.6f + 0.5f * 0.8f, 20},  // position 1.5
      {2.25f, 10, 3, 0.75f * 0.8f + 0.25f * 0.2f, 30},
      {1.0f, 4, 3, 0.6f, 20},
      {3.0f, 4, 3, 0.2f, 10},                       // a whole position past the keys: key 0
      {-1.0f, 4, 3, 0.2f, 10},                      // position 3
      {-0.5f, -4, 3, 0.2f, 10},                     // position 3.5 blends key 0 with itself
      {7.0f, 0, 3, 0.2f, 10},                       // no frames: position 0
      {2.5f, 4, 1, 0.2f, 10},                       // one key
  };
  for (const Case& c : cases) {
    const KeyedBlend b = KeyedMorphAt(c.frame, c.count, std::span(keys.data(), c.keys));
    EXPECT_NEAR(b.weight, c.weight, 1e-6) << c.frame << " / " << c.count;
    EXPECT_EQ(b.from, c.from) << c.frame << " / " << c.count;
    // In these keys the second object is numbered one above the first, so this shows that both
    // come from the same key.
    EXPECT_EQ(b.to, c.from + 1) << c.frame << " / " << c.count;
  }
}

class BlendMeshesTest : public MeshTest {
 protected:
  // The shift is applied to the built vertices and not to the records, so meshes of equal shape
  // can be told apart by their z.
  void Add(const std::vector<face>& faces, std::uint16_t vertices, float shift) {
    auto mesh = std::make_unique<CD3DMesh>(Build(faces, vertices));
    for (MeshRun& r : mesh->runs)
      for (MeshVertex& v : r.baseVertices) v.z += shift;
    meshes_.push_back(std::move(mesh));
  }
  MeshList meshes_;
};

TEST_F(BlendMeshesTest, PositionsBlendBetweenTwoMeshesOfTheSameShape) {
  Add({Face(0, 1, 2)}, 3, 0);
  Add({Face(0, 1, 2)}, 3, 10);
  Add({Face(0, 1, 2)}, 3, 20);
  meshes_[0]->runs[0].baseVertices[0].u = 0.25f;
  // Mesh 0 receives the blend of mesh 1 (z 10) and mesh 2 (z 20): 0.75 * 10 + 0.25 * 20 = 12.5.
  // Its own base vertices stay at z 0, so a later blend does not build on this one.
  ASSERT_EQ(BlendMeshes(meshes_, 0, 1, 2, 0.25f).code, 0);
  const MeshRun& run = meshes_[0]->runs[0];
  ASSERT_EQ(run.morphVertices.size(), 3u);
  EXPECT_FLOAT_EQ(run.morphVertices[0].z, 12.5f);
  EXPECT_FLOAT_EQ(run.morphVertices[0].u, 0.25f);  // the mesh keeps its coordinates
  EXPECT_FLOAT_EQ(run.baseVertices[0].z, 0.0f);
}

TEST_F(BlendMeshesTest, MismatchedOrMissingMeshesChangeNothing) {
  Add({Face(0, 1, 2)}, 3, 0);
  Add({Face(0, 1, 2), Face(0, 1, 2, 1)}, 3, 0);
  Add({Face(0, 1, 2), Face(0, 2, 3)}, 4, 0);
  struct Case {
    std::uint16_t m, a, b;
    const char* text;
  };
  // Mesh 0 has one run of three vertices. Mesh 1 fails against it by having two runs, mesh 2 by
  // having four vertices in its one run, and 7 lies past the list of three.
  const Case cases[] = {
      {0, 1, 0, "Bad morph src objectOBJ"},
      {0, 0, 1, "Bad morph dst objectOBJ"},
      {0, 2, 0, "Bad morph src objectOBJ"},
      {0, 0, kNoIndex, "Wrong morph object"},
      {0, 7, 0, "Wrong morph object"},
  };
  for (const Case& c : cases) {
    const CD3DResult r = BlendMeshes(meshes_, c.m, c.a, c.b, 0.5f);
    EXPECT_EQ(r.code, kRenderOwnError);
    EXPECT_EQ(r.text, c.text);
    // The cases share one list, so a refused blend must leave nothing behind, not even a half that
    // was already checked.
    EXPECT_TRUE(meshes_[0]->runs[0].morphVertices.empty());
  }
}

}  // namespace
