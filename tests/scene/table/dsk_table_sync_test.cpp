// The directory, view and environment entries: their stored layout and the way back.
// Fields of packed records are compared as copies (unary +): gtest would otherwise bind
// references to unaligned memory.
#include <cstring>

#include <gtest/gtest.h>

#include "table_fixture.h"
#include "vxq/dsk_table.h"

namespace {

#pragma pack(push, 1)
// Checks how CDskTbl stores its slots, view and environment as lists of tagged values and reads
// them back. Calling a Sync method with 0 saves the members into an entry, and with 1 loads them
// from it. The tests set members, save, compare the raw records through the packed structs here,
// wipe the members and load again. A load finds its entry through the matching index member, so
// that index has to survive the wipe.
struct Tag16 {
  std::uint16_t tag;
  std::uint16_t value;
};
// Six bytes only because of the packing; unpacked, the value would be aligned and the records
// would no longer match the stored ones.
struct Tag32 {
  std::uint16_t tag;
  std::uint32_t value;
};
#pragma pack(pop)

// Turns an entry into integer pairs so one comparison covers its tags, values and order.
std::vector<std::pair<int, int>> Tags16(const CDskTbl& table, std::uint16_t index) {
  std::vector<std::pair<int, int>> out;
  for (const Tag16& t : table.Records<Tag16>(index)) out.emplace_back(t.tag, t.value);
  return out;
}

// A table whose slots all name distinct made-up entries 100 + slot.
void FillSlots(CDskTbl& table) {
  for (int i = 0; i < kDskSlotCount; ++i) table.SetSlot(static_cast<DskSlot>(i), 100 + i);
  // The directory must name no entry yet, so that saving adds a new one instead of re-making entry
  // 100.
  table.directoryEntry = kNoIndex;
}

TEST(DskTableSync, DirectoryStoresEverySlotUnderItsTag) {
  CDskTbl table;
  table.Init(8, 8);
  // Takes index 0, so the directory lands at 1 and its own index can be told from a zero.
  AddValues(table, {0});
  FillSlots(table);
  ASSERT_EQ(table.SyncDirectory(0), 1);
  EXPECT_EQ(+table.directoryEntry, 1);
  EXPECT_EQ(+table.Entry(1)->type, 0x3C);
  // Tag 2 holds the directory's own index, the others 100 plus their slot number. Slot 15 is not
  // stored, so 115 is absent, and {0, 0} closes the list.
  const std::vector<std::pair<int, int>> expected = {
      {2, 1},    {24, 113}, {10, 101}, {11, 102}, {13, 103}, {28, 104}, {14, 106},
      {18, 107}, {31, 108}, {20, 109}, {21, 110}, {22, 111}, {23, 112}, {25, 114},
      {27, 116}, {29, 117}, {30, 105}, {40, 118}, {0, 0}};
  EXPECT_EQ(Tags16(table, 1), expected);

  // A second save re-makes the same entry in place.
  table.cameraEntry = 7;
  ASSERT_EQ(table.SyncDirectory(0), 1);
  EXPECT_EQ(+table.directoryEntry, 1);
  EXPECT_EQ(+table.count, 2);
  EXPECT_EQ(Tags16(table, 1)[2], std::make_pair(10, 7));
}

TEST(DskTableSync, LoadRestoresEverySlotButSpare21) {
  CDskTbl table;
  table.Init(8, 8);
  FillSlots(table);
  ASSERT_EQ(table.SyncDirectory(0), 1);
  // The wipe below clears this index too, and without it the load would have no entry to read.
  const std::uint16_t directory = table.directoryEntry;
  for (int i = 0; i < kDskSlotCount; ++i) table.SetSlot(static_cast<DskSlot>(i), kNoIndex);
  table.directoryEntry = directory;
  ASSERT_EQ(table.SyncDirectory(1), 1);
  // Slot 0 is the directory itself, which is checked after the loop.
  for (int i = 1; i < kDskSlotCount; ++i) {
    const auto slot = static_cast<DskSlot>(i);
    // Both stay unset. The saved list has no tag 26, the one that fills ambientEntry in the next
    // test.
    if (slot == DskSlot::spare21 || slot == DskSlot::ambient) {
      EXPECT_EQ(table.GetSlot(slot), kNoIndex) << i;
    } else {
      // These indices lie far beyond the table's single entry; loading takes them over without
      // checking that they exist.
      EXPECT_EQ(table.GetSlot(slot), 100 + i) << i;
    }
  }
  EXPECT_EQ(+table.directoryEntry, directory);
}

TEST(DskTableSync, OlderDirectoryTagSetsTheAmbientEntry) {
  CDskTbl table;
  table.Init(8, 8);
  table.directoryEntry = table.Add(3, sizeof(Tag16), 0x3C);
  Tag16* tags = table.Records<Tag16>(table.directoryEntry).data();
  // The stored 55 is ignored: the directory keeps the index it was found under. The unknown tag 99
  // does not fail the load either.
  tags[0] = {2, 55};
  tags[1] = {26, 4};
  tags[2] = {99, 5};
  ASSERT_EQ(table.SyncDirectory(1), 1);
  EXPECT_EQ(+table.ambientEntry, 4);
  EXPECT_EQ(+table.directoryEntry, 0);  // its own tag is skipped

  CDskTbl missing;
  missing.Init(8, 8);
  // A missing directory fails the load, whereas a missing view or environment entry loads as
  // defaults and returns 1.
  EXPECT_EQ(missing.SyncDirectory(1), 0);
}

TEST(DskTableSync, TagSlotsNamingTheDirectoryOrEachOtherAreDropped) {
  // Each case: the view and environment tags as the directory names them.
  const struct {
    std::uint16_t view, env;
    std::uint16_t keptView, keptEnv;
  } cases[] = {
      {0, 1, kNoIndex, 1},  // the view on the directory
      {1, 0, 1, kNoIndex},  // the environment on the directory
      {1, 1, 1, kNoIndex},  // the environment on the view
      {1, 2, 1, 2},
  };
  for (const auto& c : cases) {
    CDskTbl table;
    table.Init(8, 8);
    // As the first entry of the table it gets index 0, which is what the zeros in the cases refer
    // to.
    table.directoryEntry = table.Add(3, sizeof(Tag16), 0x3C);
    Tag16* tags = table.Records<Tag16>(table.directoryEntry).data();
    tags[0] = {2, 0};
    tags[1] = {24, c.view};
    tags[2] = {29, c.env};
    ASSERT_EQ(table.SyncDirectory(1), 1);
    EXPECT_EQ(+table.viewEntry, c.keptView) << c.view << " " << c.env;
    EXPECT_EQ(+table.envEntry, c.keptEnv) << c.view << " " << c.env;
  }
}

TEST(DskTableSync, ViewEntryLayoutAndWayBack) {
  CDskTbl table;
  table.Init(8, 8);
  // Six different values, so two fields swapped on the way out or back would show.
  table.view = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(table.SyncView(0), 1);
  ASSERT_NE(+table.viewEntry, kNoIndex);
  // Tags rise in stored order but do not follow member order: tag 30 is currentNode, 31 reservedB
  // and 33 currentCamera.
  const std::vector<std::pair<int, int>> expected = {{30, 2}, {31, 4}, {32, 6}, {33, 1}, {34, 5}, {35, 3}};
  EXPECT_EQ(Tags16(table, table.viewEntry), expected);
  // Wipes the members, so what the load yields can only come from the entry.
  table.view.SetDefaults();
  ASSERT_EQ(table.SyncView(1), 1);
  EXPECT_EQ(+table.view.currentCamera, 1);
  EXPECT_EQ(+table.view.currentNode, 2);
  EXPECT_EQ(+table.view.reservedA, 3);
  EXPECT_EQ(+table.view.reservedB, 4);
  EXPECT_EQ(+table.view.viewDef, 5);
  EXPECT_EQ(+table.view.reservedC, 6);

  CDskTbl missing;
  missing.Init(8, 8);
  EXPECT_EQ(missing.SyncView(1), 1);
  EXPECT_EQ(+missing.view.currentNode, kNoIndex);
}

TEST(DskTableSync, EnvironmentKeepsFloatBitPatterns) {
  CDskTbl table;
  table.Init(8, 8);
  table.env.frameTime = 33.5f;
  table.env.ambientBoost = 0.0f;
  table.env.fogOn = 1;
  table.env.value7 = -7;
  table.env.value32 = 2.5f;
  ASSERT_EQ(table.SyncEnv(0), 1);
  const auto tags = table.Records<Tag32>(table.envEntry);
  ASSERT_EQ(tags.size(), 13u);
  // 13 records of 6 bytes each.
  EXPECT_EQ(+table.Entry(table.envEntry)->bytes, 78u);
  EXPECT_EQ(+table.Entry(table.envEntry)->type, 0x3D);
  const int order[] = {1, 2, 3, 4, 5, 6, 7, 20, 21, 30, 31, 32, 50};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(+tags[i].tag, order[i]);
  std::uint32_t bits;
  const float frameTime = 33.5f;
  // Tag 21 holds the float's bits, not a converted number, so 33.5 keeps its fraction.
  std::memcpy(&bits, &frameTime, 4);
  EXPECT_EQ(+tags[8].value, bits);
  // A negative value is stored as its 32-bit pattern and comes back as -7.
  EXPECT_EQ(+tags[6].value, static_cast<std::uint32_t>(-7));

  table.env.SetDefaults();
  ASSERT_EQ(table.SyncEnv(1), 1);
  EXPECT_FLOAT_EQ(table.env.frameTime, 33.5f);
  EXPECT_FLOAT_EQ(table.env.ambientBoost, 0.0f);
  EXPECT_EQ(+table.env.fogOn, 1);
  EXPECT_EQ(+table.env.value7, -7);
  EXPECT_FLOAT_EQ(table.env.value32, 2.5f);
  EXPECT_EQ(+table.env.value1, 1);

  CDskTbl missing;
  missing.Init(8, 8);
  EXPECT_EQ(missing.SyncEnv(1), 1);
  EXPECT_FLOAT_EQ(missing.env.frameTime, 40.0f);
}

TEST(DskTableSync, SaveFailsOnlyWhenTheEntryCannotBeMade) {
  CDskTbl table;
  // Room for one entry and no growth step, so after AddValues no further entry can be added.
  table.Init(1, 0);
  AddValues(table, {1});
  EXPECT_EQ(table.SyncDirectory(0), 0);
  EXPECT_EQ(table.SyncView(0), 0);
  EXPECT_EQ(table.SyncEnv(0), 0);
  EXPECT_EQ(+table.directoryEntry, kNoIndex);
}

}  // namespace
