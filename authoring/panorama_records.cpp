// The inserted panorama's node in "main.xql": its mesh copied from the attached table in
// the record forms the importer reads back without loss.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "authoring/plugin_state.h"
#include "authoring/scene_posts.h"
#include "authoring/vxq_main.h"

namespace {

// Whether the faces are one triangle strip over vertices 0, 1, 2, ...: face 0 is
// (0, 1, 2), an odd face k is (c, b, k + 2) and an even one (a, c, k + 2) of face k - 1.
bool IsStrip(std::span<const face> faces) {
  if (faces.empty()) return false;
  if (faces[0].vertex[0] != 0 || faces[0].vertex[1] != 1 || faces[0].vertex[2] != 2) return false;
  for (std::size_t k = 1; k < faces.size(); ++k) {
    const face& previous = faces[k - 1];
    const face& current = faces[k];
    const std::uint16_t a = k % 2 ? previous.vertex[2] : previous.vertex[0];
    const std::uint16_t b = k % 2 ? previous.vertex[1] : previous.vertex[2];
    if (current.vertex[0] != a || current.vertex[1] != b || current.vertex[2] != k + 2) return false;
  }
  return true;
}

}  // namespace

void CVXQmain::WritePanoramaNode() {
  CDskTbl& table = *g_vorlex.attachedTable;
  const object* mesh = nullptr;
  for (const node& n : table.Records<node>(table.nodeEntry)) {
    if (std::strncmp(n.name, kPanoramaNodeName, sizeof n.name) != 0) continue;
    const auto objects = table.Records<object>(table.objectEntry);
    if (n.link < objects.size()) mesh = &objects[n.link];
    break;
  }
  ScenePoster post(*manager);
  post.Path(std::string("NODE.") + kPanoramaNodeName);
  post.Path("TYPE").Str("OBJECT");
  if (mesh) {
    const std::span<const face> faces = table.Records<face>(mesh->faceEntry);
    const std::span<const vector3> vertices = table.Records<vector3>(mesh->vertexEntry);
    const std::size_t vertexCount = vertices.size();
    // Indices are bytes below 256 entries (vertices of a strip, faces of a face list).
    if (IsStrip(faces) && vertexCount == faces.size() + 2) {
      post.Path("STRIP").I32(static_cast<std::int64_t>(vertexCount)).U8(1);
      for (std::size_t i = 0; i < vertexCount; ++i) vertexCount < 256 ? post.U8(static_cast<int>(i)) : post.U16(static_cast<int>(i));
    } else {
      // FLINK indices are bytes below 256 faces; a vertex beyond them needs FACE records.
      bool indicesFit = true;
      for (const face& f : faces) {
        for (std::uint16_t v : f.vertex) indicesFit = indicesFit && (faces.size() >= 256 || v < 256);
      }
      if (indicesFit) {
        post.Path("FLINK").I32(static_cast<std::int64_t>(faces.size())).U8(1);
        for (const face& f : faces) {
          for (std::uint16_t v : f.vertex) faces.size() < 256 ? post.U8(v) : post.U16(v);
        }
      } else {
        // Too few faces for wide indices: each face names its vertices as u16.
        post.Path("FACE").I32(static_cast<std::int64_t>(faces.size()));
        for (const face& f : faces) post.U8(1).U8(0).U16(f.vertex[0]).U16(f.vertex[1]).U16(f.vertex[2]);
      }
    }
    std::vector<vector3> points(vertices.begin(), vertices.end());
    for (vector3& v : points) v = {std::trunc(v.x), std::trunc(v.y), std::trunc(v.z)};
    post.Path("SVERT").Vertices(points);

    // Texture coordinates per vertex, from the first face corner that uses it.
    std::vector<float> uv(2 * vertexCount, 0.0f);
    std::vector<bool> seen(vertexCount, false);
    float largest = 0.0f;
    for (const face& f : faces) {
      for (int corner = 0; corner < 3; ++corner) {
        const std::uint16_t v = f.vertex[corner];
        if (v >= vertexCount || seen[v]) continue;
        seen[v] = true;
        uv[2 * v] = f.uv[2 * corner];
        uv[2 * v + 1] = f.uv[2 * corner + 1];
        largest = std::max({largest, std::fabs(uv[2 * v]), std::fabs(uv[2 * v + 1])});
      }
    }
    // Coordinates all 0 keep a scale of 0 rather than dividing by it.
    const double toStored = largest > 0 ? std::ldexp(1.0, 28) / (static_cast<double>(largest) * 65535.0) : 0.0;
    post.Path("SUV").I32(static_cast<std::int64_t>(vertexCount)).F32(static_cast<float>(std::ldexp(largest, -28)));
    for (float value : uv) post.I16(static_cast<int>(value * toStored));
  }
  post.Path("..");
}
