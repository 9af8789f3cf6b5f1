// A small named tree: the message monitor records each bus path in it component by
// component, and a path's last payload in a child with an empty name (a payload holder).
#pragma once

#include <cstdint>
#include <string>

class PathTree {
 public:
  // A node without parent, sibling or child. A payload holder (size > 0) owns `data`,
  // a buffer of `size` bytes allocated with std::malloc, freed with the node.
  PathTree(const std::string& name, std::uintptr_t data, std::int32_t size);
  // Destroys the whole subtree, unlinks the node from its parent and siblings and frees
  // `data` when size > 0.
  ~PathTree();
  PathTree(const PathTree&) = delete;
  PathTree& operator=(const PathTree&) = delete;

  // The direct child whose name equals `name` exactly, or null.
  PathTree* findChild(const std::string& name) const;
  // Appends `node` as the last child and sets its parent; the tree owns it from now on.
  void addChild(PathTree* node);
  // Depth-first search below this node (each child, then its subtree, then the next
  // child) for the first path node (payload holders are passed over) whose data equals
  // `key`, or null.
  PathTree* findByData(std::uintptr_t key) const;

  std::string name;  // the path component; "ROOT" at the root, empty for a payload holder
  PathTree* parent = nullptr;
  PathTree* next = nullptr;
  PathTree* firstChild = nullptr;
  // A path node: the handle of its tree item; a payload holder: its payload bytes.
  std::uintptr_t data = 0;
  std::int32_t size = 0;  // 0 for a path node, the payload length for a payload holder
};
