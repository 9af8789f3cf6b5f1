// An object's mesh as records: faces with one material each or one for all, vertices and
// texture coordinates scaled to 16 bits, smoothing groups. Textured faces get texture
// vertices: one per distinct (vertex, u, v) of their corners.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "base/trace.h"
#include "scene/writer/scene_write_parts.h"

namespace {

// Turns one object's faces and vertices into a run of records: faces, positions, texture
// coordinates where needed, then smoothing. WriteMesh first drops unusable faces, then settles
// whether face indices point at the object's own vertices or at merged corners, and the later
// records follow that choice. All index work is done before the first record goes to the sink, so
// the one failing return leaves the sink untouched.
constexpr float kInverse32767 = 3.0518509447574615e-05f;
constexpr float kInverse65535 = 1.5259021893143654e-05f;
constexpr std::size_t kMaxIndex = 0xFFFF;

// A finite value, or 0: non-finite input never reaches a division or a conversion.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// The value on 16 bits against the largest magnitude `largest` (> 0).
std::uint16_t Scaled(float v, float largest) {
  // Truncates toward zero: 0.5 against a largest of 2 gives 8191.75 and is stored as 8191. The
  // clamp keeps the result within int16 when float arithmetic lands beyond 32767.
  const float q = std::clamp(std::trunc(Finite(v) * 32767.0f / largest), -32767.0f, 32767.0f);
  // Going through int16 keeps the sign as two's complement; a negative float cast straight to an
  // unsigned type is undefined.
  return static_cast<std::uint16_t>(static_cast<std::int16_t>(q));
}

// Coordinates are kept as bit patterns, so equality is exact and the same integers feed
// CornerHash.
struct Corner {
  std::uint16_t vertex;
  std::uint32_t u;
  std::uint32_t v;
  bool operator==(const Corner&) const = default;
};

std::size_t CornerHash(const Corner& c) {
  std::uint64_t h = (std::uint64_t(c.u) << 32 | c.v) * 0x9E3779B97F4A7C15ull;
  h ^= (h >> 29) + std::uint64_t(c.vertex) * 0xBF58476D1CE4E5B9ull;
  // The caller masks off all but the low bits, so the high half is folded into them.
  return static_cast<std::size_t>(h ^ (h >> 32));
}

std::uint32_t Bits(float f) {
  f = Finite(f);
  if (f == 0.0f) f = 0.0f;  // -0 and +0 are the same coordinate
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

float FromBits(std::uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

}  // namespace

bool WriteMesh(SceneRecordSink& sink, CDskTbl& table, const object& obj, std::string_view nodeName,
               std::size_t ordinaryMaterials) {
  const auto allVertices = table.Records<vector3>(obj.vertexEntry);
  const auto vertices = allVertices.first(std::min<std::size_t>(allVertices.size(), obj.vertexCount));
  const auto allFaces = table.Records<face>(obj.faceEntry);
  std::vector<face> faces;
  for (const face& f : allFaces.first(std::min<std::size_t>(allFaces.size(), obj.faceCount))) {
    // A face naming a vertex the object lacks cannot be written.
    if (f.vertex[0] < vertices.size() && f.vertex[1] < vertices.size() && f.vertex[2] < vertices.size())
      faces.push_back(f);
  }
  // An object with nothing to draw is no error: it gets no mesh records and the save goes on.
  if (faces.empty() || vertices.empty()) return true;
  const auto materials = table.Records<CMtl>(table.materialEntry);

  const bool common = std::all_of(faces.begin(), faces.end(), [&](const face& f) { return f.material == faces[0].material; });
  std::size_t textured = 0, reflective = 0;
  for (const face& f : faces) {
    // Materials outside the ordinary range, such as the background at the end of the table, never
    // make a face textured.
    if (f.material >= ordinaryMaterials || f.material >= materials.size()) continue;
    const std::uint32_t flags = materials[f.material].flags;
    if (flags & mtlflag::textured) {
      ++textured;
      if (flags & mtlflag::reflective) ++reflective;
    }
  }

  // Texture vertices, found through an index of the corners seen so far (open
  // addressing over the corners, at most half full).
  std::vector<Corner> corners;
  std::vector<std::array<std::uint16_t, 3>> indices(faces.size());
  if (textured > 0) {
    constexpr std::uint32_t kNone = 0xFFFFFFFF;
    // A face has three corners, so 10 faces give 64 slots for at most 30 entries. The free slots
    // are what ends the probe loop, and the power of two lets a mask wrap the slot number.
    std::size_t slots = 16;
    while (slots < 6 * faces.size()) slots *= 2;
    std::vector<std::uint32_t> table(slots, kNone);
    for (std::size_t i = 0; i < faces.size(); ++i) {
      for (int c = 0; c < 3; ++c) {
        // Corners of untextured faces are indexed too once one face is textured, because all faces
        // then share one vertex numbering.
        const Corner corner{faces[i].vertex[c], Bits(faces[i].uv[2 * c]), Bits(faces[i].uv[2 * c + 1])};
        std::size_t slot = CornerHash(corner) & (slots - 1);
        while (table[slot] != kNone && !(corners[table[slot]] == corner)) slot = (slot + 1) & (slots - 1);
        std::uint32_t found = table[slot];
        if (found == kNone) {
          found = static_cast<std::uint32_t>(corners.size());
          // The last index handed out is 65534; a 65536th distinct corner fails the mesh.
          if (found >= kMaxIndex) {
            TraceMessage("WriteSceneRecords: object %s needs more than 65535 texture vertices\n",
                         std::string(nodeName).c_str());
            return false;
          }
          corners.push_back(corner);
          table[slot] = found;
        }
        indices[i][c] = static_cast<std::uint16_t>(found);
      }
    }
  } else {
    for (std::size_t i = 0; i < faces.size(); ++i) indices[i] = {faces[i].vertex[0], faces[i].vertex[1], faces[i].vertex[2]};
  }
  std::vector<vector3> written;
  if (textured > 0) {
    written.reserve(corners.size());
    // Same order as corners, so one index picks both the SVERT and the SUV entry.
    for (const Corner& c : corners) written.push_back(vertices[c.vertex]);
  } else {
    written.assign(vertices.begin(), vertices.end());
  }

  const auto count = static_cast<std::uint32_t>(faces.size());
  const bool byteIndices = count < 256 && std::all_of(indices.begin(), indices.end(), [](const auto& t) {
                             return t[0] < 256 && t[1] < 256 && t[2] < 256;
                           });
  RecordPayload f;
  // The index width in FLINK follows from the face count alone: bytes below 256 faces, 16 bits
  // from there on. A mesh of 200 faces that uses index 300 therefore goes out as FACE even with a
  // single material.
  if (common && (count >= 256 || byteIndices)) {
    f.u32(count).u8(faces[0].material);
    for (const auto& t : indices) {
      for (std::uint16_t v : t) count < 256 ? f.u8(static_cast<std::uint8_t>(v)) : f.u16(v);
    }
    sink.Record("FLINK", f);
  } else {
    f.u32(count);
    for (std::size_t i = 0; i < faces.size(); ++i) {
      f.u8(faces[i].material).u8(7);
      for (std::uint16_t v : indices[i]) f.u16(v);
    }
    sink.Record("FACE", f);
  }

  float largest = 0;
  for (const vector3& v : written) largest = std::max({largest, std::fabs(Finite(v.x)), std::fabs(Finite(v.y)), std::fabs(Finite(v.z))});
  RecordPayload sv;
  sv.u32(static_cast<std::uint32_t>(written.size())).f32(largest * kInverse32767);
  for (const vector3& v : written) {
    // All-zero coordinates are written as zeros with scale 0.
    sv.u16(largest > 0 ? Scaled(v.x, largest) : 0).u16(largest > 0 ? Scaled(v.y, largest) : 0).u16(largest > 0 ? Scaled(v.z, largest) : 0);
  }
  sink.Record("SVERT", sv);

  // reflective counts a subset of textured, so equal counts mean that every textured face is
  // reflective, and no coordinates are written.
  if (!corners.empty() && reflective < textured) {
    float largestUv = 0;
    for (const Corner& c : corners) largestUv = std::max({largestUv, std::fabs(FromBits(c.u)), std::fabs(FromBits(c.v))});
    RecordPayload uv;
    uv.u32(static_cast<std::uint32_t>(corners.size())).f32(largestUv * kInverse65535 * kInverse32767);
    for (const Corner& c : corners) {
      uv.u16(largestUv > 0 ? Scaled(FromBits(c.u), largestUv) : 0).u16(largestUv > 0 ? Scaled(FromBits(c.v), largestUv) : 0);
    }
    sink.Record("SUV", uv);
  }

  const bool oneSmoothing = std::all_of(faces.begin(), faces.end(), [&](const face& x) { return x.smoothing == faces[0].smoothing; });
  if (oneSmoothing) {
    sink.Record("SMOOTH", RecordPayload().u8(faces[0].smoothing != 0 ? 1 : 0));
  } else {
    RecordPayload n;
    n.u32(count);
    // Only the lowest set bit counts: bit 0 gives 32, bit 31 gives 1, and a mask of 6 gives 31. 0
    // is left for faces without a group.
    for (const face& x : faces) n.u8(x.smoothing == 0 ? 0 : static_cast<std::uint8_t>(32 - std::countr_zero(x.smoothing)));
    sink.Record("NORMAL", n);
  }
  // The importer's WIRE: a wireframe object.
  if (((obj.flags & objectflag::fillModeMask) >> 1) == 2) sink.Record("WIRE", RecordPayload().u8(1));
  return true;
}
