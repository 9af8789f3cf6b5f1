// Keeps a node hierarchy walkable: links that leave the records or close a loop are cut.
#include "scene/importer/node_records.h"

namespace {

enum Mark : std::uint8_t { kUnvisited, kOnPath, kDone };

// First-child and next-sibling links, depth first; a link back to a node on the current
// path closes a loop. A link to a finished node only shares a subtree and stays.
void CutChildSiblingLoops(std::span<node> nodes, std::vector<std::uint16_t>& cut) {
  struct Step {
    std::uint16_t index;
    int link;  // 0 first child, 1 next sibling, 2 both done
  };
  std::vector<Mark> marks(nodes.size(), kUnvisited);
  std::vector<Step> path;
  for (std::size_t root = 0; root < nodes.size(); ++root) {
    if (marks[root] != kUnvisited) continue;
    marks[root] = kOnPath;
    path.push_back({static_cast<std::uint16_t>(root), 0});
    while (!path.empty()) {
      Step& step = path.back();
      if (step.link == 2) {
        marks[step.index] = kDone;
        path.pop_back();
        continue;
      }
      node& n = nodes[step.index];
      const bool child = step.link++ == 0;
      const std::uint16_t link = child ? n.firstChild : n.nextSibling;
      if (link == kNoIndex) continue;
      if (link >= nodes.size() || marks[link] == kOnPath) {
        cut.push_back(step.index);
        (child ? n.firstChild : n.nextSibling) = kNoIndex;
      } else if (marks[link] == kUnvisited) {
        marks[link] = kOnPath;
        path.push_back({link, 0});
      }
    }
  }
}

// Parent links: following them from any node must reach a node without a parent.
void CutParentLoops(std::span<node> nodes, std::vector<std::uint16_t>& cut) {
  std::vector<Mark> marks(nodes.size(), kUnvisited);
  std::vector<std::uint16_t> path;
  for (std::size_t start = 0; start < nodes.size(); ++start) {
    std::size_t at = start;
    while (at < nodes.size() && marks[at] == kUnvisited) {
      marks[at] = kOnPath;
      path.push_back(static_cast<std::uint16_t>(at));
      at = nodes[at].parent;
    }
    if (at != kNoIndex && (at >= nodes.size() || marks[at] == kOnPath)) {
      nodes[path.back()].parent = kNoIndex;
      cut.push_back(path.back());
    }
    for (std::uint16_t p : path) marks[p] = kDone;
    path.clear();
  }
}

}  // namespace

std::vector<std::uint16_t> CutNodeLinkCycles(std::span<node> nodes) {
  std::vector<std::uint16_t> cut;
  CutChildSiblingLoops(nodes, cut);
  CutParentLoops(nodes, cut);
  return cut;
}
