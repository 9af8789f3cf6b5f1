#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "scene/importer/texture_import.h"
#include "vxq/dsk_table.h"

namespace {

struct Tri {
  std::uint16_t a, b, c;
  std::uint32_t smoothing;
};

class Normals : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(table_.Init(16, 16), 1); }

  // One object with these vertices and faces; returns it.
  object& MakeObject(const std::vector<vector3>& vertices, const std::vector<Tri>& faces) {
    table_.objectEntry = table_.Add(1, sizeof(object), kEntryObjects);
    object& obj = table_.Records<object>(table_.objectEntry)[0];
    obj.vertexCount = static_cast<std::uint16_t>(vertices.size());
    obj.faceCount = static_cast<std::uint16_t>(faces.size());
    obj.faceNormEntry = obj.normalEntry = kNoIndex;
    obj.vertexEntry = table_.Add(obj.vertexCount, sizeof(vector3), kEntryVertices);
    obj.faceEntry = table_.Add(obj.faceCount, sizeof(face), kEntryFaces);
    std::span<vector3> v = table_.Records<vector3>(obj.vertexEntry);
    std::copy(vertices.begin(), vertices.end(), v.begin());
    std::span<face> f = table_.Records<face>(obj.faceEntry);
    for (std::size_t i = 0; i < faces.size(); ++i) {
      f[i].vertex[0] = faces[i].a;
      f[i].vertex[1] = faces[i].b;
      f[i].vertex[2] = faces[i].c;
      f[i].smoothing = faces[i].smoothing;
    }
    return obj;
  }
  std::span<face> Faces(const object& obj) { return table_.Records<face>(obj.faceEntry); }
  std::span<facenorm> Planes(const object& obj) { return table_.Records<facenorm>(obj.faceNormEntry); }
  std::span<vector3> VertexNormals(const object& obj) { return table_.Records<vector3>(obj.normalEntry); }

  CDskTbl table_;
};

void ExpectVector(const vector3& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-6f);
  EXPECT_NEAR(v.y, y, 1e-6f);
  EXPECT_NEAR(v.z, z, 1e-6f);
}

