// Preparing imported scene data for drawing: material textures (or shade ramps) and the
// face and vertex normals of objects.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"

// Loads the texture of every textured material first .. last - 1 from `paths` (indexed
// by material; null: leave textured materials alone), or gives an untextured material
// its shade ramp; names the table's last material "BGND" and marks it as the
// background. first becomes 0 when negative or when last exceeds the material count;
// last becomes the material count when negative or beyond it. A path that is absolute
// or climbs out of the scene's folder is not read unless `anyFolder` is set (the load
// is not outside input); an absolute path is then read as it stands. A texture that
// cannot be read leaves its material untextured. Returns 1.
int ImportTextures(CDskTbl& table, const std::vector<std::string>* paths, std::int32_t first, std::int32_t last,
                   bool anyFolder = false);

// What BuildNormals keeps from object to object so its memory is not allocated again
// for each: the group slot of each face, the vertex normal of each group slot and
// vertex, where each vertex's normals start, and the sum of face normals of each vertex
// normal in four floats (the fourth not read).
struct NormalsScratch {
  std::vector<std::uint8_t> groups;
  std::vector<std::uint16_t> slots;
  std::vector<std::uint32_t> firstNormal;
  std::vector<float> sums;
};

// Computes an object's face normals and, following the smoothing groups of its faces,
// its vertex normals. 1 on success (at once for an object without faces or vertices);
// 0 when an entry or the scratch cannot be made, a face names a vertex at or
// beyond the vertex count, or more than 65534 vertex normals would be needed (the face
// normals made so far stay). Vertex normals are numbered vertex by vertex, and at each
// vertex in the order its faces are met newest first: one per smoothing group there
// and one per unsmoothed face at its lowest vertex; an unsmoothed face counts one for
// each corner, the normals counted but not made are zero.
int BuildNormals(NormalsScratch& scratch, CDskTbl& table, object& obj);

// BuildNormals with AVX2 instructions when `withAvx2` is set, which only a processor
// having them may run; the normals are the same either way.
int BuildNormals(NormalsScratch& scratch, CDskTbl& table, object& obj, bool withAvx2);
