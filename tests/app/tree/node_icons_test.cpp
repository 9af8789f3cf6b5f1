// Which nodes the tree shows and their icons: one row per kind, hidden ones marked.
#include "app/tree/node_icons.h"

#include <gtest/gtest.h>

#include <cstring>

#include "vxq/entry_types.h"

namespace {

node Node(const char* name, std::uint8_t kind, std::uint16_t link, std::uint32_t flags = 0) {
  node n{};
  std::strncpy(n.name, name, sizeof n.name);
  n.kind = kind;
  n.link = link;
  n.flags = flags;
  return n;
}

TEST(NodeIcons, EachKindHasItsIconAndHiddenNodesTheMarkedOne) {
  const struct {
    node n;
    bool shown;
    int icon;
  } cases[] = {
      {Node("Camera01", nodekind::camera, 0), true, 0},
      {Node("Camera01.Target", nodekind::target, 0), false, 7},
      {Node("Omni", nodekind::light, 0), true, 1},
      {Node("Spot", nodekind::light2, 0, nodeflag::hidden), true, 9},
      {Node("Group", nodekind::dummy, kNoIndex), true, 2},
      {Node("Linked", nodekind::dummy, 3), true, 6},
      {Node("Box", nodekind::object, 0), true, 3},
      {Node("Box.01", nodekind::object, 0), true, 4},
      {Node("Box.01", nodekind::object, 0, nodeflag::hidden | nodeflag::shadow), true, 12},
      {Node("NoMesh", nodekind::object, kNoIndex), false, 3},
      {Node("Morph.1", nodekind::object2, 2), true, 7},
      {Node("Morph", nodekind::object2, kNoIndex), false, 7},
      {Node("Ground", nodekind::terrain, 0), true, 5},
      {Node("<World>", nodekind::root, kNoIndex), true, 7},
      {Node("Odd", 6, 0, nodeflag::hidden), false, 15},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsShownNode(c.n), c.shown) << c.n.name << " kind " << int(c.n.kind);
    EXPECT_EQ(NodeIcon(c.n), c.icon) << c.n.name << " kind " << int(c.n.kind);
  }
}

TEST(NodeIcons, TheHiddenMarkIsSetAndClearedOnAnyIcon) {
  const struct {
    int icon;
    bool hidden;
    int marked;
  } cases[] = {{0, true, 8}, {8, true, 8}, {12, false, 4}, {4, false, 4}, {7, true, 15}, {15, false, 7}};
  for (const auto& c : cases) EXPECT_EQ(IconWithHiddenMark(c.icon, c.hidden), c.marked) << c.icon;
}

}  // namespace
