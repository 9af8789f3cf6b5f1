// What the importer knows about the load in progress: where this load's records lie in
// the table, which records the next ones address, and the texture paths, key tracks and
// name indexes of the new records. START and MERGE reset it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/importer/imp_vxq_name_index.h"
#include "scene/importer/node_records.h"
#include "scene/runtime/scene_runtime.h"
#include "vxq/entry_types.h"

struct ImportLoadState {
  // Where this load's records of each kind begin and end in their entries, and the
  // record the next node of a kind takes.
  struct Ranges {
    std::uint16_t firstNode = 0, nodeEnd = 0;
    std::uint16_t firstObject = 0, objectEnd = 0, nextObject = 0;
    std::uint16_t firstLight = 0, lightEnd = 0, nextLight = 0;
    std::uint16_t firstCamera = 0, cameraEnd = 0, nextCamera = 0;
    std::uint16_t firstMaterial = 0, backgroundMaterial = 0;
  };
  // The records addressed by the record being handled: its node, and the camera, light
  // and object taken by the latest TYPE of each kind.
  struct Current {
    std::uint16_t node = kNoIndex;
    std::uint16_t camera = kNoIndex;
    std::uint16_t light = kNoIndex;
    std::uint16_t object = kNoIndex;
  };

  // Forgets the load, keeping the containers' memory for the next one.
  void Reset() {
    ranges = {};
    current = {};
    currentNodeSet = false;
    mapsAnywhere = false;
    mapPaths.clear();
    keys.clear();
    faceMaterials.clear();
    vertexBoxes.clear();
    nodeNames.Clear();
    materialNames.Clear();
  }

  Ranges ranges;
  Current current;
  bool currentNodeSet = false;         // CURRENT.NODE came in this load
  bool mapsAnywhere = false;           // texture maps may lie outside the scene's folder
  std::vector<std::string> mapPaths;   // texture map path per material
  std::vector<NodeKeys> keys;          // per new node, from firstNode
  std::vector<MaterialSet> faceMaterials;  // per new object, from firstObject, once finished
  std::vector<VertexBox> vertexBoxes;      // per new object, from firstObject, once finished
  NameIndex nodeNames;                 // new nodes
  NameIndex materialNames;             // new materials, the background excluded
};
