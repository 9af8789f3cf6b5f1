/*
 * Maps a node's kind, link and name to a tree icon and adds 8 to it for a hidden node.
 * IconWithHiddenMark strips an existing mark first, so applying it twice changes nothing.
 */
#include "app/tree/node_icons.h"

#include <cstring>

#include "vxq/entry_types.h"

namespace {

bool HasLink(const node& n) { return n.link != kNoIndex; }

// strnlen keeps the search inside the array when the name fills it without a terminator.
bool NameHasDot(const node& n) { return std::memchr(n.name, '.', strnlen(n.name, sizeof n.name)) != nullptr; }

int KindIcon(const node& n) {
  switch (n.kind) {
    case nodekind::camera: return 0;
    case nodekind::light:
    case nodekind::light2: return 1;
    case nodekind::dummy: return HasLink(n) ? 6 : 2;
    case nodekind::object: return NameHasDot(n) ? 4 : 3;
    case nodekind::terrain: return 5;
    // The kinds object2 and root are shown too, but share this general icon.
    default: return kOtherItemIcon;
  }
}

}  // namespace

bool IsShownNode(const node& n) {
  switch (n.kind) {
    case nodekind::object:
    case nodekind::object2: return HasLink(n);
    case nodekind::camera:
    case nodekind::light:
    case nodekind::light2:
    case nodekind::dummy:
    case nodekind::terrain:
    case nodekind::root: return true;
    default: return false;
  }
}

int NodeIcon(const node& n) { return IconWithHiddenMark(KindIcon(n), (n.flags & nodeflag::hidden) != 0); }

int IconWithHiddenMark(int icon, bool hidden) {
  // Icon 11 marked hidden stays 11: 11 - 8 = 3, then 3 + 8.
  const int kind = icon >= kHiddenIconOffset ? icon - kHiddenIconOffset : icon;
  return hidden ? kind + kHiddenIconOffset : kind;
}
