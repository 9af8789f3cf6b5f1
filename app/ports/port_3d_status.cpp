// The 3D port's status line: the current node's pose, or the faces drawn.
#include <cmath>
#include <cstdio>
#include <string>

#include "app/ports/port_3d.h"
#include "scene/bridge/scene_bridge.h"
#include "vxq/fixed_text.h"
#include "vxq/scene_records.h"

namespace {

// "  <label> x y z" when the vector differs from `rest` by at least 0.01, else empty.
std::string PosePart(const char* format, const vector3& v, float rest) {
  // The three differences are added up, so small ones count together: a scale of 1.004 on each
  // axis sums to 0.012 and is shown, though it prints as 1.00.
  if (std::fabs(v.x - rest) + std::fabs(v.y - rest) + std::fabs(v.z - rest) < 0.01f) return {};
  char text[160];
  std::snprintf(text, sizeof text, format, v.x, v.y, v.z);
  return text;
}

}  // namespace

// `text` comes in as the mode and goes out as the status line. "GLOBAL" selects the world pose and
// other non-empty text the local one; empty text, a missing table or an unusable current node ends
// at the face count.
void C3DPort::GetStatusText(std::string& text) {
  const CDskTbl* table = scene ? scene->table : nullptr;
  if (!text.empty() && table) {
    const auto nodes = table->Records<node>(table->nodeEntry);
    const auto states = table->Records<nodestate>(table->nodeStateEntry);
    const std::uint16_t current = table->view.currentNode;
    // Nodes and their states are separate entries with their own lengths, so the index must lie
    // within both.
    if (current != kNoIndex && current < nodes.size() && current < states.size()) {
      const nodestate& state = states[current];
      vector3 position, rotation, scale;
      const char* word;
      if (text == "GLOBAL") {
        matrix world = matrix::Mul(scene->cameraBasis, state.world);
        // The scale is read first and then divided out, so that the Euler angles come from a
        // matrix without it.
        scale = world.GetScale();
        world.Scale(scale.Reciprocal());
        rotation = world.GetEuler();
        position = world.GetColumn(3);
        word = "world";
      } else {
        position = state.positionNow;
        rotation = state.rotationNow.Wrap(180.0f);
        scale = state.scaleNow;
        word = "local";
      }
      const std::string nodeName(FixedText(nodes[current].name));
      text = nodeName + " " + word + " " + PosePart("  mov %3.1f %3.1f %3.1f", position, 0.0f) +
             PosePart("  rot %3.1f %3.1f %3.1f", rotation, 0.0f) +
             PosePart(" scale %4.2f %4.2f %4.2f", scale, 1.0f);
      return;
    }
  }
  text = "3D-port '" + name + "', Faces: " + std::to_string(scene && scene->IsReady() ? scene->facesDrawn : 0u);
}
