// Nodes of many children and very deep trees: lookups through the name index give the
// same first match as the scan over the sorted children, filling a node stays linear,
// indentation stops growing, and saving survives write faults.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "common/temp_folder.h"
#include "common/write_fault.h"
#include "xnode/ixnode.h"
#include "xnode/xnode.h"

namespace {

// The lookup as the tree defines it: the first child in sorted order whose whole name
// occurs inside `name`, else the child of exactly that name.
const IXNode* FirstMatchByScan(const IXNode& node, const std::string& name) {
  for (const IXNode* child : node.children())
    if (name.find(child->name()) != std::string::npos) return child;
  for (const IXNode* child : node.children())
    if (child->name() == name) return child;
  return nullptr;
}

std::string NameFrom(uint32_t& seed, int length) {
  static const char kLetters[] = "abcab.X\xE4";  // few letters, so names often contain others
  std::string name;
  for (int i = 0; i < length; ++i) {
    seed = seed * 1103515245u + 12345u;
    name += kLetters[(seed >> 16) % (sizeof kLetters - 1)];
  }
  return name;
}

double SecondsToParse(const std::string& text) {
  const auto start = std::chrono::steady_clock::now();
  XNode root;
  root.parse(text.c_str());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(XNodeManyChildren, TheIndexAnswersWithTheFirstMatchOfTheSortedChildren) {
  IXNode* node = new IXNode("node");
  uint32_t seed = 7;
  for (int i = 0; i < 400; ++i) node->findOrCreateChild(NameFrom(seed, 3 + i % 6));
  ASSERT_GT(node->children().size(), 100u);
  for (int i = 0; i < 3000; ++i) {
    const std::string wanted = NameFrom(seed, 1 + i % 14);
    EXPECT_EQ(node->findChild(wanted), FirstMatchByScan(*node, wanted)) << wanted;
  }
  // Children that leave are no longer found; a child with an empty name answers all.
  const std::string gone = node->children()[10]->name();
  node->children()[10]->addRef();
  IXNode* leaving = node->children()[10];
  leaving->destroy();
  leaving->release();
  EXPECT_EQ(node->findChild(gone), FirstMatchByScan(*node, gone));
  IXNode* empty = node->findOrCreateChild("");
  EXPECT_EQ(node->findChild("anything"), empty);
  node->release();
}

TEST(XNodeManyChildren, SixtyThousandSiblingsLoadInLinearTime) {
  // Against the same number of nodes spread over 600 parents of 100 children each: a
  // scan of all siblings per new node would make the single parent ~100 times slower.
  std::string siblings, spread;
  for (int i = 0; i < 60000; ++i) {
    const std::string key = std::to_string(uint32_t(i) * 2654435761u);
    siblings += "k" + key + " = v\n";
    spread += "p" + std::to_string(i % 600) + ".k" + key + " = v\n";
  }
  const double reference = SecondsToParse(spread);
  const double measured = SecondsToParse(siblings);
  EXPECT_LT(measured, 5 * reference + 0.05) << measured << " s against " << reference << " s";
}

TEST(XNodeDeepTree, IndentationStopsGrowingAtLevel64) {
  XNode root;
  std::string path = "n";
  for (int i = 1; i < 100; ++i) path += ".n" + std::to_string(i);
  root[path.c_str()] = "deep";
  // A value beside each level, so each level gets a line of its own.
  for (std::string at = path; at.find('.') != std::string::npos; at.erase(at.rfind('.')))
    root[(at + ".v").c_str()] = "1";
  const std::string text = root.dump();
  size_t widest = 0;
  for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    widest = std::max(widest, text.find_first_not_of(' ', start) - start);
  EXPECT_EQ(widest, 64u);
  XNode copy;
  copy.parse(text.c_str());
  EXPECT_EQ(std::string(copy.dump()), text);
  EXPECT_STREQ(copy[path.c_str()], "deep");
}

TEST(XNodeSave, AFailedOrKilledSaveKeepsTheOldFileOrWritesTheWholeNewOne) {
  TempFolder folder("vxq-xnode-save-");
  const std::string target = folder.Path() + "/tree.txt";
  XNode tree;
  for (int i = 0; i < 3000; ++i) tree[("group" + std::to_string(i % 30) + ".key" + std::to_string(i)).c_str()] = "value";
  const std::string expected = tree.dump();
  ExpectSaveSurvivesWriteFaults({
      target,
      [&] { WriteBytes(target, "old = tree\r\n"); },
      [&] { return tree.save(target.c_str()); },
      [&](const std::string& bytes) { return bytes == expected; },
  });
}
