// View layouts: the viewports of a 3D port, each with its own rectangle in a 640 x 480
// frame, camera and hidden nodes, kept in the process-wide list g_viewItems.
#pragma once

#include <cstdint>
#include <vector>

#include "vxq/frect.h"

class CDskTbl;

// One node hidden while a viewport is drawn.
struct CViewHide {
  char node[44] = {};
  std::int32_t nodeIndex = -1;   // -1 until resolved by name
  std::int32_t savedHidden = 0;  // the node's own hidden bit while the viewport is drawn
};

// One viewport of a 3D port.
struct CViewItem {
  char name[32] = {};            // empty, a "window" line's name, or a PORT record's port
  std::int32_t left = 0;         // rectangle in a 640 x 480 frame standing for the port
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  char camera[12] = {};          // empty: the scene's current camera
  std::int16_t cameraIndex = -1; // -1: not yet resolved
  std::int16_t mirror = 0;       // kept from settings and PORT records
  std::vector<CViewHide> hides;
};

// Written by the settings reader, the document and the importer; read by the 3D ports.
extern std::vector<CViewItem> g_viewItems;

// Puts a default whole-port item (empty name, 0, 0, 640, 480) in front when the list is
// empty or its first item is named, so item 0 is always the whole port.
void EnsureDefaultViewItem(std::vector<CViewItem>& items);

// The item's rectangle within the port's own fractional rectangle.
CFRect ViewItemRect(const CViewItem& item, const CFRect& port);

// Resolves an unresolved item camera by exact name: the first camera record so named, or
// camera 0 when none is. Returns the camera record the viewport draws with: its own
// (0 or more) or, when it has none, the scene's current camera.
std::uint16_t ResolveViewCamera(CViewItem& item, const CDskTbl& table);

// Before viewport i (from 1) is drawn: resolves each hidden node by exact name, drops
// the entries whose node does not exist, saves each node's hidden bit and sets it.
void HideViewNodes(CViewItem& item, CDskTbl& table);
// After the viewport is drawn: puts the saved hidden bits back, last entry first.
void RestoreViewNodes(CViewItem& item, CDskTbl& table);
