// Which nodes the tree shows and their icons: one row per kind, hidden ones marked.
#include "app/tree/node_icons.h"

#include <gtest/gtest.h>

#include "scene/table/record_defaults.h"
#include "vxq/entry_types.h"

namespace {

// Asks two separate questions of one node per row: whether the tree shows it, and which icon it
// has. A node that is not shown still yields an icon. Hiding a node adds 8 to its plain icon, so
// the light kinds go from 1 to 9, and the other flag in the Box.01 row changes nothing.
TEST(NodeIcons, EachKindHasItsIconAndHiddenNodesTheMarkedOne) {
  const struct {
    const char* name;
    std::uint8_t kind;
    std::uint16_t link;
    std::uint32_t flags;
    // A link of kNoIndex keeps an object out of the tree, but not a dummy or the root.
    bool shown;
    int icon;
  } cases[] = {
      {"Camera01", nodekind::camera, 0, 0, true, 0},
      {"Camera01.Target", nodekind::target, 0, 0, false, 7},
      {"Omni", nodekind::light, 0, 0, true, 1},
      {"Spot", nodekind::light2, 0, nodeflag::hidden, true, 9},
      {"Group", nodekind::dummy, kNoIndex, 0, true, 2},
      {"Linked", nodekind::dummy, 3, 0, true, 6},
      {"Box", nodekind::object, 0, 0, true, 3},
      {"Box.01", nodekind::object, 0, 0, true, 4},
      {"Box.01", nodekind::object, 0, nodeflag::hidden | nodeflag::shadow, true, 12},
      {"NoMesh", nodekind::object, kNoIndex, 0, false, 3},
      {"Morph.1", nodekind::object2, 2, 0, true, 7},
      {"Morph", nodekind::object2, kNoIndex, 0, false, 7},
      {"Ground", nodekind::terrain, 0, 0, true, 5},
      {"<World>", nodekind::root, kNoIndex, 0, true, 7},
      {"Odd", 6, 0, nodeflag::hidden, false, 15},
  };
  for (const auto& c : cases) {
    node n = MakeNode(c.name);
    n.kind = c.kind;
    n.link = c.link;
    n.flags = c.flags;
    EXPECT_EQ(IsShownNode(n), c.shown) << c.name << " kind " << int(c.kind);
    EXPECT_EQ(NodeIcon(n), c.icon) << c.name << " kind " << int(c.kind);
  }
}

// The mark is 8 on top of an icon from 0 to 7: 7 becomes 15, and 15 goes back to 7. Setting it on
// 8 or clearing it on 4 changes nothing, so repeated calls do no harm.
TEST(NodeIcons, TheHiddenMarkIsSetAndClearedOnAnyIcon) {
  const struct {
    int icon;
    bool hidden;
    int marked;
  } cases[] = {{0, true, 8}, {8, true, 8}, {12, false, 4}, {4, false, 4}, {7, true, 15}, {15, false, 7}};
  for (const auto& c : cases) EXPECT_EQ(IconWithHiddenMark(c.icon, c.hidden), c.marked) << c.icon;
}

}  // namespace
