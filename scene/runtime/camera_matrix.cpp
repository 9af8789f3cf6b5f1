// The world placement of a camera from its node, its target and their ancestors.
#include "scene/runtime/scene_runtime.h"
#include "scene/table/node_walk.h"

// Builds the camera's placement from its node's base matrix, or from a look-at matrix when a
// different valid node is its target, then applies local motions and ancestors. An invalid camera
// node gives the identity and leaves cam unchanged.
void SceneRuntime::GetCameraMatrix(matrix& result, camera& cam) {
  const std::uint16_t eye = cam.node;
  if (!ValidNode(eye)) {
    result.Identity();
    return;
  }
  const std::uint16_t aimedAt = cam.target;
  const std::uint16_t target = ValidNode(aimedAt) ? aimedAt : kNoIndex;
  const nodestate& eyeState = nodeStates_[eye];

  matrix m;
  if (target == kNoIndex || target == eye)
    m = eyeState.base;
  else
    m.LookAt(eyeState.base.GetColumn(3), nodeStates_[target].base.GetColumn(3), cam.roll);
  if (eyeState.state & nodestatebit::localInUse) m = matrix::Mul(m, eyeState.local);
  // Ancestors are multiplied on the left, local before base, so each parent's base ends up
  // outermost.
  WalkAncestors(nodes_, eye, [&](std::uint16_t parent, node&) {
    if (!ValidNode(parent)) return;
    const nodestate& p = nodeStates_[parent];
    if (p.state & nodestatebit::localInUse) m = matrix::Mul(p.local, m);
    m = matrix::Mul(p.base, m);
  });

  cam.eyePosition = m.GetColumn(3);
  cam.eyeAhead = cam.eyePosition + vector3{0, 1, 0};
  result = m;
  // The target's local motion enters result only; eyePosition was taken before it.
  if (target != kNoIndex && (nodeStates_[target].state & nodestatebit::localInUse))
    result = matrix::Mul(m, nodeStates_[target].local);
}
