// A hand-built desk for the Scene Options tests: three cameras, two objects, a node
// hierarchy with a root of kind 10 at node 0, a dummy whose children differ in their
// hidden bit, a loop back to a parent and a link past the records.
#pragma once

#include <cstring>
#include <memory>

#include "vxq/dsk_table.h"
#include "vxq/fixed_text.h"
#include "vxq/scene_records.h"

namespace scene_desk {

constexpr std::uint16_t kNone = 0xFFFF;

struct NodeSpec {
  const char* name;
  std::uint8_t kind;
  std::uint32_t flags;
  std::uint16_t nextSibling;
  std::uint16_t firstChild;
};

// node 0 "<World>" (kind 10) holds "Lost"; its siblings are the listed hierarchy:
//   Group (dummy) { Box.1 (hidden), Ball { Wheel -> back to Ball }, Cam }, Sun, Land -> 200
inline const NodeSpec kNodes[] = {
    {"<World>", nodekind::root, 0, 1, 8},
    {"Group", nodekind::dummy, 0, 5, 2},
    {"Box.1", nodekind::object, nodeflag::hidden, 3, kNone},
    {"Ball", nodekind::object, nodeflag::shadow, 4, 6},
    {"Cam", nodekind::camera, 0, kNone, kNone},
    {"Sun", nodekind::light, 0, 7, kNone},
    {"Wheel", nodekind::object, 0, 3, kNone},
    {"Land", nodekind::terrain, 0, 200, kNone},
    {"Lost", nodekind::object, 0, kNone, kNone},
};

// `cameras`, `objects` and `nodes` records (at most the ones above).
inline std::unique_ptr<CDskTbl> MakeDesk(int cameras = 3, int objects = 2, int nodes = 9, float frameTime = 40) {
  auto desk = std::make_unique<CDskTbl>();
  desk->Init(8, 4);
  desk->cameraEntry = desk->Add(static_cast<std::uint32_t>(cameras), sizeof(camera), kEntryCameras);
  desk->objectEntry = desk->Add(static_cast<std::uint32_t>(objects), sizeof(object), kEntryObjects);
  desk->nodeEntry = desk->Add(static_cast<std::uint32_t>(nodes), sizeof(node), kEntryNodes);
  static const char* const kCameraNames[] = {"Front", "Side", "Top"};
  // Front: both planes automatic and 0; Side: both manual; Top: near manual, far automatic.
  static const std::uint16_t kCameraFlags[] = {0, cameraflag::manualNear | cameraflag::manualFar,
                                               cameraflag::manualNear};
  auto cameraRecords = desk->Records<camera>(desk->cameraEntry);
  for (std::size_t i = 0; i < cameraRecords.size(); ++i) {
    camera& c = cameraRecords[i];
    SetFixedText(c.name, kCameraNames[i]);
    c.flags = kCameraFlags[i] | 0x0100;  // a bit the page keeps
    c.fov = 45.0f + static_cast<float>(i);
    c.nearClip = i == 0 ? 0 : 5;
    c.farClip = i == 0 ? 0 : 500;
    c.fogNear = 100;
    c.fogFar = 800;
    c.node = static_cast<std::uint16_t>(4 + i);
  }
  static const char* const kObjectNames[] = {"Box", "Ball"};
  auto objectRecords = desk->Records<object>(desk->objectEntry);
  for (std::size_t i = 0; i < objectRecords.size(); ++i) {
    object& o = objectRecords[i];
    SetFixedText(o.name, kObjectNames[i]);
    // Box: fill bits 0; Ball: fill bits 1 (points) beside the transparent bit.
    o.flags = i == 0 ? 0 : static_cast<std::uint8_t>(0x02 | objectflag::transparent);
    o.faceCount = static_cast<std::uint16_t>(12 + i);
    o.vertexCount = static_cast<std::uint16_t>(8 + i);
  }
  auto nodeRecords = desk->Records<node>(desk->nodeEntry);
  for (std::size_t i = 0; i < nodeRecords.size(); ++i) {
    node& n = nodeRecords[i];
    SetFixedText(n.name, kNodes[i].name);
    n.kind = kNodes[i].kind;
    n.flags = kNodes[i].flags;
    n.nextSibling = kNodes[i].nextSibling;
    n.firstChild = kNodes[i].firstChild;
    n.radius = 2.0f + static_cast<float>(i);
    n.depthKey = 16;
  }
  desk->view.currentCamera = 0;
  desk->view.currentNode = 3;
  desk->env.rateCheck = 1;
  desk->env.frameTime = frameTime;
  return desk;
}

}  // namespace scene_desk
