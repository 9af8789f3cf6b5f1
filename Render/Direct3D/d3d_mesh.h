// A mesh object of a scene as the render plug-in draws it: its faces split into runs of one
// material with shared, indexed vertices, a per-vertex weight for reflection mapping, and
// the morph state that blends its positions between two meshes of the same shape.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Render/Direct3D/d3d_result.h"
#include "gfx/d3d.h"
#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"

// A drawn vertex: position, normal and texture coordinates (the device's XYZ|NORMAL|TEX1).
struct MeshVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(MeshVertex) == 32);

// The default material's index in a run.
constexpr std::uint16_t kDefaultMaterial = 255;

struct MeshRun {
  // A copy of the base vertices whose positions a morph rewrote; empty until then, drawn
  // instead of the base vertices when present.
  std::vector<MeshVertex> morphVertices;
  std::vector<MeshVertex> baseVertices;
  // A copy of the base vertices that carries the reflection mapping's texture coordinates,
  // for reflective runs drawn without morph vertices; made at the first such draw.
  std::vector<MeshVertex> reflectedVertices;
  // Corner a and b of every face, for objects drawn in wireframe; else empty.
  std::vector<std::uint16_t> edgeIndices;
  // Corners a, c, b of every face.
  std::vector<std::uint16_t> triangleIndices;
  // One per vertex, 0..1: how much reflection mapping follows the normal.
  std::vector<float> weights;
  std::uint16_t material = kDefaultMaterial;

  std::uint32_t FaceCount() const { return static_cast<std::uint32_t>(triangleIndices.size() / 3); }
};

// Reflection mapping of a run: texture coordinates from the vertex normals as the camera sees
// them (worldView) and the vertices' screen positions (worldViewProjection), mixed by each
// vertex's weight. They go into the vertices drawn, the morph vertices when present, else
// the run's reflection copy, so the base vertices keep their own u, v. Returns the vertices
// to draw. Throws std::bad_alloc when the copy cannot be made.
const std::vector<MeshVertex>& ReflectRun(MeshRun& run, const D3DMATRIX& worldView, const D3DMATRIX& worldViewProjection);

// A timed morph: milliseconds of the multimedia clock, compared by wrap-safe differences.
struct MorphState {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint32_t reserved = 0;
  std::int32_t morphingMesh = 0;
  std::int32_t sourceMesh = 0;
};

// The faces of one run at most: a third of the device's vertex limit less 10 (at least 1),
// or every face when the device has no limit.
std::uint32_t MeshFaceLimit(std::uint32_t maxVertexCount, std::uint32_t faceCount);

class CD3DMesh {
 public:
  // Builds the runs from the object record and the entries it names in `table`. Faces with a
  // vertex or normal index past its entry are left out (traced). Throws std::bad_alloc.
  CD3DMesh(const object& record, CDskTbl& table, std::uint32_t maxVertexCount);

  std::string name;
  std::uint8_t flags = 0;
  std::vector<MeshRun> runs;
  std::unique_ptr<MorphState> morph;
  const object* record = nullptr;
};

using MeshList = std::vector<std::unique_ptr<CD3DMesh>>;

// Blends mesh m's morph positions: (1 - t) x mesh a + t x mesh b, run by run and vertex by
// vertex. Mesh indices must name meshes of the list and the three meshes the same runs and
// vertex counts; otherwise nothing changes and the result is the own error.
CD3DResult BlendMeshes(MeshList& meshes, std::uint16_t m, std::uint16_t a, std::uint16_t b, float t);

// A timed morph from `now` over `seconds` (0 or less: it ends at the next draw).
MorphState StartMorph(std::uint32_t now, float seconds, std::int32_t morphingMesh, std::int32_t sourceMesh);
// How far a timed morph is at `now`: 0..1.
float MorphProgress(const MorphState& state, std::uint32_t now);

// The blend a keyed morph shows at the timeline's frame: the weight and the key whose meshes
// are blended.
struct KeyedBlend {
  float weight = 0;
  std::uint16_t from = kNoIndex;
  std::uint16_t to = kNoIndex;
};
// keys must not be empty; frameCount's size is the timeline's length.
KeyedBlend KeyedMorphAt(float frame, std::int16_t frameCount, std::span<const morphkey> keys);
