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
// following sibling with its subtree; `single` leaves out the siblings of `first`. A
// sibling chain ends at a link outside the records or at a node met before. The walker
// hears of every step:
//   walker.ChainBegin(start)            a sibling chain starts at node `start`;
//   walker.Enter(index, node&, Value&)  the node, with the value its parent handed down
//                                       (`initial` at the top); what it leaves in the value
//                                       goes to its children; true to walk them;
//   walker.Leave(index)                 after the subtree of a node that Enter let walk;
//   walker.ChainEnd(start)              after the last node of the chain begun at `start`.
// Runs every frame: ordinary hierarchies need no heap.
template <typename Value, typename Walker>
void WalkNodeChains(std::span<node> nodes, std::uint16_t first, Value initial, bool single, Walker& walker) {
  struct Chain {
    std::uint16_t start;
    std::uint16_t at;   // the node being worked on
    bool open;          // false once the chain has no next node
    bool inside;        // `at` was entered and its subtree is being walked
    bool siblings;      // whether the chain goes on past its first node
    Value value;        // handed down by the chain's parent
  };
  std::bitset<0x10000> seen;  // node indices are u16
  SmallStack<Chain, 64> chains;
  auto begin = [&](std::uint16_t start, const Value& value, bool siblings) {
    if (start >= nodes.size() || seen[start]) return;
    walker.ChainBegin(start);
    chains.push({start, start, true, false, siblings, value});
  };
  begin(first, initial, !single);
  while (!chains.empty()) {
    Chain& chain = chains.top();
    if (chain.inside) {
      walker.Leave(chain.at);
      chain.inside = false;
      chain.open = chain.siblings;
      chain.at = nodes[chain.at].nextSibling;
      continue;
    }
    if (!chain.open || chain.at >= nodes.size() || seen[chain.at]) {
      const std::uint16_t start = chain.start;
      chains.pop();
      walker.ChainEnd(start);
      continue;
    }
    const std::uint16_t n = chain.at;
    seen[n] = true;
    Value handed = chain.value;
    if (!walker.Enter(n, nodes[n], handed)) {
      chain.open = chain.siblings;
      chain.at = nodes[n].nextSibling;
      continue;
    }
    chain.inside = true;
    begin(nodes[n].firstChild, handed, true);  // may move `chain`: it is not used after
  }
}

// WalkNodeChains for walks that only look at each node on the way down:
// visit(index, node&, Value& value) is the walker's Enter.
template <typename Value, typename Visit>
void WalkNodes(std::span<node> nodes, std::uint16_t first, Value initial, bool single, Visit visit) {
  struct Walker {
    Visit& visit;
    void ChainBegin(std::uint16_t) {}
    bool Enter(std::uint16_t index, node& n, Value& value) { return visit(index, n, value); }
    void Leave(std::uint16_t) {}
    void ChainEnd(std::uint16_t) {}
  } walker{visit};
  WalkNodeChains(nodes, first, initial, single, walker);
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
