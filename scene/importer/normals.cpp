// Face planes and smoothing-group vertex normals of an object.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include <emmintrin.h>

#include "platform/heap.h"
#include "scene/importer/node_records.h"
#include "scene/importer/texture_import.h"

namespace {

// Vertex normals are numbered by u16 and 0xFFFF means none.
constexpr std::uint32_t kMaxVertexNormals = 65534;
// The group of a face without smoothing: it shares its normal with no other face.
constexpr int kUnsmoothed = 32;
// The group slot of a face without smoothing.
constexpr std::uint8_t kUnsmoothedSlot = kUnsmoothed;
// A vertex and group met by a face, its vertex normal not numbered yet.
constexpr std::uint16_t kMet = 0xFFFF;

// The number of the lowest set bit of the smoothing word, or kUnsmoothed for none.
int SmoothingGroup(const face& f) {
  const std::uint32_t word = f.smoothing;
  return word == 0 ? kUnsmoothed : std::countr_zero(word);
}

float Dot(const vector3& a, const vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Unit length when the vector is not zero; a zero vector stays zero. The product of two
// floats is exact in any wider type, so scaling in float gives the bits vector3::Scale
// gives, without its call.
vector3 Normalised(const vector3& v) {
  // Zero (of either sign) in every component: no bit set but the signs.
  const std::uint32_t magnitudes =
      std::bit_cast<std::uint32_t>(v.x) | std::bit_cast<std::uint32_t>(v.y) | std::bit_cast<std::uint32_t>(v.z);
  if ((magnitudes << 1) == 0) return v;
  const float s = 1.0f / std::sqrt(Dot(v, v));
  return {v.x * s, v.y * s, v.z * s};
}

// Normalised applied to four vectors at once, each lane taking the same float operations
// in the same order, so every bit is the same. Vectors with an infinite or NaN component
// take the single path: which NaN comes out of two NaN operands depends on the operand
// order the compiler picks.
void NormaliseFour(vector3* v) {
  // Twelve floats in three registers: x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3.
  float* const f = &v->x;
  const __m128 a = _mm_loadu_ps(f);
  const __m128 b = _mm_loadu_ps(f + 4);
  const __m128 c = _mm_loadu_ps(f + 8);
  const __m128i exponent = _mm_set1_epi32(0x7F800000);
  const auto nonFinite = [&](__m128 part) {
    return _mm_cmpeq_epi32(_mm_and_si128(_mm_castps_si128(part), exponent), exponent);
  };
  if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(nonFinite(a), nonFinite(b)), nonFinite(c))) != 0) {
    for (int i = 0; i < 4; ++i) v[i] = Normalised(v[i]);
    return;
  }
  const __m128 x = _mm_shuffle_ps(a, _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 3, 0));
  const __m128 y = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)),
                                  _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
  const __m128 z = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)), c, _MM_SHUFFLE(3, 0, 2, 0));
  const __m128 dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z));
  const __m128 s = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(dot));
  // Lanes whose components are all zero (of either sign) keep them.
  const __m128i magnitudes = _mm_slli_epi32(
      _mm_or_si128(_mm_or_si128(_mm_castps_si128(x), _mm_castps_si128(y)), _mm_castps_si128(z)), 1);
  const __m128 zero = _mm_castsi128_ps(_mm_cmpeq_epi32(magnitudes, _mm_setzero_si128()));
  const auto scaled = [&](__m128 u) { return _mm_or_ps(_mm_and_ps(zero, u), _mm_andnot_ps(zero, _mm_mul_ps(u, s))); };
  const __m128 nx = scaled(x);
  const __m128 ny = scaled(y);
  const __m128 nz = scaled(z);
  _mm_storeu_ps(f, _mm_shuffle_ps(_mm_unpacklo_ps(nx, ny), _mm_shuffle_ps(nz, nx, _MM_SHUFFLE(1, 1, 0, 0)),
                                  _MM_SHUFFLE(2, 0, 1, 0)));
  _mm_storeu_ps(f + 4, _mm_shuffle_ps(_mm_shuffle_ps(ny, nz, _MM_SHUFFLE(1, 1, 1, 1)), _mm_unpackhi_ps(nx, ny),
                                      _MM_SHUFFLE(1, 0, 2, 0)));
  _mm_storeu_ps(f + 8, _mm_shuffle_ps(_mm_shuffle_ps(nz, nx, _MM_SHUFFLE(3, 3, 2, 2)),
                                      _mm_shuffle_ps(ny, nz, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0)));
}

// The lowest vertex of a face: where the normal of an unsmoothed face is made.
std::uint16_t LowestVertex(const face& f) { return std::min({f.vertex[0], f.vertex[1], f.vertex[2]}); }

