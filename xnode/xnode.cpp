/*
 * Forwards handle operations to a reference-counted node and turns its answers into plain C
 * values. A handle's node pointer is never null, because the constructors make a node when none is
 * given, so the methods use it unchecked. Null text arguments are taken as empty.
 */
#include "xnode/xnode.h"

#include <string>
#include <vector>

#include "xnode/ixnode.h"
#include "xnode/xnode_dump.h"
#include "xnode/xnode_parser.h"

namespace {

// The answer of the last name(), path() or dump() call.
const char* answer(std::string text) {
  static std::string result;
  result = std::move(text);
  return result.c_str();
}

// Component i of n, counting from the end when i is negative; -1 when out of range.
int componentIndex(int index, int n) {
  // With n = 3, index -1 selects 2 and -3 selects 0, while -4 gives -1 and is out of range.
  const int selected = index < 0 ? n + index : index;
  return selected >= 0 && selected < n ? selected : -1;
}

}  // namespace

XNode::XNode(const XNode& other) : node_(other.node_) { node_->addRef(); }

XNode::XNode(IXNode* node) : node_(node ? node : new IXNode()) {
  // A node made here already starts with one reference, which becomes the handle's; only a node
  // passed in needs another.
  if (node) node_->addRef();
}

XNode::XNode() : node_(new IXNode()) {}

XNode::~XNode() { node_->release(); }

XNode& XNode::operator=(const XNode& other) {
  if (node_ == other.node_) return *this;
  other.node_->addRef();
  node_->release();
  node_ = other.node_;
  return *this;
}

XNode& XNode::operator=(const char* value) {
  node_->setValue(value ? value : "");
  return *this;
}

XNode XNode::operator[](int index) {
  const auto& children = node_->children();
  if (index < 0 || static_cast<size_t>(index) >= children.size()) return *this;
  return XNode(children[static_cast<size_t>(index)]);
}

XNode XNode::operator[](const char* path) { return XNode(node_->resolve(path ? path : "")); }

XNode::operator const char*() const { return node_->value().c_str(); }

int XNode::count() const { return static_cast<int>(node_->children().size()); }

void XNode::destroy() { node_->destroy(); }

const char* XNode::dump() const { return answer(dumpTree(*node_)); }

// A child whose whole name occurs inside the wanted one also counts: "Save" answers 1 for "Save
// As".
int XNode::has_child(const char* name) const { return node_->findChild(name ? name : "") ? 1 : 0; }

int XNode::level() const { return node_->level(); }

const char* XNode::name(int index) const {
  // A top node has no components, so it answers its own name for every index.
  if (index == -1 || !node_->parent()) return answer(node_->name());
  const std::vector<std::string_view> components = node_->components();
  const int selected = componentIndex(index, static_cast<int>(components.size()));
  return answer(selected < 0 ? std::string() : std::string(components[selected]));
}

void XNode::parse(const char* text) {
  if (!text || !*text) return;
  XNodeParser(node_, text).parse();
}

const char* XNode::path(int first, int count) const {
  const std::vector<std::string_view> components = node_->components();
  const int n = static_cast<int>(components.size());
  const int selected = componentIndex(first, n);
  if (count < 0 || selected < 0) return answer({});
  // Comparing with n - selected keeps a huge count from overflowing the sum. With n = 4 and first
  // = 1, count 2 ends at 3, while 0 or 9 ends at 4.
  const int end = count == 0 || count > n - selected ? n : selected + count;
  std::string joined;
  for (int i = selected; i < end; ++i) {
    if (i > selected) joined += '.';
    joined += components[i];
  }
  return answer(std::move(joined));
}
