// The scene table when memory runs short: every failure leaves the table consistent, and
// a partial copy never shares a block with its source.
// Fields of packed records are compared as copies (unary +): gtest would otherwise bind
// references to unaligned memory.
#include <gtest/gtest.h>

#include "failing_heap.h"
#include "table_fixture.h"
#include "vxq/dsk_table.h"

namespace {

using Values32 = std::vector<std::uint32_t>;

class DskTableShortOfMemory : public testing::Test {
 protected:
  void SetUp() override {
    source.Init(8, 8);
    AddValues(source, {1, 2});
    AddValues(source, {3, 4});
    AddValues(source, {5, 6});
  }
  void TearDown() override { FailHeapAfter(-1); }
  CDskTbl source;
};

TEST_F(DskTableShortOfMemory, PartialCopyOwnsOnlyItsOwnBlocks) {
  CDskTbl copy;
  FailHeapAfter(2);  // the descriptor array and entry 0, then nothing
  EXPECT_EQ(copy.Copy(source), 0);
  FailHeapAfter(-1);
  EXPECT_EQ(Values(copy, 0), (Values32{1, 2}));
  EXPECT_NE(+copy.Entry(0)->data, +source.Entry(0)->data);
  for (std::uint16_t i = 1; i < 3; ++i) {
    EXPECT_EQ(+copy.Entry(i)->data, nullptr) << i;
    EXPECT_FALSE(copy.Exists(i)) << i;
  }
  copy.Clear();  // frees only its own block: the source stays whole
  EXPECT_EQ(Values(source, 1), (Values32{3, 4}));
}

TEST_F(DskTableShortOfMemory, CopyWithoutADescriptorArrayIsEmpty) {
  CDskTbl copy;
  FailHeapAfter(0);
  EXPECT_EQ(copy.Copy(source), 0);
  EXPECT_EQ(+copy.count, 0);
  EXPECT_EQ(+copy.entries, nullptr);
}

TEST_F(DskTableShortOfMemory, FailedStepsLeaveTheTableAsItWas) {
  FailHeapAfter(0);
  const CDskEntry* before = source.entries;
  EXPECT_EQ(source.Realloc(8), 0);
  EXPECT_EQ(+source.capacity, 8);
  EXPECT_EQ(+source.entries, before);
  EXPECT_EQ(source.Add(1, 4, 0x14), kNoIndex);
  EXPECT_EQ(+source.count, 3);
  EXPECT_EQ(source.SetEntry(1, 5, 4, 0x17), 0);
  EXPECT_EQ(Values(source, 1), (Values32{3, 4}));
  for (int allowed : {0, 1}) {  // the gap table's descriptors, then its block
    FailHeapAfter(allowed);
    EXPECT_EQ(source.InsertElements(2, 4, 1, 1), kNoIndex) << allowed;
    EXPECT_EQ(Values(source, 2), (Values32{5, 6})) << allowed;
  }
  FailHeapAfter(0);
  EXPECT_EQ(source.SyncView(0), 0);
  EXPECT_EQ(+source.viewEntry, kNoIndex);
  EXPECT_EQ(+source.count, 3);
}

}  // namespace