// What the pass over the faces learns for the vertex normals. Each smoothing group the
// object uses gets a slot, numbered as first met, with one entry per vertex in `slots`
// (kMet where a face of the group meets the vertex); perVertex counts the normals made
// at each vertex: one per group met there and one per unsmoothed face whose lowest
// vertex it is.
struct NormalCount {
  NormalCount(VertexFaceIndex& index, std::uint32_t vertexCount, std::size_t faceCount)
      : groups(index.groups), slots(index.slots), perVertex(index.firstNormal), vertices(vertexCount) {
    slots.clear();
    perVertex.clear();
    slotOf.fill(kNone);
    slotOf[kUnsmoothed] = kUnsmoothedSlot;
    counting = TryResize(groups, faceCount) && TryResize(perVertex, vertexCount);
  }

  // Resets the vertex-normal indices of face i to none and counts its normals; false for
  // a face naming a vertex at or beyond the vertex count, after which nothing more is
  // counted or reset.
  bool Add(std::size_t i, face& f) {
    if (!counting) return false;
    for (int k = 0; k < 3; ++k) f.normal[k] = kNoIndex;
    if (f.vertex[0] >= vertices || f.vertex[1] >= vertices || f.vertex[2] >= vertices) return counting = false;
    std::uint8_t& slot = slotOf[SmoothingGroup(f)];
    if (slot == kNone) {
      slot = static_cast<std::uint8_t>(groupCount++);
      // A group's entries are made when it is first met.
      if (!TryResize(slots, std::size_t{groupCount} * vertices)) return counting = false;
    }
    groups[i] = slot;
    if (slot == kUnsmoothedSlot) {
      ++perVertex[LowestVertex(f)];
      ++unsmoothed;
      return true;
    }
    std::uint16_t* met = slots.data() + std::size_t{slot} * vertices;
    for (const std::uint16_t v : f.vertex) {
      if (met[v] == kMet) continue;
      met[v] = kMet;
      ++perVertex[v];
    }
    return true;
  }

  static constexpr std::uint8_t kNone = 0xFF;
  std::vector<std::uint8_t>& groups;
  std::vector<std::uint16_t>& slots;
  std::vector<std::uint32_t>& perVertex;
  std::uint32_t vertices;
  std::array<std::uint8_t, kUnsmoothed + 1> slotOf;
  std::uint32_t groupCount = 0;
  std::uint32_t unsmoothed = 0;
  bool counting;
};

// The plane of every face: n = (a - c) x (b - c), unit length, and d = n . c. A face
// naming a vertex beyond the object's vertices keeps a zero plane. The faces are counted
// for their vertex normals on the way: false when they cannot all be.
bool BuildFaceNormals(CDskTbl& table, object& obj, std::span<face> faces, std::span<const vector3> vertices,
                      NormalCount& count) {
  // Every plane is written below, so the block is not cleared first.
  const std::uint16_t entry =
      table.AddUncleared(static_cast<std::uint32_t>(faces.size()), sizeof(facenorm), kEntryFaceNorms);
  if (entry == kNoIndex) return false;
  obj.faceNormEntry = entry;
  obj.faceNormCount = static_cast<std::uint16_t>(faces.size());
  const std::span<facenorm> planes = table.Records<facenorm>(entry);
  bool counted = true;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    face& f = faces[i];
    for (int k = 0; k < 3; ++k) f.unusedIndex[k] = kNoIndex;
    f.faceNorm = static_cast<std::uint16_t>(i);
    facenorm plane{0.0f, 0.0f, 0.0f, 0.0f, kNoIndex};
    if (f.vertex[0] < vertices.size() && f.vertex[1] < vertices.size() && f.vertex[2] < vertices.size()) {
      const vector3& a = vertices[f.vertex[0]];
      const vector3& b = vertices[f.vertex[1]];
      const vector3& c = vertices[f.vertex[2]];
      const vector3 n = Normalised((a - c).Cross(b - c));
      plane = {n.x, n.y, n.z, Dot(n, c), kNoIndex};
    }
    planes[i] = plane;
    counted = count.Add(i, f) && counted;
  }
  return counted;
}

