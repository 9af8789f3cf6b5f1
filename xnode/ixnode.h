// One node of the tree database: a named text value with reference-counted children
// kept sorted by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class IXNode {
 public:
  // A new node without parent, holding one reference (its creator's).
  explicit IXNode(std::string name = {});
  IXNode(const IXNode&) = delete;
  IXNode& operator=(const IXNode&) = delete;

  void addRef() { ++references_; }
  // Drops one reference. At zero the node leaves its parent's list and is freed, and
  // each child loses the reference its parent held: a child still held elsewhere lives
  // on as a top node. A release that finds the count already at zero does nothing.
  void release();

  const std::string& name() const { return name_; }
  const std::string& value() const { return value_; }
  void setValue(std::string_view value) { value_.assign(value); }
  IXNode* parent() const { return parent_; }
  const std::vector<IXNode*>& children() const { return children_; }
  std::int32_t references() const { return references_; }

  // Child lookup by one name: first the children, in sorted order, whose whole name
  // occurs inside `name` (so "Save" answers "Save As..."), then an exact match.
  // Null when neither pass finds one. A node of many children answers through an index
  // of their names (the same first match), so filling a node stays linear.
  IXNode* findChild(std::string_view name) const;
  // The child that findChild answers, or a new child of that name inserted in order.
  IXNode* findOrCreateChild(std::string_view name);
  // The node at a dotted path below this node, every missing node created on the way:
  // '.' climbs to the parent, ':' jumps to the top node, a quoted segment may hold dots,
  // and spaces at the start of a segment are skipped. An empty path is this node.
  IXNode* resolve(std::string_view path);

  // Releases every child and leaves the parent; the node itself lives on while held.
  void destroy();
  // The last ancestor (this node when it has no parent).
  const IXNode* top() const;
  // Number of ancestors minus one: 0 for a top node and for its children.
  int level() const;
  // The names from level 0 down to this node, its top node excluded.
  std::vector<std::string_view> components() const;

 private:
  ~IXNode() = default;
  void releaseChildren();
  void removeChild(const IXNode* child);
  IXNode* findContainedChild(std::string_view name) const;

  // The children by name, made once a node has many of them.
  struct ChildIndex;
  struct ChildIndexDeleter {
    void operator()(ChildIndex* index) const;
  };

  std::string name_;
  std::string value_;
  IXNode* parent_ = nullptr;
  std::vector<IXNode*> children_;
  std::unique_ptr<ChildIndex, ChildIndexDeleter> index_;
  std::int32_t references_ = 1;
};
