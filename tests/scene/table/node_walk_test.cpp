// Overlay marking and the guarded node walks, on small hierarchies and on damaged links.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/table/node_walk.h"
#include "scene/table/record_defaults.h"
#include "vxq/dsk_table.h"

namespace {

// A node counts as marked only when both bits are set.
constexpr std::uint32_t kOverlay = nodeflag::noClip | nodeflag::fixedPriority;

// One row per node. The parent is the index of another row, and kNoIndex puts the node at the top
// level.
struct Spec {
  const char* name;
  std::uint8_t kind;
  std::uint16_t link;
  std::uint16_t parent;
};

// Builds a node entry from (name, kind, link, parent) rows; children are linked in row
// order under their parents.
void MakeNodes(CDskTbl& table, const std::vector<Spec>& specs) {
  table.Init(8, 8);
  table.nodeEntry = table.Add(static_cast<std::uint32_t>(specs.size()), sizeof(node), kEntryNodes);
  auto nodes = table.Records<node>(table.nodeEntry);
  std::vector<std::uint16_t> lastChild(specs.size(), kNoIndex);
  std::uint16_t lastTop = kNoIndex;
  for (std::uint16_t i = 0; i < specs.size(); ++i) {
    nodes[i] = MakeNode(specs[i].name);
    nodes[i].kind = specs[i].kind;
    nodes[i].link = specs[i].link;
    nodes[i].parent = specs[i].parent;
    // A reference to the last node placed at this level, either under the same parent or at the
    // top. The assignment at the end of the loop writes through it, which is how the next row
    // finds its predecessor.
    std::uint16_t& previous = specs[i].parent == kNoIndex ? lastTop : lastChild[specs[i].parent];
    // The first child is linked from its parent and later ones from the sibling before them. The
    // first top-level node is linked from nowhere, as walks start at it.
    if (previous != kNoIndex) nodes[previous].nextSibling = i;
    else if (specs[i].parent != kNoIndex) nodes[specs[i].parent].firstChild = i;
    previous = i;
  }
}

std::vector<bool> Marked(const CDskTbl& table) {
  std::vector<bool> out;
  for (const node& n : table.Records<node>(table.nodeEntry)) out.push_back((n.flags & kOverlay) == kOverlay);
  return out;
}

TEST(MarkOverlayNodes, MarksTheOverlayAndDrawableNodesBelowItOnly) {
  CDskTbl table;
  MakeNodes(table, {
                       {"<World>", nodekind::root, kNoIndex, kNoIndex},  // 0
                       {">>HUD", nodekind::dummy, kNoIndex, 0},          // 1
                       {"dial", nodekind::object, 0, 1},                 // 2
                       {"aim", nodekind::target, kNoIndex, 1},           // 3 not drawable
                       {"needle", nodekind::dummy, kNoIndex, 3},         // 4 below a non-drawable
                       {"empty", nodekind::object, kNoIndex, 1},         // 5 mesh without object
                       {"ground", nodekind::object2, 1, 0},              // 6 sibling after the overlay
                       {"<<sky", nodekind::terrain, 0, 0},               // 7
                       {"cam", nodekind::camera, 0, 7},                  // 8
                   });
  table.MarkOverlayNodes(0, 0);
  // The marking passes through nodes that are not marked themselves: 3 stays clear, yet 4 below it
  // is marked. An object needs a link to count as drawable, so 5 is left out, while the dummy 4
  // needs none. Node 6 shows that the marking does not spread to siblings of the overlay.
  EXPECT_EQ(Marked(table), (std::vector<bool>{false, true, true, false, true, false, false, true, false}));
}

TEST(MarkOverlayNodes, InheritOneMarksEveryDrawableNode) {
  CDskTbl table;
  MakeNodes(table, {{"a", nodekind::dummy, kNoIndex, kNoIndex}, {"b", nodekind::light, 0, 0},
                    {"c", nodekind::object, 2, 0}});
  // The second argument starts the walk as if it were already below an overlay, so no name prefix
  // is needed. The light stays unmarked although it has a link.
  table.MarkOverlayNodes(0, 1);
  EXPECT_EQ(Marked(table), (std::vector<bool>{true, false, true}));
}

TEST(MarkOverlayNodes, DamagedLinksEndTheWalk) {
  struct Case {
    const char* what;
    void (*damage)(std::span<node>);
  };
  // Each case breaks one link in a top node with two children. Index 3 is the first one past the
  // three records and catches a bounds check that is off by one.
  const Case cases[] = {
      {"child is its own parent", [](std::span<node> n) { n[1].firstChild = 0; }},
      {"sibling loop", [](std::span<node> n) { n[2].nextSibling = 1; }},
      {"self sibling", [](std::span<node> n) { n[0].nextSibling = 0; }},
      {"link past the records", [](std::span<node> n) { n[1].firstChild = 500; }},
      {"sibling past the records", [](std::span<node> n) { n[2].nextSibling = 3; }},
  };
  for (const Case& c : cases) {
    CDskTbl table;
    MakeNodes(table, {{">>top", nodekind::dummy, kNoIndex, kNoIndex},
                      {"a", nodekind::dummy, kNoIndex, 0},
                      {"b", nodekind::dummy, kNoIndex, 0}});
    c.damage(table.Records<node>(table.nodeEntry));
    table.MarkOverlayNodes(0, 0);
    // Coming to an end is not enough: a bad link may stop only its own branch, and the nodes still
    // reachable by sound links must be marked.
    EXPECT_EQ(Marked(table), (std::vector<bool>{true, true, true})) << c.what;
  }
  CDskTbl noNodes;
  noNodes.Init(8, 8);
  noNodes.MarkOverlayNodes(0, 0);  // no node entry: nothing to walk
}

TEST(MarkOverlayNodes, DeepHierarchyDoesNotExhaustTheStack) {
  // A walk that recursed once per level would need 60000 nested calls here. The number also has to
  // stay below kNoIndex to be usable as an index.
  constexpr std::uint16_t kDepth = 60000;
  CDskTbl table;
  table.Init(8, 8);
  table.nodeEntry = table.Add(kDepth, sizeof(node), kEntryNodes);
  auto nodes = table.Records<node>(table.nodeEntry);
  for (std::uint16_t i = 0; i < kDepth; ++i) {
    nodes[i] = MakeNode(i == 0 ? ">>deep" : "n");
    // Every node is the only child of the one before it, forming a single chain.
    nodes[i].firstChild = i + 1 < kDepth ? i + 1 : kNoIndex;
  }
  table.MarkOverlayNodes(0, 0);
  // Only node 0 has the overlay prefix, so a mark on the last node proves that the state was
  // carried down through every level.
  EXPECT_EQ(nodes[kDepth - 1].flags & kOverlay, kOverlay);
}

TEST(NodeWalk, VisitsDepthFirstAndSingleLeavesOutTheSiblings) {
  CDskTbl table;
  MakeNodes(table, {{"r", nodekind::root, kNoIndex, kNoIndex},
                    {"a", nodekind::dummy, kNoIndex, 0},
                    {"a1", nodekind::dummy, kNoIndex, 1},
                    {"b", nodekind::dummy, kNoIndex, 0},
                    {"b1", nodekind::dummy, kNoIndex, 3},
                    {"s", nodekind::dummy, kNoIndex, kNoIndex}});
  auto nodes = table.Records<node>(table.nodeEntry);
  auto order = [&](std::uint16_t first, bool single, std::uint16_t skipChildrenOf) {
    std::vector<std::uint16_t> seen;
    // The callback's result decides whether the walk goes down into the node's children. Returning
    // false skips them but not the node's siblings.
    WalkNodes(nodes, first, 0, single, [&](std::uint16_t i, node&, int&) {
      seen.push_back(i);
      return i != skipChildrenOf;
    });
    return seen;
  };
  EXPECT_EQ(order(0, false, kNoIndex), (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5}));
  // With single set, the walk covers node 1 and its child 2 but not the sibling 3.
  EXPECT_EQ(order(1, true, kNoIndex), (std::vector<std::uint16_t>{1, 2}));
  EXPECT_EQ(order(0, false, 1), (std::vector<std::uint16_t>{0, 1, 3, 4, 5}));

  std::vector<std::uint16_t> ancestors;
  // The walk starts at the parent, so node 4 itself is not reported: 4 leads to 3, and 3 to 0.
  WalkAncestors(nodes, 4, [&](std::uint16_t i, node&) { ancestors.push_back(i); });
  EXPECT_EQ(ancestors, (std::vector<std::uint16_t>{3, 0}));
  nodes[0].parent = 4;  // a parent cycle
  ancestors.clear();
  WalkAncestors(nodes, 4, [&](std::uint16_t i, node&) { ancestors.push_back(i); });
  // The cycle has only three nodes, but the walk ends after as many steps as there are records,
  // six here. On damaged links a callback can therefore see the same node more than once.
  EXPECT_EQ(ancestors.size(), nodes.size());
}

}  // namespace
