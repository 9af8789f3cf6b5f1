// Nodes and handles: lookups, find-or-create along dotted paths, reference counts,
// sorted children and the components of a node's path.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "xnode/ixnode.h"
#include "xnode/xnode.h"

namespace {

// Passing the handle by value shares the node. Each name is copied into the vector at once,
// because the next name() call overwrites the returned text.
std::vector<std::string> childNames(XNode node) {
  std::vector<std::string> names;
  for (int i = 0; i < node.count(); ++i) names.emplace_back(node[i].name(-1));
  return names;
}

}  // namespace

TEST(XNodeLookup, DottedPathCreatesOnceAndReturnsTheSameNode) {
  XNode root;
  root["SYS.LANGUAGE"] = "en";
  EXPECT_EQ(root.count(), 1);
  EXPECT_STREQ(root["SYS.LANGUAGE"], "en");
  root["SYS.LANGUAGE"] = "de";
  EXPECT_EQ(root.count(), 1);
  EXPECT_EQ(root["SYS"].count(), 1);
  EXPECT_STREQ(root["SYS"]["LANGUAGE"], "de");
}

// The match runs one way: a child answers when its whole name lies inside the wanted one. "Save"
// therefore answers "Save As", and no second child is made.
TEST(XNodeLookup, ChildWhoseNameOccursInTheWantedNameAnswers) {
  XNode root;
  root["Save"] = "Sichern";
  root["Undo"] = "Rueckgaengig";
  EXPECT_NE(root.has_child("Save As..."), 0);
  EXPECT_STREQ(root["Save As"], "Sichern");
  EXPECT_EQ(root.count(), 2);
  EXPECT_EQ(root.has_child("Redo"), 0);
  EXPECT_EQ(root.count(), 2) << "has_child creates nothing";
}

// The order of creation matters: were "a" made first, it would answer "ab" and no such child would
// appear. Among several matches the first in sorted order wins, not the longest, so "abc" gives
// the value of "a" and not of "ab".
TEST(XNodeLookup, ChildrenStaySortedAndTheSubstringPassComesFirst) {
  XNode root;
  root["ab"] = "1";
  root["b"] = "2";
  root["a"] = "3";
  EXPECT_EQ(childNames(root), (std::vector<std::string>{"a", "ab", "b"}));
  EXPECT_STREQ(root["abc"], "3");
  EXPECT_STREQ(root["ab2"], "3");
  EXPECT_EQ(root.count(), 3);
}

// Compared as signed characters, \xE4 would be negative and sort before "Z".
TEST(XNodeLookup, NamesSortAsUnsignedBytesShorterFirst) {
  XNode root;
  for (const char* name : {"\xE4x", "Z", "ZZ", "a"}) root[name] = "v";
  // "Z" occurs inside "ZZ", so "ZZ" answers "Z" instead of becoming a child.
  EXPECT_EQ(childNames(root), (std::vector<std::string>{"Z", "a", "\xE4x"}));
}

TEST(XNodeLookup, EmptyNamedChildAnswersEveryLookup) {
  XNode root;
  root[" "] = "empty";  // spaces are skipped: the segment is empty
  EXPECT_STREQ(root["anything"], "empty");
  EXPECT_EQ(root.count(), 1);
}

// Each leading dot climbs one level: from top.n, ".x" lands in top and "..y" in the root. A
// leading colon goes to the root from any depth, and an empty path gives the node itself.
TEST(XNodeLookup, DotsClimbAndColonsJumpToTheTop) {
  XNode root;
  XNode n = root["top.n"];
  EXPECT_STREQ(root[".x"].name(-1), "") << "the root has no parent: it answers itself";
  EXPECT_EQ(root.count(), 1);
  n[".x"] = "sibling";
  EXPECT_STREQ(root["top.x"], "sibling");
  n["..y"] = "uncle";
  EXPECT_STREQ(root["y"], "uncle");
  n[":z"] = "at top";
  EXPECT_STREQ(root["z"], "at top");
  n["  w"] = "spaces skipped";
  EXPECT_STREQ(root["top.n.w"], "spaces skipped");
  n["a."] = "trailing dot";
  EXPECT_STREQ(n["a"], "trailing dot");
  EXPECT_STREQ(n[""].name(-1), "n");
}

// Quotes stay in the stored name, so a later lookup must write them as well.
TEST(XNodeLookup, QuotedSegmentsKeepTheirDotsAndQuotes) {
  XNode root;
  XNode n = root["n"];
  n["'a.b'.c"] = "1";
  ASSERT_EQ(n.count(), 1);
  EXPECT_STREQ(n[0].name(-1), "'a.b'");
  EXPECT_STREQ(n[0]["c"], "1");
  n["\"x.y\"z.w"] = "2";  // the segment runs to the first dot after the closing quote
  EXPECT_STREQ(n["\"x.y\"z"]["w"], "2");
  n["'open.end"] = "3";  // no closing quote: the segment ends at the first dot
  EXPECT_STREQ(n["'open"]["end"], "3");
}

