// Walks over the node hierarchy of a scene table that stop at links outside the node
// records and at nodes met before, so a damaged scene can neither loop nor exhaust the
// stack.
#pragma once

#include <bitset>
#include <cstdint>
#include <span>

#include "scene/table/small_stack.h"
#include "vxq/scene_records.h"

// Visits node `first`, then (depth first, before the next sibling) its subtree, then each
// following sibling with its subtree. `single` leaves out the siblings of `first`.
// visit(index, node&, Value& value) gets the value handed down by the parent (`initial`
// at the top level); what it leaves in `value` is handed to the node's children, and it
// returns whether to walk them. Runs every frame: ordinary hierarchies need no heap.
template <typename Value, typename Visit>
void WalkNodes(std::span<node> nodes, std::uint16_t first, Value initial, bool single, Visit visit) {
  struct Pending {
    std::uint16_t index;
    Value value;
  };
  std::bitset<0x10000> seen;  // node indices are u16
  SmallStack<Pending, 256> pending;
  pending.push({first, initial});
  bool top = true;
  while (!pending.empty()) {
    const Pending at = pending.top();
    pending.pop();
    const bool isFirst = top;
    top = false;
    if (at.index >= nodes.size() || seen[at.index]) continue;
    seen[at.index] = true;
    node& n = nodes[at.index];
    Value handed = at.value;
    const bool descend = visit(at.index, n, handed);
    if (!(single && isFirst)) pending.push({n.nextSibling, at.value});
    if (descend) pending.push({n.firstChild, handed});
  }
}

// Visits the parent, grandparent, ... of node `index` (visit(index, node&)), stopping at
// a link outside the records or after as many steps as there are nodes (a cycle).
template <typename Visit>
void WalkAncestors(std::span<node> nodes, std::uint16_t index, Visit visit) {
  if (index >= nodes.size()) return;
  std::uint16_t parent = nodes[index].parent;
  for (std::size_t steps = 0; parent < nodes.size() && steps < nodes.size(); ++steps) {
    visit(parent, nodes[parent]);
    parent = nodes[parent].parent;
  }
}
