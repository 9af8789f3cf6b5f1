// Face planes and smoothing-group vertex normals of an object.
#include <array>
#include <bit>
#include <cmath>
#include <span>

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

// Unit length when the vector is not zero; a zero vector stays zero.
vector3 Normalised(const vector3& v) {
  if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) return v;
  return v.Scale(1.0f / std::sqrt(Dot(v, v)));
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

// The vertex normals the object needs: at each vertex one per group met there and one
// per unsmoothed face.
std::uint32_t CountVertexNormals(const VertexFaceIndex& index, std::span<const face> faces) {
  std::uint32_t total = 0;
  for (std::int32_t v = 0; v < index.count; ++v) {
    std::uint32_t seen = 0;
    for (const std::int32_t at : index.FacesAt(v)) {
      const int group = SmoothingGroup(faces[at]);
      if (group == kUnsmoothed) {
        ++total;
      } else if (!(seen & (1u << group))) {
        seen |= 1u << group;
        ++total;
      }
    }
  }
  return total;
}

int CornerOf(const face& f, std::int32_t vertex) {
  for (int k = 0; k < 3; ++k) {
    if (f.vertex[k] == vertex) return k;
  }
  return 0;
}

// Gives every face corner its vertex normal, in order of creation, and sums the face
// normals into them. Returns how many normals were created.
std::uint32_t AssignVertexNormals(const VertexFaceIndex& index, std::span<face> faces,
                                  std::span<const facenorm> planes, std::span<vector3> normals) {
  std::uint32_t created = 0;
  for (std::int32_t v = 0; v < index.count; ++v) {
    std::array<std::uint16_t, kUnsmoothed> groupNormal;
    groupNormal.fill(kNoIndex);
    for (const std::int32_t at : index.FacesAt(v)) {
      face& f = faces[at];
      if (f.normal[CornerOf(f, v)] != kNoIndex) continue;
      const int group = SmoothingGroup(f);
      std::uint16_t n;
      if (group == kUnsmoothed) {
        n = static_cast<std::uint16_t>(created++);
        for (int k = 0; k < 3; ++k) f.normal[k] = n;
      } else {
        if (groupNormal[group] == kNoIndex) groupNormal[group] = static_cast<std::uint16_t>(created++);
        n = groupNormal[group];
        for (int k = 0; k < 3; ++k) {
          if (f.vertex[k] == v) f.normal[k] = n;
        }
      }
      const facenorm& plane = planes[at];
      normals[n] = normals[n] + vector3{plane.nx, plane.ny, plane.nz};
    }
  }
  return created;
}

}  // namespace

int VertexFaceIndex::Build(CDskTbl& table, object& o) {
  Free();
  const std::span<face> all = FacesOf(table, o);
  if (!TryResize(starts, std::size_t{o.vertexCount} + 1) || !TryResize(faces, all.size() * 3)) {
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
    for (const std::uint16_t v : all[i].vertex) faces[--starts[v + 1]] = static_cast<std::int32_t>(i);
  }
  // Filling moved every end back to its group's start: shift them into place.
  for (std::int32_t v = 0; v < count; ++v) starts[v] = starts[v + 1];
  starts[count] = static_cast<std::uint32_t>(all.size() * 3);
  return 1;
}

void VertexFaceIndex::Free() {
  starts.clear();
  faces.clear();
  obj = nullptr;
  count = 0;
}

int BuildNormals(VertexFaceIndex& index, CDskTbl& table, object& obj) {
  const std::span<face> faces = FacesOf(table, obj);
  const std::span<const vector3> vertices = VerticesOf(table, obj);
  if (faces.empty() || vertices.empty()) return 1;
  if (!BuildFaceNormals(table, obj, faces, vertices)) return 0;
  if (!index.Build(table, obj)) return 0;

  const std::uint32_t needed = CountVertexNormals(index, faces);
  const std::uint16_t entry =
      needed > kMaxVertexNormals ? kNoIndex : table.Add(needed, sizeof(vector3), kEntryNormals);
  if (entry == kNoIndex) {
    obj.normalCount = 0;
    obj.normalEntry = kNoIndex;
    index.Free();
    return 0;
  }
  obj.normalCount = static_cast<std::uint16_t>(needed);
  obj.normalEntry = entry;
  const std::span<vector3> normals = table.Records<vector3>(entry);
  const std::uint32_t created =
      AssignVertexNormals(index, faces, table.Records<facenorm>(obj.faceNormEntry), normals);
  // A normal whose face normals cancel out has no direction and stays zero.
  for (std::uint32_t n = 0; n < created; ++n) normals[n] = Normalised(normals[n]);
  index.Free();
  return 1;
}
