// Face planes and smoothing-group vertex normals of an object.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <span>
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

// Gives every face corner its vertex normal, in order of creation, and sums the face
// normals into `sums` (room for three per face), one per normal created; `created` says
// how many. Returns the vertex normals the object needs: at each vertex one per group met
// there and one per unsmoothed face corner, which is at least as many as were created.
std::uint32_t AssignVertexNormals(const VertexFaceIndex& index, std::span<face> faces,
                                  std::span<const facenorm> planes, const std::uint8_t* groups, vector3* sums,
                                  std::uint32_t& created) {
  std::uint32_t needed = 0;
  std::uint32_t made = 0;
  std::array<std::uint32_t, kUnsmoothed> groupNormal;
  const std::uint32_t* starts = index.starts.data();
  const std::int32_t* listed = index.faces.data();
  const std::uint8_t* corners = index.corners.data();
  for (std::int32_t v = 0; v < index.count; ++v) {
    // A face is listed at v once per corner there, those entries side by side; each entry
    // gives its corner the normal, the first of them sums the face in. A group's normal at
    // v is made at its first face there, so one mask both counts the groups and makes
    // their normals.
    std::uint32_t seen = 0;
    std::int32_t previous = -1;
    for (std::uint32_t p = starts[v]; p < starts[v + 1]; ++p) {
      const std::int32_t at = listed[p];
      const bool repeated = at == previous;
      previous = at;
      face& f = faces[at];
      const int group = groups[at];
      std::uint32_t n;
      if (group == kUnsmoothed) {
        ++needed;
        // Given at the face's first vertex, for all three corners.
        if (f.normal[0] != kNoIndex) continue;
        n = made++;
        sums[n] = {0.0f, 0.0f, 0.0f};
        f.normal[0] = f.normal[1] = f.normal[2] = static_cast<std::uint16_t>(n);
      } else {
        const std::uint32_t bit = 1u << group;
        if (!(seen & bit)) {
          seen |= bit;
          ++needed;
          groupNormal[group] = made;
          sums[made++] = {0.0f, 0.0f, 0.0f};
        }
        n = groupNormal[group];
        f.normal[corners[p]] = static_cast<std::uint16_t>(n);
        if (repeated) continue;
      }
      const facenorm& plane = planes[at];
      sums[n] = sums[n] + vector3{plane.nx, plane.ny, plane.nz};
    }
  }
  created = made;
  return needed;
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
  if (!index.Build(table, obj)) return 0;

  index.groups.resize(faces.size());
  for (std::size_t i = 0; i < faces.size(); ++i) index.groups[i] = static_cast<std::uint8_t>(SmoothingGroup(faces[i]));
  if (index.sums.size() < faces.size() * 3) index.sums.resize(faces.size() * 3);
  std::uint32_t created = 0;
  const std::uint32_t needed = AssignVertexNormals(index, faces, table.Records<facenorm>(obj.faceNormEntry),
                                                   index.groups.data(), index.sums.data(), created);
  // Every normal is written below, so the block is not cleared first.
  const std::uint16_t entry =
      needed > kMaxVertexNormals ? kNoIndex : table.AddUncleared(needed, sizeof(vector3), kEntryNormals);
  if (entry == kNoIndex) {
    for (face& f : faces) f.normal[0] = f.normal[1] = f.normal[2] = kNoIndex;
    obj.normalCount = 0;
    obj.normalEntry = kNoIndex;
    index.Free();
    return 0;
  }
  obj.normalCount = static_cast<std::uint16_t>(needed);
  obj.normalEntry = entry;
  const std::span<vector3> normals = table.Records<vector3>(entry);
  // A normal whose face normals cancel out has no direction and stays zero; the normals
  // counted but not made are zero.
  for (std::uint32_t n = 0; n < created; ++n) normals[n] = Normalised(index.sums[n]);
  std::fill(normals.begin() + static_cast<std::ptrdiff_t>(created), normals.end(), vector3{0.0f, 0.0f, 0.0f});
  index.Free();
  return 1;
}
