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
  const std::uint16_t entry = table.Add(static_cast<std::uint32_t>(faces.size()), sizeof(facenorm), kEntryFaceNorms);
  if (entry == kNoIndex) return false;
  obj.faceNormEntry = entry;
  obj.faceNormCount = static_cast<std::uint16_t>(faces.size());
  const std::span<facenorm> planes = table.Records<facenorm>(entry);
  for (std::size_t i = 0; i < faces.size(); ++i) {
    face& f = faces[i];
    for (int k = 0; k < 3; ++k) f.unusedIndex[k] = kNoIndex;
    f.faceNorm = static_cast<std::uint16_t>(i);
    facenorm& plane = planes[i];
    plane.spare = kNoIndex;
    if (f.vertex[0] >= vertices.size() || f.vertex[1] >= vertices.size() || f.vertex[2] >= vertices.size()) continue;
    const vector3& a = vertices[f.vertex[0]];
    const vector3& b = vertices[f.vertex[1]];
    const vector3& c = vertices[f.vertex[2]];
    const vector3 n = Normalised((a - c).Cross(b - c));
    plane.nx = n.x;
    plane.ny = n.y;
    plane.nz = n.z;
    plane.d = Dot(n, c);
  }
  return true;
}

// The vertex normals the object needs: at each vertex one per group met there and one
// per unsmoothed face.
std::uint32_t CountVertexNormals(const VertexFaceIndex& index, std::span<const face> faces) {
  std::uint32_t total = 0;
  for (const VertexFaceIndex::Link* head : index.heads) {
    std::uint32_t seen = 0;
    for (const VertexFaceIndex::Link* link = head; link; link = link->next) {
      const int group = SmoothingGroup(faces[link->face]);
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
    for (const VertexFaceIndex::Link* link = index.heads[v]; link; link = link->next) {
      face& f = faces[link->face];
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
      const facenorm& plane = planes[link->face];
      normals[n] = normals[n] + vector3{plane.nx, plane.ny, plane.nz};
    }
  }
  return created;
}

}  // namespace

int VertexFaceIndex::Build(CDskTbl& table, object& o) {
  Free();
  const std::span<face> faces = FacesOf(table, o);
  if (!TryResize(heads, o.vertexCount) || !TryResize(links, faces.size() * 3)) {
    Free();
    return 0;
  }
  obj = &o;
  count = o.vertexCount;
  std::size_t next = 0;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    face& f = faces[i];
    for (int k = 0; k < 3; ++k) f.normal[k] = kNoIndex;
    for (int k = 0; k < 3; ++k) {
      const std::uint16_t v = f.vertex[k];
      if (v >= count) return 0;
      links[next] = {static_cast<std::int32_t>(i), heads[v]};
      heads[v] = &links[next++];
    }
  }
  return 1;
}

void VertexFaceIndex::Free() {
  heads.clear();
  links.clear();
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
