// Handle on a node of the process-wide tree database of named text values; DB is the root.
#pragma once

#include "vxq/export.h"

class IXNode;

// Every handle holds one reference on its node, so a node lives while a handle or its
// parent holds it. Nodes are created on first mention: indexing with a dotted path
// creates every missing node on the way. name(), path() and dump() answer in one shared
// result text that stays valid until the next of these calls.
class VXQ_EXPORT XNode {
 public:
  // Shares the other handle's node.
  XNode(const XNode& other);
  // Wraps the node; null makes a new top node with an empty name.
  explicit XNode(IXNode* node);
  // A new top node with an empty name.
  XNode();
  ~XNode();

  // Shares the other handle's node (nothing for the same node).
  XNode& operator=(const XNode& other);
  // Sets this node's value.
  XNode& operator=(const char* value);

  // Child `index` in sorted order; this node itself when there is no such child.
  XNode operator[](int index);
  // The node at the dotted path below this node, created when missing: '.' climbs to
  // the parent, ':' to the top node, quotes keep dots inside a name.
  XNode operator[](const char* path);
  // This node's value; valid while the node lives and its value is unchanged.
  operator const char*() const;

  int count() const;
  // Releases every child and leaves the parent; this handle and its node stay valid.
  void destroy();
  // The text form of this node's subtree, in the result text.
  const char* dump() const;
  // Nonzero when a lookup of that one name finds a child; nothing is created.
  int has_child(const char* name) const;
  // Number of ancestors minus one: 0 for a top node and its children.
  int level() const;
  // Reads the whole file and parses it into this node; false when it cannot be read.
  bool load(const char* file);
  // Component `index` of this node's path (negative counts from the end: -1 is the
  // node's own name), in the result text; empty when there is no such component.
  const char* name(int index) const;
  // Parses tree text into this node, merging with what is there.
  void parse(const char* text);
  // `count` components of the path from component `first` (0: all up to the end),
  // joined with '.', in the result text; empty for a negative count.
  const char* path(int first, int count) const;
  // Writes dump() to the file, replacing it only once complete; false on failure.
  bool save(const char* file) const;

 private:
  IXNode* node_;
};

// The root of the process-wide tree, made when the library loads and released when it
// unloads.
extern VXQ_EXPORT XNode DB;
