/*
 * Keeps a tree as first-child and next-sibling links, each parent owning its children. Deleting a
 * node takes its subtree along and closes the gap in the parent's list, so a single branch can be
 * removed at any time.
 */
#include "app/view/path_tree.h"

#include <cstdlib>

PathTree::PathTree(const std::string& name, std::uintptr_t data, std::int32_t size)
    : name(name), data(data), size(size) {}

PathTree::~PathTree() {
  while (firstChild) delete firstChild;  // each child unlinks itself
  if (parent) {
    PathTree** link = &parent->firstChild;
    while (*link && *link != this) link = &(*link)->next;
    // This unlinking is also what moves the parent's delete loop on to the next child.
    if (*link) *link = next;
  }
  if (size > 0) std::free(reinterpret_cast<void*>(data));
}

PathTree* PathTree::findChild(const std::string& wanted) const {
  for (PathTree* child = firstChild; child; child = child->next) {
    if (child->name == wanted) return child;
  }
  return nullptr;
}

// The links of `node` are overwritten, so it must not still hang under another parent.
void PathTree::addChild(PathTree* node) {
  if (!node) return;
  node->parent = this;
  node->next = nullptr;
  PathTree** link = &firstChild;
  while (*link) link = &(*link)->next;
  *link = node;
}

PathTree* PathTree::findByData(std::uintptr_t key) const {
  for (PathTree* child = firstChild; child; child = child->next) {
    // A payload holder's data is its buffer's address, never an item handle.
    if (child->size == 0 && child->data == key) return child;
    if (PathTree* found = child->findByData(key)) return found;
  }
  return nullptr;
}
