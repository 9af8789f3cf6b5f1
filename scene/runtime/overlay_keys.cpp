// Depth-key ranges of subtrees and their remapping, used to sort overlays in front of or
// behind the rest of a scene.
#include "scene/runtime/scene_runtime.h"

namespace {

// Hidden nodes and kinds that hold nothing drawn below them are left out with their
// subtrees.
bool HoldsDrawn(const node& n, const nodestate& s) {
  if (SceneRuntime::IsHidden(n, s)) return false;
  switch (n.kind) {
    case nodekind::terrain:
    case nodekind::dummy:
    case nodekind::root:
    case nodekind::light:
    case nodekind::light2:
    case nodekind::target:
      return true;
    default:
      return SceneRuntime::IsDrawn(n);
  }
}

}  // namespace

void SceneRuntime::CollectKeyRange(std::uint16_t top, KeyRange& range) {
  Traverse(
      [&](CDskTbl&, std::uint16_t index) {
        const node& n = nodes_[index];
        if (!HoldsDrawn(n, nodeStates_[index])) return 0;
        const float k = n.depthKey;
        if (IsDrawn(n) && k > 0) {
          if (range.lo == 0 || range.lo > k) range.lo = k;
          if (range.hi == 0 || range.hi < k) range.hi = k;
        }
        return 1;
      },
      top, true);
}

void SceneRuntime::RemapKeys(std::uint16_t top, float newLo, float newHi, float oldLo, float oldHi) {
  Traverse(
      [&](CDskTbl&, std::uint16_t index) {
        node& n = nodes_[index];
        if (!HoldsDrawn(n, nodeStates_[index])) return 0;
        if (IsDrawn(n) && n.depthKey > 0)
          n.depthKey = oldHi == oldLo ? newLo : newLo + (newHi - newLo) * (n.depthKey - oldLo) / (oldHi - oldLo);
        return 1;
      },
      top, true);
}
