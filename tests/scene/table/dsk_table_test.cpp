// The scene table's entries: creation, growth and its limits, freeing, replacing,
// inserting, swapping and copying.
// Fields of packed records are compared as copies (unary +): gtest would otherwise bind
// references to unaligned memory.
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/trace.h"
#include "common/file_bytes.h"
#include "platform/heap.h"
#include "platform/program_paths.h"
#include "table_fixture.h"
#include "vxq/dsk_table.h"

namespace {

using Values32 = std::vector<std::uint32_t>;

TEST(DskTable, FreshTableHasNoSlotsAndTheDefaults) {
  CDskTbl table;
  ASSERT_EQ(table.Init(8192, 8192), 1);
  for (int i = 0; i < kDskSlotCount; ++i) EXPECT_EQ(table.GetSlot(static_cast<DskSlot>(i)), kNoIndex) << i;
  EXPECT_EQ(+table.nodeEntry, kNoIndex);
  EXPECT_EQ(+table.count, 0);
  EXPECT_EQ(+table.capacity, 8192);
  EXPECT_EQ(+table.growStep, 8192);
  EXPECT_EQ(+table.view.currentCamera, 0);
  EXPECT_EQ(+table.view.currentNode, kNoIndex);
  EXPECT_EQ(+table.view.reservedC, 1);
  EXPECT_FLOAT_EQ(table.env.frameTime, 40.0f);
  EXPECT_FLOAT_EQ(table.env.ambientBoost, 0.25f);
  EXPECT_FLOAT_EQ(table.env.value32, 1000.0f);
  EXPECT_EQ(+table.env.rateCheck, 1);
}

// Add takes an element count, an element size and a type, and returns the index of the new entry.
// A request for no elements still uses up an index: the entry counts towards the table but has no
// block, and Exists reports false for it.
TEST(DskTable, AddAppendsZeroedEntries) {
  CDskTbl table;
  table.Init(10, 5);
  const std::uint16_t empty = table.Add(0, 57, 0x35);
  EXPECT_EQ(empty, 0);
  EXPECT_EQ(+table.Entry(empty)->bytes, 0u);
  EXPECT_EQ(+table.Entry(empty)->data, nullptr);
  EXPECT_FALSE(table.Exists(empty));
  EXPECT_TRUE(table.Records<std::uint8_t>(empty).empty());

  const std::uint16_t nodes = table.Add(3, 114, 0x120);  // only the low byte is the type
  EXPECT_EQ(nodes, 1);
  const CDskEntry& e = *table.Entry(nodes);
  EXPECT_EQ(+e.index, 1);
  EXPECT_EQ(+e.count, 3u);
  // 3 elements of 114 bytes each make 342 bytes.
  EXPECT_EQ(+e.bytes, 342u);
  EXPECT_EQ(+e.type, 0x20);
  EXPECT_EQ(+e.flags, 0);
  const auto bytes = table.Records<std::uint8_t>(nodes);
  // Records stops at the smaller of two limits. The 342 bytes would hold 342 single-byte elements,
  // but count is 3, so the span has 3.
  ASSERT_EQ(bytes.size(), 3u);  // whole elements of the type asked for, never past count
  EXPECT_TRUE(table.Exists(nodes));
  EXPECT_EQ(+table.count, 2);
}

// Resizing keeps what the entry holds and zeroes the rest, also in room left by a shrink
// or taken ahead by a growth; the block is moved a bounded number of times when grown
// one element at a time.
TEST(DskTable, ResizeEntryKeepsTheBytesAndZeroesTheRest) {
  CDskTbl t;
  ASSERT_EQ(t.Init(4, 4), 1);
  EXPECT_EQ(t.ResizeEntry(0, 2, 4), 0) << "no such entry";
  const std::uint16_t e = t.Add(1, 4, kEntryPixels);
  // The pattern marks the first element so that the check after the loop can tell whether it
  // survived every move of the block.
  std::memset(t.Entry(e)->data, 0xAB, 4);
  int moves = 0;
  const void* block = t.Entry(e)->data;
  // Each turn grows the entry by one element, checks that the new element starts at zero, then
  // fills it. Without the fill, the later check on shrinking could not tell cleared bytes from
  // bytes that were never written.
  for (std::uint32_t n = 2; n <= 200; ++n) {
    ASSERT_EQ(t.ResizeEntry(e, n, 4), 1);
    ASSERT_EQ(+t.Entry(e)->bytes, n * 4);
    ASSERT_EQ(static_cast<std::uint8_t*>(t.Entry(e)->data)[(n - 1) * 4], 0);
    std::memset(static_cast<std::uint8_t*>(t.Entry(e)->data) + (n - 1) * 4, 0xCD, 4);
    // A changed address counts as one move. The loop grows the entry 199 times, so fewer than 20
    // moves means the block is taken with room to spare and not reallocated at each step.
    moves += t.Entry(e)->data != block;
    block = t.Entry(e)->data;
  }
  EXPECT_LT(moves, 20);
  EXPECT_EQ(static_cast<std::uint8_t*>(t.Entry(e)->data)[0], 0xAB);
  ASSERT_EQ(t.ResizeEntry(e, 3, 4), 1);
  ASSERT_EQ(t.ResizeEntry(e, 5, 4), 1);
  // The pointer is fetched only after the last resize, because any resize may move the block.
  // Three elements end at byte 12: byte 8 belongs to the third and is kept, while byte 12 starts
  // the fourth, which held 0xCD before the shrink.
  const auto* bytes = static_cast<const std::uint8_t*>(t.Entry(e)->data);
  EXPECT_EQ(bytes[8], 0xCD);
  EXPECT_EQ(bytes[12], 0) << "bytes beyond a shrink come back zeroed";
  EXPECT_EQ(+t.Entry(e)->count, 5u);
}

TEST(DskTable, GrowingLogsTheLineAndKeepsTheEntries) {
  const auto folder = std::filesystem::path(testing::TempDir()) / "dsk_growth";
  std::filesystem::create_directories(folder);
  // A trace left by an earlier run would satisfy the search below or add a second line, so it goes
  // first. The trace's name comes from the program path: scene_test gives trace_scene_test.txt.
  std::filesystem::remove(folder / "trace_scene_test.txt");
  SetProgramPathForTesting((folder / "scene_test").string());
  g_traceLevel = 1;

  CDskTbl table;
  table.Init(8192, 8192);
  const std::uint16_t first = AddValues(table, {7, 8, 9});
  // Realloc takes the index that must fit, not a new size. Index 8192 is the first one past a
  // capacity of 8192, so a single step is added, giving 16384.
  ASSERT_EQ(table.Realloc(8192), 1);
  EXPECT_EQ(+table.capacity, 16384);
  EXPECT_EQ(Values(table, first), (Values32{7, 8, 9}));
  EXPECT_EQ(table.Realloc(100), 1);  // below the capacity: nothing to do, nothing logged
  // The trace level is global, so it is switched off again before other tests run.
  g_traceLevel = 0;

  const std::string text = ReadBytes(folder / "trace_scene_test.txt");
  const std::string line = "DSK Realloc index = 8192  Size = 8192\n";
  const auto at = text.find(line);
  ASSERT_NE(at, std::string::npos) << text;
  // The second search starts behind the first match, which shows that the call with index 100
  // wrote no line of its own.
  EXPECT_EQ(text.find("DSK Realloc", at + line.size()), std::string::npos);
}

TEST(DskTable, CapacityStopsBelowTheNoneIndex) {
  CDskTbl table;
  table.Init(8192, 8192);
  // Index 65534 needs eight steps of 8192, and 8 * 8192 = 65536 does not fit in 16 bits. The
  // capacity therefore stops at 65535, which still makes 65534 a valid index.
  ASSERT_EQ(table.Realloc(65534), 1);
  EXPECT_EQ(+table.capacity, 65535);  // 8 steps would wrap to 0
  // SetEntry on the highest index raises the count to 65535 at once and spares the test 65535
  // calls to Add. The index after it would be the one that stands for no entry, so the Add below
  // has to fail and leave the table as it was.
  ASSERT_EQ(table.SetEntry(65534, 1, 4, 0x14), 1);
  EXPECT_EQ(+table.count, 65535);
  EXPECT_EQ(table.Add(1, 4, 0x14), kNoIndex);
  EXPECT_EQ(+table.count, 65535);
  EXPECT_EQ(+table.capacity, 65535);
}

TEST(DskTable, TheNoneIndexAndAZeroGrowStepAreRefused) {
  CDskTbl table;
  // A grow step of 0 fixes the table at its first four entries.
  table.Init(4, 0);
  CDskTbl other;
  other.Init(4, 4);
  CDskEntry descriptor{};
  EXPECT_EQ(table.Realloc(kNoIndex), 0);
  EXPECT_EQ(table.SetEntry(kNoIndex, 1, 4, 1), 0);
  EXPECT_EQ(table.SetDescriptor(kNoIndex, descriptor), 0);
  EXPECT_EQ(table.SwapEntry(other, kNoIndex), 0);
  EXPECT_EQ(table.InsertElements(kNoIndex, 4, 0, 1), kNoIndex);
  // Without a grow step the table cannot pass its capacity.
  EXPECT_EQ(table.Realloc(4), 0);
  EXPECT_EQ(table.SetEntry(4, 1, 4, 1), 0);
  // InsertElements normally creates a missing entry, but index 6 lies past the capacity of 4 and
  // the table cannot grow to reach it.
  EXPECT_EQ(table.InsertElements(6, 4, 0, 2), kNoIndex);
  EXPECT_EQ(+table.count, 0);
  for (int i = 0; i < 4; ++i) EXPECT_NE(table.Add(1, 4, 1), kNoIndex);
  EXPECT_EQ(table.Add(1, 4, 1), kNoIndex);
  EXPECT_EQ(+table.count, 4);
  EXPECT_EQ(+table.capacity, 4);
  // A byte size past 32 bits is refused rather than cut.
  CDskTbl big;
  big.Init(4, 4);
  // 0x10000 * 0x10000 is exactly 2^32. Cut to 32 bits it would be 0, leaving an entry that claims
  // 65536 elements and has no bytes.
  EXPECT_EQ(big.Add(0x10000, 0x10000, 1), kNoIndex);
  EXPECT_EQ(big.SetEntry(0, 0x10000, 0x10000, 1), 0);
  EXPECT_EQ(+big.count, 0);
}

TEST(DskTable, EntryAccessChecksTheIndex) {
  CDskTbl table;
  table.Init(8, 8);
  const std::uint16_t index = AddValues(table, {1, 2});
  EXPECT_NE(table.Entry(index), nullptr);
  EXPECT_EQ(table.Entry(index + 1), nullptr);  // below the capacity but not in use
  EXPECT_EQ(table.Entry(kNoIndex), nullptr);
  EXPECT_FALSE(table.Exists(kNoIndex));
  EXPECT_TRUE(table.Records<std::uint32_t>(200).empty());
  // A descriptor that claims more elements than its block holds yields only the block.
  table.Entry(index)->count = 1000;
  // The block still has 8 bytes, room for two 32-bit values, so the claimed 1000 elements are cut
  // to 2.
  EXPECT_EQ(table.Records<std::uint32_t>(index).size(), 2u);
  table.Entry(index)->count = 2;
  // A table that never went through Init has no entries at all, and lookups on it must answer with
  // null or an empty span.
  CDskTbl none;
  EXPECT_EQ(none.Entry(0), nullptr);
  EXPECT_TRUE(none.Records<std::uint32_t>(0).empty());
}

TEST(DskTable, FreeEntryKeepsTheIndexAndItsFlags) {
  CDskTbl table;
  table.Init(8, 8);
  const std::uint16_t index = AddValues(table, {1, 2, 3});
  // Flags and layout get values other than zero so that the checks below can tell kept fields from
  // cleared ones.
  table.Entry(index)->flags = kEntryNotStoredData;
  table.Entry(index)->layout = 1;
  table.FreeEntry(index);
  const CDskEntry& e = *table.Entry(index);
  EXPECT_EQ(+e.count, 0u);
  EXPECT_EQ(+e.bytes, 0u);
  EXPECT_EQ(+e.type, 0);
  EXPECT_EQ(+e.data, nullptr);
  EXPECT_EQ(+e.flags, kEntryNotStoredData);
  EXPECT_EQ(+e.layout, 1);
  EXPECT_EQ(+table.count, 1);
  // The freed entry still counts, so the next index is 1 and not 0. Indices held elsewhere
  // therefore never come to mean a different entry.
  EXPECT_EQ(table.Add(1, 4, 1), 1);  // indices are never reused
  table.FreeEntry(9);                // beyond the capacity: nothing happens
  table.FreeEntry(kNoIndex);
  EXPECT_EQ(+table.capacity, 8);
}

TEST(DskTable, SetEntryReplacesTheBlockAndRaisesTheCount) {
  CDskTbl table;
  table.Init(8, 8);
  const std::uint16_t index = AddValues(table, {5, 6});
  // Unlike ResizeEntry, SetEntry keeps nothing of the old contents: 5 and 6 are gone and all three
  // elements are zero.
  ASSERT_EQ(table.SetEntry(index, 3, 4, 0x17), 1);
  EXPECT_EQ(Values(table, index), (Values32{0, 0, 0}));
  EXPECT_EQ(+table.Entry(index)->type, 0x17);
  // Only index 0 was in use. Setting index 5 raises the count to 6, so the skipped indices 1 to 4
  // become entries in use without data.
  ASSERT_EQ(table.SetEntry(5, 2, 4, 0x18), 1);
  EXPECT_EQ(+table.count, 6);
  EXPECT_EQ(+table.Entry(5)->index, 5);
  ASSERT_EQ(table.SetEntry(5, 0, 4, 0x18), 1);  // no data for no bytes
  EXPECT_EQ(+table.Entry(5)->data, nullptr);
  // Index 20 does not fit in 8 or 16 entries, so two steps of 8 are added and the capacity ends at
  // 24.
  ASSERT_EQ(table.SetEntry(20, 1, 4, 0x18), 1);  // grows by the step
  EXPECT_EQ(+table.capacity, 24);
}

TEST(DskTable, SetDescriptorTakesOverTheBlock) {
  CDskTbl table;
  table.Init(8, 8);
  AddValues(table, {1});
  // The table becomes the owner of this block when it accepts the descriptor, so the test does not
  // free it.
  auto* block = static_cast<std::uint32_t*>(HeapAllocZeroed(8));
  block[0] = 11;
  block[1] = 12;
  CDskEntry descriptor{};
  // A wrong index on purpose: the table must write the entry's real index over it, as an entry's
  // index field always has to match its place.
  descriptor.index = 77;
  descriptor.count = 2;
  descriptor.bytes = 8;
  descriptor.type = 0x14;
  descriptor.flags = kEntryNotStored;
  descriptor.data = block;
  ASSERT_EQ(table.SetDescriptor(0, descriptor), 1);  // the old block is freed
  EXPECT_EQ(Values(table, 0), (Values32{11, 12}));
  EXPECT_EQ(+table.Entry(0)->index, 0);
  EXPECT_EQ(+table.Entry(0)->flags, kEntryNotStored);
  // An empty descriptor is accepted too. It raises the count from 1 to 4 and still receives its
  // own index.
  ASSERT_EQ(table.SetDescriptor(3, CDskEntry{}), 1);
  EXPECT_EQ(+table.count, 4);
  EXPECT_EQ(+table.Entry(3)->index, 3);
  // Handing an entry its own descriptor keeps its block alive.
  ASSERT_EQ(table.SetDescriptor(0, CDskEntry(*table.Entry(0))), 1);
  // Old and new descriptor share one data pointer here. Freeing the old block without comparing
  // the two would leave these values in freed memory.
  EXPECT_EQ(Values(table, 0), (Values32{11, 12}));
}

// One insertion into {1, 2, 3, 4}: at is the requested position and may lie outside the entry, n
// is the number of elements to add, position is what the call must return, and after is the
// resulting contents.
struct InsertCase {
  std::int32_t at;
  std::uint32_t n;
  std::uint32_t position;
  Values32 after;
};

class InsertElements : public testing::TestWithParam<InsertCase> {};

TEST_P(InsertElements, OpensAZeroedGap) {
  const InsertCase& c = GetParam();
  CDskTbl table;
  table.Init(8, 8);
  // A neighbour at index 0 makes the tested entry index 1, and shows afterwards that the insertion
  // touched only its own entry.
  AddValues(table, {9});
  const std::uint16_t index = AddValues(table, {1, 2, 3, 4}, 0x26);
  table.Entry(index)->flags = kEntryNotStoredData;
  EXPECT_EQ(table.InsertElements(index, 4, c.at, c.n), +c.position);
  EXPECT_EQ(Values(table, index), c.after);
  const CDskEntry& e = *table.Entry(index);
  EXPECT_EQ(+e.index, index);
  EXPECT_EQ(+e.type, 0x26);
  EXPECT_EQ(+e.flags, kEntryNotStoredData);  // how the entry is stored does not change
  EXPECT_EQ(Values(table, 0), (Values32{9}));
  EXPECT_EQ(+table.count, 2);
}

// Inserting 2 at position 1 moves 2, 3, 4 up by two and leaves zeros between. Positions -1 and 99
// both append, and the call returns the position really used, 4. Inserting 0 elements changes
// nothing but still returns the position.
INSTANTIATE_TEST_SUITE_P(Cases, InsertElements,
                         testing::Values(InsertCase{1, 2, 1, {1, 0, 0, 2, 3, 4}},
                                         InsertCase{0, 1, 0, {0, 1, 2, 3, 4}},
                                         InsertCase{4, 1, 4, {1, 2, 3, 4, 0}},
                                         InsertCase{-1, 2, 4, {1, 2, 3, 4, 0, 0}},
                                         InsertCase{99, 1, 4, {1, 2, 3, 4, 0}},
                                         InsertCase{2, 0, 2, {1, 2, 3, 4}}));

TEST(DskTable, InsertElementsIntoAnEntryNotYetMadeCreatesIt) {
  CDskTbl table;
  table.Init(8, 8);
  // Entry 3 does not exist yet, so it is made with two zeroed elements and the count rises to 4.
  // The return value is the position of the gap, not the index of the entry.
  EXPECT_EQ(table.InsertElements(3, 4, 0, 2), 0u);
  EXPECT_EQ(Values(table, 3), (Values32{0, 0}));
  EXPECT_EQ(+table.count, 4);
}

TEST(DskTable, SwapEntryExchangesDescriptorsAndSwapMatchingOnlyEqualTypes) {
  CDskTbl a, b;
  a.Init(8, 8);
  b.Init(8, 8);
  AddValues(a, {1}, 0x29);
  AddValues(a, {2}, 0x20);
  AddValues(a, {3}, 0x29);
  // Freeing resets the type to 0, so this entry no longer matches the 0x29 at the same index in b.
  a.FreeEntry(2);
  AddValues(b, {10}, 0x29);
  AddValues(b, {20}, 0x21);
  AddValues(b, {30}, 0x29);
  // The result is 1 although only index 0 was exchanged: a difference in type skips the pair and
  // is not a failure.
  EXPECT_EQ(a.SwapMatching(b), 1);
  EXPECT_EQ(Values(a, 0), (Values32{10}));
  EXPECT_EQ(Values(b, 0), (Values32{1}));
  EXPECT_EQ(Values(a, 1), (Values32{2}));   // types differ
  EXPECT_EQ(Values(b, 2), (Values32{30}));  // a freed entry has no type

  CDskTbl shorter;
  shorter.Init(8, 8);
  AddValues(shorter, {100}, 0x29);
  // Here a has three entries and the other table one, so the result is 0. Work done before that
  // point is not undone, and callers must expect a partly swapped table.
  EXPECT_EQ(a.SwapMatching(shorter), 0);
  EXPECT_EQ(Values(shorter, 0), (Values32{10}));  // swapped before the end was met

  CDskTbl empty;
  empty.Init(8, 8);
  // The receiving table has no entry 1 yet, so its count rises to 2, and a gets an entry without
  // data in return.
  ASSERT_EQ(a.SwapEntry(empty, 1), 1);
  EXPECT_EQ(Values(empty, 1), (Values32{2}));
  EXPECT_EQ(+empty.count, 2);  // the table owns, and so frees, what it received
  EXPECT_FALSE(a.Exists(1));
}

TEST(DskTable, CopyIsDeep) {
  CDskTbl source;
  source.Init(16, 4);
  const std::uint16_t values = AddValues(source, {1, 2, 3});
  source.Add(0, 57, 0x35);
  source.nodeEntry = values;
  source.view.currentNode = 0;
  source.env.frameTime = 20.0f;
  source.Entry(values)->flags = kEntryNotStored;

  CDskTbl copy;
  // The target starts with another capacity and contents of its own, so the checks show that Copy
  // replaces them and does not merge.
  copy.Init(2, 2);
  AddValues(copy, {42});
  ASSERT_EQ(copy.Copy(source), 1);
  EXPECT_EQ(+copy.count, 2);
  EXPECT_EQ(+copy.capacity, 16);
  EXPECT_EQ(+copy.growStep, 4);
  EXPECT_EQ(+copy.nodeEntry, values);
  EXPECT_EQ(+copy.view.currentNode, 0);
  EXPECT_FLOAT_EQ(copy.env.frameTime, 20.0f);
  EXPECT_EQ(+copy.Entry(values)->flags, kEntryNotStored);
  // Separate blocks are essential: each table frees its own, and a shared one would be freed
  // twice.
  EXPECT_NE(+copy.Entry(values)->data, +source.Entry(values)->data);
  EXPECT_EQ(Values(copy, values), (Values32{1, 2, 3}));
  copy.Records<std::uint32_t>(values)[0] = 99;
  EXPECT_EQ(Values(source, values), (Values32{1, 2, 3}));

  CDskTbl empty;
  // Copying from a table without Init fails, and the target ends up cleared. Its former contents
  // are not kept.
  EXPECT_EQ(copy.Copy(empty), 0);
  EXPECT_EQ(+copy.count, 0);
  EXPECT_EQ(+copy.nodeEntry, kNoIndex);
}

TEST(DskTable, ClearFreesEverythingAndRestoresTheDefaults) {
  CDskTbl table;
  table.Init(8, 8);
  // These fields are moved off their defaults first, otherwise the checks after Clear would pass
  // without it doing anything.
  table.nodeEntry = AddValues(table, {1});
  table.view.currentNode = 3;
  table.env.fogOn = 1;
  table.Clear();
  EXPECT_EQ(+table.entries, nullptr);
  EXPECT_EQ(+table.count, 0);
  EXPECT_EQ(+table.capacity, 0);
  EXPECT_EQ(+table.growStep, 0);
  EXPECT_EQ(+table.nodeEntry, kNoIndex);
  EXPECT_EQ(+table.view.currentNode, kNoIndex);
  EXPECT_EQ(+table.env.fogOn, 0);
  EXPECT_EQ(table.Add(1, 4, 1), kNoIndex);  // no grow step after a clear
}

}  // namespace