// Unit cube, corners numbered by their bits (x = bit 0, y = bit 1, z = bit 2); two
// counter-clockwise triangles per side seen from outside.
const std::vector<vector3> kCubeCorners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                           {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
const std::vector<Tri> kCubeFaces = {
    {0, 2, 3, 0}, {0, 3, 1, 0},  // bottom, -z
    {4, 5, 7, 0}, {4, 7, 6, 0},  // top, +z
    {0, 1, 5, 0}, {0, 5, 4, 0},  // front, -y
    {2, 6, 7, 0}, {2, 7, 3, 0},  // back, +y
    {0, 4, 6, 0}, {0, 6, 2, 0},  // left, -x
    {1, 3, 7, 0}, {1, 7, 5, 0},  // right, +x
};

// Unsmoothed faces: one vertex normal of its own per face, equal to its face normal,
// while the count reserves one per face corner.
TEST_F(Normals, UnsmoothedCube) {
  object& obj = MakeObject(kCubeCorners, kCubeFaces);
  NormalsScratch scratch;
  ASSERT_EQ(BuildNormals(scratch, table_, obj), 1);
  EXPECT_EQ(+obj.faceNormCount, 12);
  EXPECT_EQ(+obj.normalCount, 36);
  EXPECT_EQ(+table_.Entry(obj.normalEntry)->type, kEntryNormals);
  const float sides[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  std::vector<bool> used(36, false);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const face f = Faces(obj)[i];
    const facenorm plane = Planes(obj)[i];
    const float* n = sides[i / 2];
    ExpectVector({plane.nx, plane.ny, plane.nz}, n[0], n[1], n[2]);
    // d = n . c, the plane through the face: 1 for the +x, +y, +z sides, 0 for the others.
    EXPECT_FLOAT_EQ(+plane.d, n[0] + n[1] + n[2] > 0 ? 1.0f : 0.0f);
    EXPECT_EQ(+plane.spare, kNoIndex);
    EXPECT_EQ(+f.faceNorm, i);
    EXPECT_EQ(+f.unusedIndex[0], kNoIndex);
    EXPECT_EQ(+f.normal[0], +f.normal[1]);
    EXPECT_EQ(+f.normal[0], +f.normal[2]);
    ASSERT_LT(+f.normal[0], 12);
    EXPECT_FALSE(used[f.normal[0]]);
    used[f.normal[0]] = true;
    ExpectVector(VertexNormals(obj)[f.normal[0]], n[0], n[1], n[2]);
  }
  for (int n = 12; n < 36; ++n) ExpectVector(VertexNormals(obj)[n], 0, 0, 0);
}

// Two triangles folded along the edge 1-2: the lowest set bit of `smoothing` is the
// group, and faces of one group share a normal at their common vertices.
TEST_F(Normals, SmoothingGroupsAtSharedVertices) {
  const std::vector<vector3> corners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
  struct Case {
    std::uint32_t first, second;
    bool shared;
    std::uint16_t count;
  };
  const Case cases[] = {{0b0110, 0b0010, true, 4}, {0b0100, 0b0010, false, 6}, {1u << 31, 1u << 31, true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " " << c.second);
    table_.Init(16, 16);
    object& obj = MakeObject(corners, {{0, 1, 2, c.first}, {1, 3, 2, c.second}});
    NormalsScratch scratch;
    ASSERT_EQ(BuildNormals(scratch, table_, obj), 1);
    EXPECT_EQ(+obj.normalCount, c.count);
    const face f0 = Faces(obj)[0], f1 = Faces(obj)[1];
    EXPECT_EQ(f0.normal[1] == f1.normal[0], c.shared);  // vertex 1
    EXPECT_EQ(f0.normal[2] == f1.normal[2], c.shared);  // vertex 2
    EXPECT_NE(+f0.normal[0], +f1.normal[1]);
    const facenorm p0 = Planes(obj)[0], p1 = Planes(obj)[1];
    ExpectVector({p0.nx, p0.ny, p0.nz}, 0, 0, 1);
    const float s = 1.0f / std::sqrt(3.0f);
    ExpectVector({p1.nx, p1.ny, p1.nz}, -s, -s, s);
    const vector3 atOne = VertexNormals(obj)[f0.normal[1]];
    if (c.shared) {
      // (0, 0, 1) + (-s, -s, s), made unit length.
      const float len = std::sqrt(2 * s * s + (1 + s) * (1 + s));
      ExpectVector(atOne, -s / len, -s / len, (1 + s) / len);
    } else {
      ExpectVector(atOne, 0, 0, 1);
    }
  }
}

TEST_F(Normals, NumberedFromTheNewestFaceWithOneScratchForEveryObject) {
  // One scratch serves object after object, also after one that failed halfway through.
  ASSERT_EQ(table_.Init(64, 64), 1);
  NormalsScratch scratch;
  EXPECT_EQ(BuildNormals(scratch, table_, MakeObject(kCubeCorners, {{7, 6, 5, 1}, {0, 1, 8, 1}})), 0);
  std::vector<Tri> smoothed = kCubeFaces;
  for (Tri& t : smoothed) t.smoothing = 1u << (t.a % 3);
  object& after = MakeObject(kCubeCorners, smoothed);
  ASSERT_EQ(BuildNormals(scratch, table_, after), 1);
  object& obj = MakeObject(kCubeCorners, kCubeFaces);
  ASSERT_EQ(BuildNormals(scratch, table_, obj), 1);
  // Unsmoothed faces make their normal at their lowest vertex: vertex 0 is that of faces
  // 0, 1, 4, 5, 8 and 9, whose normals are numbered newest face first.
  const int atZero[] = {9, 8, 5, 4, 1, 0};
  for (int n = 0; n < 6; ++n) EXPECT_EQ(+Faces(obj)[atZero[n]].normal[0], n) << "face " << atZero[n];
  // The smoothed object got the normals a scratch of its own gives.
  object& alone = MakeObject(kCubeCorners, smoothed);
  NormalsScratch own;
  ASSERT_EQ(BuildNormals(own, table_, alone), 1);
  ASSERT_EQ(alone.normalCount, after.normalCount);
  EXPECT_EQ(std::memcmp(VertexNormals(alone).data(), VertexNormals(after).data(), sizeof(vector3) * after.normalCount),
            0);
  for (std::size_t i = 0; i < smoothed.size(); ++i)
    EXPECT_EQ(std::memcmp(Faces(alone)[i].normal, Faces(after)[i].normal, sizeof(face::normal)), 0) << "face " << i;
}

TEST_F(Normals, Failures) {
  {
    SCOPED_TRACE("vertex index beyond the vertex count");
    object& obj = MakeObject(kCubeCorners, {{0, 1, 2, 0}, {0, 1, 8, 0}});
    NormalsScratch scratch;
    EXPECT_EQ(BuildNormals(scratch, table_, obj), 0);
    EXPECT_EQ(+obj.faceNormCount, 2);  // the face normals stay
    ExpectVector({Planes(obj)[0].nx, Planes(obj)[0].ny, Planes(obj)[0].nz}, 0, 0, 1);
    EXPECT_EQ(+obj.normalEntry, kNoIndex);
  }
  {
    SCOPED_TRACE("more than 65534 vertex normals");
    table_.Init(16, 16);
    // 21845 unsmoothed faces count 3 normals each: 65535.
    object& obj = MakeObject(kCubeCorners, std::vector<Tri>(21845, Tri{0, 1, 2, 0}));
    NormalsScratch scratch;
    EXPECT_EQ(BuildNormals(scratch, table_, obj), 0);
    EXPECT_EQ(+obj.faceNormCount, 21845);
    EXPECT_EQ(+obj.normalCount, 0);
    EXPECT_EQ(+obj.normalEntry, kNoIndex);
  }
  {
    SCOPED_TRACE("no faces");
    table_.Init(16, 16);
    object& obj = MakeObject(kCubeCorners, {});
    const std::uint16_t entries = table_.count;
    NormalsScratch scratch;
    EXPECT_EQ(BuildNormals(scratch, table_, obj), 1);
    EXPECT_EQ(table_.count, entries);
  }
}

// The plane of a face as plainly written: vector3::Cross, then unit length and n . c in float.
facenorm PlainPlane(const vector3& a, const vector3& b, const vector3& c) {
  const vector3 n = (a - c).Cross(b - c);
  vector3 u = n;
  if (n.x != 0.0f || n.y != 0.0f || n.z != 0.0f) {
    const float s = 1.0f / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    u = {n.x * s, n.y * s, n.z * s};
  }
  return {u.x, u.y, u.z, u.x * c.x + u.y * c.y + u.z * c.z, kNoIndex};
}

// Face planes are made several at a time in double, with AVX2 or without; every bit must
// still be that of the plain formula, whose cross product rounds through long double.
// The cases where the two roundings part: a difference of products lying just off a
// point halfway between two floats, by less than double keeps (near 2^24 and among
// subnormal floats), besides products of integers, floats of all magnitudes, values near
// the smallest normal float, differences overflowing to infinity, faces without area and
// negative zeros, shuffled so that awkward faces share groups with plain ones. Their
// vertex normals, summed in smoothing groups, are the same bits on both paths.
TEST_F(Normals, PlanesMatchThePlainFormulaBitForBit) {
  std::mt19937 random(11);
  const auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
  std::vector<vector3> vertices = {{0.0f, 0.0f, 0.0f}};
  std::vector<Tri> faces;
  const auto addFace = [&](const vector3& a, const vector3& b) {
    const auto at = static_cast<std::uint16_t>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    faces.push_back({at, static_cast<std::uint16_t>(at + 1), 0, 0});
  };
  // (a x b).x = u v + 2^-k: u v odd between 2^24 and 2^25, halfway between two floats;
  // every other pair of faces has the negative, the larger product subtracted.
  for (int i = 0; i < 64; ++i) {
    const auto u = static_cast<float>(4097 + 2 * below(2047));
    const auto v = static_cast<float>(((1u << 24) / static_cast<std::uint32_t>(u) + 1) | 1);
    const float tiny = std::ldexp(i % 2 ? 1.0f : -1.0f, -static_cast<int>(10 + below(10)));
    const float step = -std::ldexp(1.0f, -static_cast<int>(20 + below(10)));
    const auto x = static_cast<float>(below(4096)), y = static_cast<float>(below(4096));
    if (i / 2 % 2 == 0) {
      addFace({x, u, tiny}, {y, step, v});
    } else {
      addFace({x, tiny, u}, {y, v, step});
    }
  }
  // (a x b).x = m 2^-150 + 2^-210 or - 2^-210: m odd, halfway between subnormal floats.
  for (const float m : {1.0f, 3.0f, 5.0f, -7.0f}) {
    for (const float sign : {1.0f, -1.0f}) {
      addFace({0.0f, std::ldexp(m, -75), std::ldexp(sign, -105)}, {std::ldexp(1.0f, 65), std::ldexp(1.0f, -105), std::ldexp(1.0f, -75)});
    }
  }
  // Pools of vertices; faces take three from one pool.
  const auto pool = [&](auto make) {
    const auto first = static_cast<std::uint32_t>(vertices.size());
    for (int i = 0; i < 48; ++i) vertices.push_back({make(), make(), make()});
    for (int i = 0; i < 200; ++i) {
      faces.push_back({static_cast<std::uint16_t>(first + below(48)), static_cast<std::uint16_t>(first + below(48)),
                       static_cast<std::uint16_t>(first + below(48)), below(4) == 0 ? 0 : 1u << below(3)});
    }
  };
  const auto magnitude = [&](int lowest, int span) {
    const std::uint32_t bits = (below(2) << 31) | ((lowest + below(span)) << 23) | (random() & 0x7FFFFF);
    return std::bit_cast<float>(bits);
  };
  pool([&] { return static_cast<float>(static_cast<int>(below(10001)) - 5000); });
  pool([&] { return magnitude(127 - 40, 80); });
  pool([&] { return magnitude(0, 8); });
  pool([&] { return below(2) ? 3e38f : -3e38f; });
  const float zeros[] = {0.0f, -0.0f, 1.0f};
  pool([&] { return zeros[below(3)]; });
  // Collinear corners.
  faces.push_back({static_cast<std::uint16_t>(vertices.size()), static_cast<std::uint16_t>(vertices.size() + 1),
                   static_cast<std::uint16_t>(vertices.size() + 2), 0});
  vertices.insert(vertices.end(), {{1.0f, -2.0f, 3.0f}, {2.0f, -4.0f, 6.0f}, {-3.0f, 6.0f, -9.0f}});
  for (std::size_t i = faces.size(); i > 1; --i) std::swap(faces[i - 1], faces[below(static_cast<std::uint32_t>(i))]);

  std::vector<bool> paths = {false};
  if (__builtin_cpu_supports("avx2")) paths.push_back(true);
  std::vector<vector3> normalsWithout;
  for (const bool withAvx2 : paths) {
    SCOPED_TRACE(withAvx2 ? "with AVX2" : "without AVX2");
    ASSERT_EQ(table_.Init(16, 16), 1);
    object& obj = MakeObject(vertices, faces);
    NormalsScratch scratch;
    ASSERT_EQ(BuildNormals(scratch, table_, obj, withAvx2), 1);
    std::vector<std::size_t> wrong;
    for (std::size_t i = 0; i < faces.size(); ++i) {
      const facenorm expected = PlainPlane(vertices[faces[i].a], vertices[faces[i].b], vertices[faces[i].c]);
      if (std::memcmp(&Planes(obj)[i], &expected, sizeof expected) != 0) wrong.push_back(i);
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " planes differ, the first of face " << wrong.front();
    const std::span<const vector3> normals = VertexNormals(obj);
    if (!withAvx2) {
      normalsWithout.assign(normals.begin(), normals.end());
    } else {
      ASSERT_EQ(normals.size(), normalsWithout.size());
      EXPECT_EQ(std::memcmp(normals.data(), normalsWithout.data(), normals.size_bytes()), 0);
    }
  }
}

}  // namespace
