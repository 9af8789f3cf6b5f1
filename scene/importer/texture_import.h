// Preparing imported scene data for drawing: material textures (or shade ramps) and the
// face and vertex normals of objects.
#pragma once

#include <cstdint>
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

// For every vertex of one object, the faces that use it, newest face first.
class VertexFaceIndex {
 public:
  struct Link {
    std::int32_t face;
    Link* next;
  };

  VertexFaceIndex() = default;
  ~VertexFaceIndex() { Free(); }
  VertexFaceIndex(const VertexFaceIndex&) = delete;
  VertexFaceIndex& operator=(const VertexFaceIndex&) = delete;

  // Lists the faces of `obj` per vertex (each face at the head of its three vertices'
  // lists, in face order) and resets their vertex-normal indices to none. 0 for a vertex
  // index at or beyond the vertex count, or when memory is short.
  int Build(CDskTbl& table, object& obj);
  void Free();

  object* obj = nullptr;
  std::int32_t count = 0;    // the object's vertex count
  std::vector<Link*> heads;  // per vertex, the first link or null
  std::vector<Link> links;   // three per face
};

// Computes an object's face normals and, following the smoothing groups of its faces,
// its vertex normals. 1 on success (at once for an object without faces or vertices);
// 0 when an entry cannot be made, the vertex lists cannot be built, or more than 65534
// vertex normals would be needed (the face normals made so far stay).
int BuildNormals(VertexFaceIndex& index, CDskTbl& table, object& obj);