// Gives every face corner its vertex normal and sums the face normals into them, in one
// pass over the faces from the last to the first. The normals of vertex v are numbered
// from firstNormal[v] on in the order its faces are met, so the numbering and the order
// of every sum are those of walking each vertex's faces newest first, vertex by vertex.
void AssignVertexNormals(std::span<face> faces, std::span<const facenorm> planes, const std::uint8_t* groups,
                         std::uint32_t vertexCount, std::uint16_t* slots, std::uint32_t* firstNormal,
                         vector3* sums) {
  for (std::size_t i = faces.size(); i-- > 0;) {
    face& f = faces[i];
    const facenorm& plane = planes[i];
    const vector3 n{plane.nx, plane.ny, plane.nz};
    const std::uint8_t group = groups[i];
    if (group == kUnsmoothedSlot) {
      const std::uint32_t made = firstNormal[LowestVertex(f)]++;
      sums[made] = vector3{0.0f, 0.0f, 0.0f} + n;
      f.normal[0] = f.normal[1] = f.normal[2] = static_cast<std::uint16_t>(made);
      continue;
    }
    std::uint16_t* normalAt = slots + std::size_t{group} * vertexCount;
    // Corners from the last: a corner at a vertex already met in this face adds nothing.
    for (int k = 2; k >= 0; --k) {
      const std::uint16_t v = f.vertex[k];
      std::uint16_t& normal = normalAt[v];
      if (normal == kMet) {
        normal = static_cast<std::uint16_t>(firstNormal[v]++);
        sums[normal] = vector3{0.0f, 0.0f, 0.0f} + n;
      } else if (!(k < 2 && v == f.vertex[2]) && !(k == 0 && v == f.vertex[1])) {
        sums[normal] = sums[normal] + n;
      }
      f.normal[k] = normal;
    }
  }
}

}  // namespace

int VertexFaceIndex::Build(CDskTbl& table, object& o) {
  Free();
  const std::span<face> all = FacesOf(table, o);
  if (!TryResize(starts, std::size_t{o.vertexCount} + 1) || !TryResize(faces, all.size() * 3) ||
      !TryResize(corners, all.size() * 3)) {
    Free();
    return 0;
  }
  obj = &o;
  count = o.vertexCount;
  // Count the corners at each vertex, behind its slot: starts[v + 1] = corners at v.
  for (face& f : all) {
    for (int k = 0; k < 3; ++k) f.normal[k] = kNoIndex;
    for (const std::uint16_t v : f.vertex) {
      if (v >= count) return 0;
      ++starts[v + 1];
    }
  }
  // Now starts[v + 1] becomes the end of v's group. Filling every group from its end, in
  // face order, puts the later faces first.
  for (std::int32_t v = 0; v < count; ++v) starts[v + 1] += starts[v];
  for (std::size_t i = 0; i < all.size(); ++i) {
    for (std::uint8_t k = 0; k < 3; ++k) {
      const std::uint32_t at = --starts[all[i].vertex[k] + 1];
      faces[at] = static_cast<std::int32_t>(i);
      corners[at] = k;
    }
  }
  // Filling moved every end back to its group's start: shift them into place.
  for (std::int32_t v = 0; v < count; ++v) starts[v] = starts[v + 1];
  starts[count] = static_cast<std::uint32_t>(all.size() * 3);
  return 1;
}

void VertexFaceIndex::Free() {
  starts.clear();
  faces.clear();
  corners.clear();
  obj = nullptr;
  count = 0;
}

int BuildNormals(VertexFaceIndex& index, CDskTbl& table, object& obj) {
  const std::span<face> faces = FacesOf(table, obj);
  const std::span<const vector3> vertices = VerticesOf(table, obj);
  if (faces.empty() || vertices.empty()) return 1;
  const std::uint32_t vertexCount = obj.vertexCount;
  NormalCount count(index, vertexCount, faces.size());
  if (!BuildFaceNormals(table, obj, faces, vertices, count)) return 0;
  // The normals counted per vertex become where each vertex's normals start.
  std::uint32_t created = 0;
  for (std::uint32_t& n : index.firstNormal) created += std::exchange(n, created);
  // An unsmoothed face reserves a normal for each corner but makes one.
  const std::uint32_t needed = created + 2 * count.unsmoothed;
  // Every normal is written below, so the block is not cleared first.
  const std::uint16_t entry =
      needed > kMaxVertexNormals ? kNoIndex : table.AddUncleared(needed, sizeof(vector3), kEntryNormals);
  if (entry == kNoIndex) {
    obj.normalCount = 0;
    obj.normalEntry = kNoIndex;
    return 0;
  }
  obj.normalCount = static_cast<std::uint16_t>(needed);
  obj.normalEntry = entry;
  const std::span<vector3> normals = table.Records<vector3>(entry);
  AssignVertexNormals(faces, table.Records<facenorm>(obj.faceNormEntry), index.groups.data(), vertexCount,
                      index.slots.data(), index.firstNormal.data(), normals.data());
  // A normal whose face normals cancel out has no direction and stays zero; the normals
  // counted but not made are zero.
  std::uint32_t n = 0;
  for (; n + 4 <= created; n += 4) NormaliseFour(&normals[n]);
  for (; n < created; ++n) normals[n] = Normalised(normals[n]);
  std::fill(normals.begin() + static_cast<std::ptrdiff_t>(created), normals.end(), vector3{0.0f, 0.0f, 0.0f});
  return 1;
}
