// Face planes and smoothing-group vertex normals of an object.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "platform/heap.h"
#include "scene/importer/node_records.h"
#include "scene/importer/texture_import.h"

namespace {

// Vertex normals are numbered by u16 and 0xFFFF means none.
constexpr std::uint32_t kMaxVertexNormals = 65534;
// The group of a face without smoothing: it shares its normal with no other face.
constexpr int kUnsmoothed = 32;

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

// The plane of every face: n = (a - c) x (b - c), unit length, and d = n . c. A face
// naming a vertex beyond the object's vertices keeps a zero plane.
bool BuildFaceNormals(CDskTbl& table, object& obj, std::span<face> faces, std::span<const vector3> vertices) {
  // Every plane is written below, so the block is not cleared first.
  const std::uint16_t entry =
      table.AddUncleared(static_cast<std::uint32_t>(faces.size()), sizeof(facenorm), kEntryFaceNorms);
  if (entry == kNoIndex) return false;
  obj.faceNormEntry = entry;
  obj.faceNormCount = static_cast<std::uint16_t>(faces.size());
  const std::span<facenorm> planes = table.Records<facenorm>(entry);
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
  }
  return true;
}

// The group slot of a face without smoothing.
constexpr std::uint8_t kUnsmoothedSlot = kUnsmoothed;
// A vertex and group met by a face whose vertex normal is not numbered yet.
constexpr std::uint32_t kMet = 0xFFFFFFFF;

// The lowest vertex of a face: where the normal of an unsmoothed face is made.
std::uint16_t LowestVertex(const face& f) { return std::min({f.vertex[0], f.vertex[1], f.vertex[2]}); }

// Resets the vertex-normal indices of the faces to none and gives each face the slot of
// its smoothing group: the groups the object uses numbered 0, 1, ... as first met, or
// kUnsmoothedSlot. Returns the number of groups used, or -1 at the first face naming a
// vertex at or beyond `vertexCount` (the faces after it keep their indices).
int PrepareFaces(std::span<face> faces, std::uint32_t vertexCount, std::uint8_t* groups) {
  std::array<std::uint8_t, kUnsmoothed + 1> slotOf;
  slotOf.fill(0xFF);
  slotOf[kUnsmoothed] = kUnsmoothedSlot;
  int used = 0;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    face& f = faces[i];
    for (int k = 0; k < 3; ++k) f.normal[k] = kNoIndex;
    if (f.vertex[0] >= vertexCount || f.vertex[1] >= vertexCount || f.vertex[2] >= vertexCount) return -1;
    std::uint8_t& slot = slotOf[SmoothingGroup(f)];
    if (slot == 0xFF) slot = static_cast<std::uint8_t>(used++);
    groups[i] = slot;
  }
  return used;
}

// Counts the vertex normals of every vertex into perVertex (zero, one per vertex): one
// per smoothing group met there, and one per unsmoothed face whose lowest vertex it is.
// Marks each vertex and group met with kMet in `slots` (zero, groupCount per vertex).
// Returns the normals of unsmoothed faces.
std::uint32_t CountVertexNormals(std::span<const face> faces, const std::uint8_t* groups, std::uint32_t groupCount,
                                 std::uint32_t* slots, std::uint32_t* perVertex) {
  std::uint32_t unsmoothed = 0;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const face& f = faces[i];
    const std::uint8_t group = groups[i];
    if (group == kUnsmoothedSlot) {
      ++perVertex[LowestVertex(f)];
      ++unsmoothed;
      continue;
    }
    for (const std::uint16_t v : f.vertex) {
      std::uint32_t& slot = slots[v * groupCount + group];
      if (slot == kMet) continue;
      slot = kMet;
      ++perVertex[v];
    }
  }
  return unsmoothed;
}

// Gives every face corner its vertex normal and sums the face normals into them, in one
// pass over the faces from the last to the first. The normals of vertex v are numbered
// from firstNormal[v] on in the order its faces are met, so the numbering and the order
// of every sum are those of walking each vertex's faces newest first, vertex by vertex.
void AssignVertexNormals(std::span<face> faces, std::span<const facenorm> planes, const std::uint8_t* groups,
                         std::uint32_t groupCount, std::uint32_t* slots, std::uint32_t* firstNormal,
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
    // Corners from the last: a corner at a vertex already met in this face adds nothing.
    for (int k = 2; k >= 0; --k) {
      const std::uint16_t v = f.vertex[k];
      std::uint32_t& slot = slots[v * groupCount + group];
      if (slot == kMet) {
        slot = firstNormal[v]++;
        sums[slot] = vector3{0.0f, 0.0f, 0.0f} + n;
      } else if (!(k < 2 && v == f.vertex[2]) && !(k == 0 && v == f.vertex[1])) {
        sums[slot] = sums[slot] + n;
      }
      f.normal[k] = static_cast<std::uint16_t>(slot);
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
  if (!BuildFaceNormals(table, obj, faces, vertices)) return 0;

  const std::uint32_t vertexCount = obj.vertexCount;
  index.groups.resize(faces.size());
  const int groupsUsed = PrepareFaces(faces, vertexCount, index.groups.data());
  if (groupsUsed < 0) return 0;
  const auto groupCount = static_cast<std::uint32_t>(groupsUsed);
  index.slots.clear();
  index.firstNormal.clear();
  if (!TryResize(index.slots, std::size_t{vertexCount} * groupCount) || !TryResize(index.firstNormal, vertexCount)) {
    return 0;
  }
  const std::uint32_t unsmoothed = CountVertexNormals(faces, index.groups.data(), groupCount, index.slots.data(),
                                                      index.firstNormal.data());
  // The normals counted per vertex become where each vertex's normals start.
  std::uint32_t created = 0;
  for (std::uint32_t& n : index.firstNormal) created += std::exchange(n, created);
  // An unsmoothed face reserves a normal for each corner but makes one.
  const std::uint32_t needed = created + 2 * unsmoothed;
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
  AssignVertexNormals(faces, table.Records<facenorm>(obj.faceNormEntry), index.groups.data(), groupCount,
                      index.slots.data(), index.firstNormal.data(), normals.data());
  // A normal whose face normals cancel out has no direction and stays zero; the normals
  // counted but not made are zero.
  for (std::uint32_t n = 0; n < created; ++n) normals[n] = Normalised(normals[n]);
  std::fill(normals.begin() + static_cast<std::ptrdiff_t>(created), normals.end(), vector3{0.0f, 0.0f, 0.0f});
  return 1;
}
