#include "xnode/ixnode.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

#include "xnode/xnode_tokenizer.h"

namespace {

// Names sort byte by byte as unsigned values; on a tie the shorter name comes first.
bool nameLess(const IXNode* child, std::string_view name) {
  return std::string_view(child->name()).compare(name) < 0;
}

// From this many children on, a node keeps an index of their names.
constexpr std::size_t kIndexedChildren = 32;

}  // namespace

struct IXNode::ChildIndex {
  std::unordered_map<std::string_view, IXNode*> byName;  // views of the children's own names
  // How many children's names have each length and each first byte: pieces of a wanted
  // name that no child can match are never looked up.
  std::vector<std::uint32_t> withLength;
  std::array<std::uint32_t, 256> withFirstByte{};

  void add(IXNode* child) {
    const std::string& name = child->name();
    byName.emplace(name, child);
    if (withLength.size() <= name.size()) withLength.resize(name.size() + 1);
    ++withLength[name.size()];
    if (!name.empty()) ++withFirstByte[static_cast<unsigned char>(name.front())];
  }
  void remove(const IXNode* child) {
    const std::string& name = child->name();
    byName.erase(name);
    --withLength[name.size()];
    if (!name.empty()) --withFirstByte[static_cast<unsigned char>(name.front())];
  }
  std::size_t longest() const { return withLength.empty() ? 0 : withLength.size() - 1; }
};

void IXNode::ChildIndexDeleter::operator()(ChildIndex* index) const { delete index; }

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

// The first child in sorted order whose whole name occurs inside `name`. With the index,
// every piece of `name` no longer than the longest child name is looked up, when that
// costs fewer lookups than the children are; the first in sorted order is the smallest
// name found (children's names differ).
IXNode* IXNode::findContainedChild(std::string_view name) const {
  const std::size_t longest = index_ ? std::min(index_->longest(), name.size()) : 0;
  if (!index_ || longest * name.size() >= children_.size()) {
    for (IXNode* child : children_) {
      if (name.find(child->name_) != std::string_view::npos) return child;
    }
    return nullptr;
  }
  if (!children_.empty() && children_.front()->name_.empty()) return children_.front();
  IXNode* first = nullptr;
  for (std::size_t start = 0; start < name.size(); ++start) {
    if (index_->withFirstByte[static_cast<unsigned char>(name[start])] == 0) continue;
    for (std::size_t length = 1; length <= longest && start + length <= name.size(); ++length) {
      if (index_->withLength[length] == 0) continue;
      const auto found = index_->byName.find(name.substr(start, length));
      if (found != index_->byName.end() && (!first || nameLess(found->second, first->name_))) first = found->second;
    }
  }
  return first;
}

IXNode* IXNode::findChild(std::string_view name) const {
  if (IXNode* contained = findContainedChild(name)) return contained;
  const auto at = std::lower_bound(children_.begin(), children_.end(), name, nameLess);
  return at != children_.end() && (*at)->name_ == name ? *at : nullptr;
}

IXNode* IXNode::findOrCreateChild(std::string_view name) {
  if (IXNode* found = findChild(name)) return found;
  const auto at = std::lower_bound(children_.begin(), children_.end(), name, nameLess);
  IXNode* child = *children_.insert(at, new IXNode(std::string(name)));
  if (index_) {
    index_->add(child);
  } else if (children_.size() >= kIndexedChildren) {
    index_.reset(new ChildIndex);
    for (IXNode* each : children_) index_->add(each);
  }
  return child;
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
  index_.reset();
  for (IXNode* child : children) {
    child->parent_ = nullptr;
    child->release();
  }
}

void IXNode::removeChild(const IXNode* child) {
  auto at = std::lower_bound(children_.begin(), children_.end(), child->name_, nameLess);
  if (at == children_.end() || *at != child) at = std::find(children_.begin(), children_.end(), child);
  if (at == children_.end()) return;
  children_.erase(at);
  if (index_) index_->remove(child);
}