TEST(XNodeHandle, IndexByNumberFallsBackToTheNodeItself) {
  XNode root;
  root["a"] = "1";
  root["b"] = "2";
  root["c"] = "3";
  EXPECT_STREQ(root[1], "2");
  // Assigning text sets the node's own value and keeps its children, unlike assigning a handle,
  // which switches nodes.
  root = "self";
  EXPECT_STREQ(root[5], "self");
  EXPECT_STREQ(root[-1], "self");
}

TEST(XNodeHandle, AssignmentSharesTheNode) {
  XNode a;
  XNode b;
  b = a;
  b["k"] = "v";
  EXPECT_STREQ(a["k"], "v");
  // Self-assignment must not drop the last reference before taking it again, or the node and its
  // child k would be lost.
  a = a;
  EXPECT_EQ(a.count(), 1);
}

TEST(XNodeHandle, NullNodeMakesANewTopNode) {
  XNode fresh(nullptr);
  EXPECT_EQ(fresh.count(), 0);
  EXPECT_EQ(fresh.level(), 0);
  EXPECT_STREQ(fresh.name(-1), "");
}

// destroy() takes the node out of its parent and lets go of its children. The handle on child
// keeps that node alive as a top node, together with its own subtree.
TEST(XNodeLifetime, HeldChildOutlivesItsParentsDestroy) {
  XNode root;
  XNode child = root["n.child"];
  child["leaf"] = "x";
  XNode n = root["n"];
  n.destroy();
  EXPECT_EQ(n.count(), 0);
  EXPECT_EQ(root.count(), 0) << "destroy leaves the parent";
  EXPECT_EQ(child.level(), 0);
  EXPECT_STREQ(child.name(-1), "child");
  EXPECT_STREQ(child["leaf"], "x");
  n["again"] = "y";  // the destroyed node's handle stays usable
  EXPECT_EQ(n.count(), 1);
}

TEST(XNodeLifetime, ReferenceCountsFollowParentsAndHandles) {
  IXNode* root = new IXNode();
  // resolve() returns the node b, and its parent is a. The new root starts with one reference,
  // which the release() further down gives back.
  IXNode* a = root->resolve("a.b")->parent();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->references(), 1) << "held by its parent only";
  {
    XNode handle(a);
    EXPECT_EQ(a->references(), 2);
    XNode copy(handle);
    EXPECT_EQ(a->references(), 3);
  }
  EXPECT_EQ(a->references(), 1);
  // This second reference stands in for a handle: releasing the root takes away the parent's one
  // and leaves a with 1. The last release() frees a and b.
  a->addRef();
  root->release();  // frees the root; a survives as a top node, b goes with it
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(a->references(), 1);
  ASSERT_EQ(a->children().size(), 1u);
  EXPECT_EQ(a->children().front()->parent(), a);
  a->release();
}

// The path has 200,001 segments and the first is at level 0, so the last is at 200,000. Freeing
// with one call per level could exhaust the stack.
TEST(XNodeLifetime, DeepTreeIsFreedWithoutRecursion) {
  XNode root;
  std::string path = "n";
  for (int i = 0; i < 200000; ++i) path += ".n";
  root[path.c_str()] = "deep";
  EXPECT_EQ(root[path.c_str()].level(), 200000);
  root.destroy();
  EXPECT_EQ(root.count(), 0);
}

// Components count from 0 below the unnamed top node, and negative ones from the end. The second
// argument of path() is a count: 0 means all that follow, a negative one gives nothing, and one
// too large is cut off, so (2, 5) gives "c". With INT_MAX, adding start and count would overflow.
TEST(XNodeComponents, NameAndPathSelectComponents) {
  XNode root;
  XNode c = root["a.b.c"];
  EXPECT_EQ(c.level(), 2);
  // Each answer is copied before the next call reuses the result text.
  const std::vector<std::pair<std::string, std::string>> answers = {
      {c.name(0), "a"},        {c.name(1), "b"},        {c.name(-2), "b"},
      {c.name(-1), "c"},              {c.name(5), ""},         {c.name(-4), ""},
      {c.path(0, 0), "a.b.c"},        {c.path(1, 0), "b.c"},   {c.path(-2, 0), "b.c"},
      {c.path(0, 2), "a.b"},          {c.path(-2, 1), "b"},    {c.path(2, 5), "c"},
      {c.path(0, -1), ""},            {c.path(3, 0), ""},      {c.path(1, INT_MAX), "b.c"},
  };
  for (const auto& [got, want] : answers) EXPECT_EQ(got, want);
}

TEST(XNodeComponents, TopNodeAnswersItsOwnNameAndResultTextIsShared) {
  XNode root;
  EXPECT_STREQ(root.name(0), "");
  XNode x = root["x.y"];
  // The pointer is kept on purpose, to show that path() writes over the text it points to.
  const char* name = x.name(0);
  EXPECT_STREQ(name, "x");
  x.path(0, 0);
  EXPECT_STREQ(name, "x.y") << "the next call reuses the result text";
}
