// The named tree of the message monitor: lookup by name and by data, insertion order,
// and a node that unlinks itself and frees its payload when destroyed.
#include "app/view/path_tree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

PathTree* Payload(std::int32_t size) {
  void* bytes = std::malloc(static_cast<std::size_t>(size));
  std::memset(bytes, 0x5A, static_cast<std::size_t>(size));
  return new PathTree("", reinterpret_cast<std::uintptr_t>(bytes), size);
}

TEST(PathTree, ChildrenKeepTheirOrderAndAreFoundByExactNameAndByDataDepthFirst) {
  PathTree root("ROOT", 0, 0);
  auto* data = new PathTree("DATA", 1, 0);
  auto* node = new PathTree("NODE", 2, 0);
  auto* box = new PathTree("Box", 3, 0);
  auto* main = new PathTree("MAIN", 4, 0);
  root.addChild(data);
  root.addChild(main);
  data->addChild(node);
  node->addChild(box);
  auto* again = new PathTree("Box", 3, 0);  // same data later in the walk
  main->addChild(again);

  EXPECT_EQ(root.firstChild, data);
  EXPECT_EQ(data->next, main);
  EXPECT_EQ(box->parent, node);
  EXPECT_EQ(root.findChild("MAIN"), main);
  EXPECT_EQ(root.findChild("main"), nullptr) << "names are compared exactly";
  EXPECT_EQ(root.findChild("NODE"), nullptr) << "only direct children";
  EXPECT_EQ(root.findByData(3), box) << "a child's subtree comes before the next child";
  EXPECT_EQ(root.findByData(4), main);
  EXPECT_EQ(data->findByData(1), nullptr) << "the node itself is not searched";
  EXPECT_EQ(root.findByData(99), nullptr);

  // A payload holder's data is a buffer address: it never answers for an item.
  PathTree* holder = Payload(4);
  data->addChild(holder);
  EXPECT_EQ(root.findByData(holder->data), nullptr);
  auto* item = new PathTree("ITEM", holder->data, 0);
  main->addChild(item);
  EXPECT_EQ(root.findByData(holder->data), item) << "the path node with that data, after the holder";
}

TEST(PathTree, DestroyingANodeUnlinksItAndFreesItsSubtreeAndPayload) {
  PathTree root("ROOT", 0, 0);
  auto* first = new PathTree("A", 1, 0);
  auto* middle = new PathTree("B", 2, 0);
  auto* last = new PathTree("C", 3, 0);
  root.addChild(first);
  root.addChild(middle);
  root.addChild(last);
  middle->addChild(Payload(36));
  middle->addChild(new PathTree("POS", 4, 0));
  middle->firstChild->next->addChild(Payload(12));

  delete middle;  // the sanitizer run finds a payload left behind
  EXPECT_EQ(first->next, last);
  EXPECT_EQ(root.findByData(4), nullptr);
  delete first;
  EXPECT_EQ(root.firstChild, last);
  root.addChild(new PathTree("D", 5, 0));
  EXPECT_EQ(last->next->name, "D");
}

}  // namespace
