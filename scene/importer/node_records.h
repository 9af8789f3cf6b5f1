// The building blocks of the scene node records: key tracks filled frame by frame, hide
// tracks, per-frame key matrices, smoothing words, triangle strips, and the checks that
// keep a built mesh and node hierarchy safe to walk.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "scene/runtime/scene_runtime.h"
#include "vxq/dsk_table.h"
#include "vxq/matrix.h"
#include "vxq/scene_records.h"
#include "vxq/vector3.h"

// One key of a rotation, position or scale track.
struct KeyFrame {
  std::int32_t frame;
  vector3 value;
};

// One key of a hide track.
struct HideKey {
  std::int32_t frame;
  std::uint8_t value;
};

// The optional tracks of one node, one value per timeline frame (empty: no track).
struct NodeKeys {
  std::vector<vector3> rotation;  // degrees
  std::vector<vector3> position;
  std::vector<vector3> scale;

  bool Any() const { return !rotation.empty() || !position.empty() || !scale.empty(); }
};

// A track of `frames` values: the first key's value holds from frame 0, values are linear
// between keys, the last value holds to the end. Keys before frame 0 or after `frames`
// are skipped; a key lower than the one before fills nothing but starts the next span.
// Empty when there are no frames or no keys.
std::vector<vector3> BuildKeyTrack(std::span<const KeyFrame> keys, std::int32_t frames);

// `frames` hide bytes: each key's value at its frame (keys outside 0..frames-1 are
// skipped), every other frame repeating the frame before it (0 before frame 0).
std::vector<std::uint8_t> BuildHideTrack(std::span<const HideKey> keys, std::int32_t frames);

// One matrix per frame: the tracks' rotation, translation and scale at that frame, and
// where a track is missing, the rotation, translation or scale of `initial`. A track
// shorter than `out` holds its last value.
void BuildFrameMatrices(const matrix& initial, const NodeKeys& keys, std::span<matrix> out);

// The smoothing word of a face in smoothing group `group`: 0 for group 0, else bit
// 32 - group taken modulo 32 (group 1 gives bit 31, group 32 bit 0).
inline std::uint32_t SmoothingWord(std::uint8_t group) { return group == 0 ? 0 : 1u << ((32 - group) & 31); }

// The vertices of the faces of a triangle strip (indices.size() - 2 faces), alternating
// the corner order so every face keeps the strip's winding.
void StripFaces(std::span<const std::uint16_t> indices, std::span<face> out);

// The faces of an object: at most its faceCount, never past its face entry.
inline std::span<face> FacesOf(CDskTbl& table, const object& obj) {
  const std::span<face> all = table.Records<face>(obj.faceEntry);
  return all.first(std::min<std::size_t>(all.size(), obj.faceCount));
}
// The vertices of an object: at most its vertexCount, never past its vertex entry.
inline std::span<vector3> VerticesOf(CDskTbl& table, const object& obj) {
  const std::span<vector3> all = table.Records<vector3>(obj.vertexEntry);
  return all.first(std::min<std::size_t>(all.size(), obj.vertexCount));
}

// The box around an object's vertices: the least and the greatest of each coordinate.
struct VertexBox {
  vector3 lo, hi;
};
// The box around at least one vertex.
VertexBox BoxAround(std::span<const vector3> vertices);

// Moves the faces whose corners all lie below `vertexCount` to the front, in order;
// returns how many there are.
std::size_t KeepFacesWithinVertices(std::span<face> faces, std::uint32_t vertexCount);

// Sorts faces by material, ascending; faces of one material keep their order. `scratch`
// holds a copy of unsorted faces meanwhile and keeps its memory for the next call.
// Returns the materials the faces name.
MaterialSet SortFacesByMaterial(std::span<face> faces, std::vector<face>& scratch);

// Cuts every first-child, next-sibling or parent link that points outside the records
// or closes a cycle, so the hierarchy is a forest that any walk finishes. Returns the
// nodes whose link was cut, in the order found.
std::vector<std::uint16_t> CutNodeLinkCycles(std::span<node> nodes);
