// Overlay nodes: drawable nodes named ">>..." or "<<..." and everything drawable below
// them are drawn with their own projection and without depth test.
#include "scene/table/node_walk.h"
#include "vxq/dsk_table.h"

namespace {

bool IsDrawable(const node& n) {
  const bool mesh = n.link != kNoIndex && (n.kind == nodekind::object || n.kind == nodekind::object2);
  return mesh || n.kind == nodekind::terrain || n.kind == nodekind::dummy || n.kind == nodekind::root;
}

bool IsOverlayName(const node& n) {
  return (n.name[0] == '>' && n.name[1] == '>') || (n.name[0] == '<' && n.name[1] == '<');
}

}  // namespace

void CDskTbl::MarkOverlayNodes(std::uint16_t first, int inherit) {
  constexpr std::uint32_t kOverlayBits = nodeflag::noClip | nodeflag::fixedPriority;
  WalkNodes(Records<node>(nodeEntry), first, inherit, false, [](std::uint16_t, node& n, int& handed) {
    if (!IsDrawable(n)) return true;
    if (IsOverlayName(n)) {
      n.flags |= kOverlayBits;
      handed = 1;
    } else if (handed == 1) {
      n.flags |= kOverlayBits;
    }
    return true;
  });
}
