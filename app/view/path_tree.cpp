#include "app/view/path_tree.h"

PathTree::PathTree(const std::string& name, std::uintptr_t data, std::int32_t size)
    : name(name), data(data), size(size) {}

PathTree::~PathTree() = default;

PathTree* PathTree::findChild(const std::string& name) const {
  (void)name;
  return nullptr;
}

void PathTree::addChild(PathTree* node) { (void)node; }

PathTree* PathTree::findByData(std::uintptr_t key) const {
  (void)key;
  return nullptr;
}
