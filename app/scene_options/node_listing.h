// Which nodes the "Nodes" page lists, with what text and image (the images of bitmap
// 125: 0 camera, 1 light, 2 dummy, 3 object, 4 object whose name holds '.', 5 terrain,
// 6 placeholder; 8 more for a hidden node).
#pragma once

#include <string>

#include "vxq/scene_records.h"

// The "Hide in List" boxes.
struct NodeListFilter {
  bool noDummies = false;
  bool noObjects = false;  // objects and terrains without children
  bool noCameras = false;
  bool noLights = false;
};

struct NodeListing {
  bool listed = false;
  std::string text;
  int image = 0;
};

constexpr int kNodeImagePlaceholder = 6;
constexpr int kNodeImageHidden = 8;

NodeListing ListNode(const node& record, const NodeListFilter& filter);
