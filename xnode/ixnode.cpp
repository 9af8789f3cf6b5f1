#include "xnode/ixnode.h"

#include <algorithm>
#include <utility>

#include "xnode/xnode_tokenizer.h"

namespace {

// Names sort byte by byte as unsigned values; on a tie the shorter name comes first.
bool nameLess(const IXNode* child, std::string_view name) {
  return std::string_view(child->name()).compare(name) < 0;
}

}  // namespace

IXNode::IXNode(std::string name) : name_(std::move(name)) {}

void IXNode::release() {
  if (references_ == 0 || --references_ > 0) return;
  if (parent_) {
    parent_->removeChild(this);
    parent_ = nullptr;
  }
  // Freed iteratively, so that a very deep tree cannot exhaust the stack.
  std::vector<IXNode*> dying{this};
  while (!dying.empty()) {
    IXNode* node = dying.back();
    dying.pop_back();
    for (IXNode* child : node->children_) {
      child->parent_ = nullptr;
      if (child->references_ > 0 && --child->references_ == 0) dying.push_back(child);
    }
    delete node;
  }
}

IXNode* IXNode::findChild(std::string_view name) const {
  for (IXNode* child : children_) {
    if (name.find(child->name_) != std::string_view::npos) return child;
  }
  const auto at = std::lower_bound(children_.begin(), children_.end(), name, nameLess);
  return at != children_.end() && (*at)->name_ == name ? *at : nullptr;
}

IXNode* IXNode::findOrCreateChild(std::string_view name) {
  if (IXNode* found = findChild(name)) return found;
  const auto at = std::lower_bound(children_.begin(), children_.end(), name, nameLess);
  return *children_.insert(at, new IXNode(std::string(name)));
}

IXNode* IXNode::resolve(std::string_view path) {
  IXNode* node = this;
  for (;;) {
    if (path.empty()) return node;
    path.remove_prefix(std::min(path.find_first_not_of(' '), path.size()));
    const char first = path.empty() ? '\0' : path.front();
    if (first == '.') {
      if (!node->parent_) return node;
      node = node->parent_;
      path.remove_prefix(1);
      continue;
    }
    if (first == ':') {
      node = const_cast<IXNode*>(node->top());
      path.remove_prefix(1);
      continue;
    }
    size_t end = path.find('.');
    if (XNodeTokenizer::isQuote(first)) {
      const size_t close = path.find(first, 1);
      if (close != std::string_view::npos) end = path.find('.', close + 1);
    }
    IXNode* child = node->findOrCreateChild(path.substr(0, end));
    if (!child->parent_) child->parent_ = node;
    if (end == std::string_view::npos) return child;
    node = child;
    path.remove_prefix(end + 1);
  }
}

void IXNode::destroy() {
  releaseChildren();
  if (parent_) {
    parent_->removeChild(this);
    parent_ = nullptr;
    release();  // the reference the parent held
  }
}

const IXNode* IXNode::top() const {
  const IXNode* node = this;
  while (node->parent_) node = node->parent_;
  return node;
}

int IXNode::level() const {
  int ancestors = 0;
  for (const IXNode* node = parent_; node; node = node->parent_) ++ancestors;
  return std::max(ancestors - 1, 0);
}

std::vector<std::string_view> IXNode::components() const {
  std::vector<std::string_view> names;
  for (const IXNode* node = this; node->parent_; node = node->parent_) names.push_back(node->name_);
  std::reverse(names.begin(), names.end());
  return names;
}

void IXNode::releaseChildren() {
  std::vector<IXNode*> children;
  children.swap(children_);
  for (IXNode* child : children) {
    child->parent_ = nullptr;
    child->release();
  }
}

void IXNode::removeChild(const IXNode* child) {
  const auto at = std::find(children_.begin(), children_.end(), child);
  if (at != children_.end()) children_.erase(at);
}
