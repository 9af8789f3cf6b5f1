// The directory, view and environment entries: the table's head written as tagged
// values before a save and read back after a load.
#include <bit>
#include <cstring>
#include <span>

#include "vxq/dsk_table.h"

static_assert(std::endian::native == std::endian::little, "tag entries are stored little-endian");

namespace {

#pragma pack(push, 1)
struct Tag16 {
  std::uint16_t tag;
  std::uint16_t value;
};
struct Tag32 {
  std::uint16_t tag;
  std::uint32_t value;
};
#pragma pack(pop)
static_assert(sizeof(Tag16) == 4 && sizeof(Tag32) == 6);

constexpr std::uint16_t kDirectoryOwnTag = 2;
constexpr std::uint32_t kDirectoryElements = 19;

struct SlotTag {
  std::uint16_t tag;
  DskSlot slot;
};

// Slots in the order the directory stores them, after its own element.
constexpr SlotTag kDirectoryTags[] = {
    {24, DskSlot::view},     {10, DskSlot::camera},   {11, DskSlot::object},   {13, DskSlot::node},
    {28, DskSlot::nodeState}, {14, DskSlot::light},   {18, DskSlot::material}, {31, DskSlot::spare31},
    {20, DskSlot::spare20},  {21, DskSlot::spare21},  {22, DskSlot::viewDef},  {23, DskSlot::timeline},
    {25, DskSlot::palette},  {27, DskSlot::fog},      {29, DskSlot::env},      {30, DskSlot::terrain},
    {40, DskSlot::ext},
};
static_assert(std::size(kDirectoryTags) + 2 == kDirectoryElements);

// Tags the directory reader restores: all it stores but 21, and 26 of older files.
constexpr SlotTag kDirectoryReadTags[] = {
    {10, DskSlot::camera},  {11, DskSlot::object},  {13, DskSlot::node},     {14, DskSlot::light},
    {18, DskSlot::material}, {20, DskSlot::spare20}, {22, DskSlot::viewDef}, {23, DskSlot::timeline},
    {24, DskSlot::view},    {25, DskSlot::palette}, {26, DskSlot::ambient},  {27, DskSlot::fog},
    {28, DskSlot::nodeState}, {29, DskSlot::env},   {30, DskSlot::terrain},  {31, DskSlot::spare31},
    {40, DskSlot::ext},
};

struct FieldTag {
  std::uint16_t tag;
  std::size_t offset;
};

constexpr FieldTag kViewTags[] = {
    {30, offsetof(CDskView, currentNode)},   {31, offsetof(CDskView, reservedB)},
    {32, offsetof(CDskView, reservedC)},     {33, offsetof(CDskView, currentCamera)},
    {34, offsetof(CDskView, viewDef)},       {35, offsetof(CDskView, reservedA)},
};

// Float fields keep their bit pattern.
constexpr FieldTag kEnvTags[] = {
    {1, offsetof(CDskEnv, value1)},      {2, offsetof(CDskEnv, value2)},     {3, offsetof(CDskEnv, value3)},
    {4, offsetof(CDskEnv, value4)},      {5, offsetof(CDskEnv, fogOn)},      {6, offsetof(CDskEnv, value6)},
    {7, offsetof(CDskEnv, value7)},      {20, offsetof(CDskEnv, rateCheck)}, {21, offsetof(CDskEnv, frameTime)},
    {30, offsetof(CDskEnv, value30)},    {31, offsetof(CDskEnv, value31)},   {32, offsetof(CDskEnv, value32)},
    {50, offsetof(CDskEnv, ambientBoost)},
};

// Makes the slot's entry `elements` x `size` bytes of `type`: re-made in place when it
// exists, else appended and stored in the slot. 0 when it cannot be made.
int MakeTagEntry(CDskTbl& table, DskSlot slot, std::uint32_t elements, std::uint32_t size, std::uint16_t type) {
  const std::uint16_t index = table.GetSlot(slot);
  if (table.Exists(index)) return table.SetEntry(index, elements, size, type);
  const std::uint16_t added = table.Add(elements, size, type);
  if (added == kNoIndex) return 0;
  table.SetSlot(slot, added);
  return 1;
}

template <typename Tag, typename Field>
void WriteFields(std::span<Tag> out, const void* head, std::span<const FieldTag> fields) {
  for (std::size_t i = 0; i < fields.size() && i < out.size(); ++i) {
    Field value;
    std::memcpy(&value, static_cast<const char*>(head) + fields[i].offset, sizeof value);
    out[i] = {fields[i].tag, value};
  }
}

template <typename Tag, typename Field>
void ReadFields(std::span<const Tag> in, void* head, std::span<const FieldTag> fields) {
  for (const Tag& element : in) {
    for (const FieldTag& field : fields) {
      if (element.tag != field.tag) continue;
      const Field value = element.value;
      std::memcpy(static_cast<char*>(head) + field.offset, &value, sizeof value);
    }
  }
}

}  // namespace

int CDskTbl::SyncDirectory(int load) {
  if (load) {
    if (!Exists(directoryEntry)) return 0;
    for (const Tag16& element : Records<Tag16>(directoryEntry)) {
      for (const SlotTag& known : kDirectoryReadTags)
        if (element.tag == known.tag) SetSlot(known.slot, element.value);
    }
    // A save rewrites the three tag entries one after another: an entry named by two of
    // them would keep only the last one's tags, and be read as both when loaded.
    if (viewEntry == directoryEntry) viewEntry = kNoIndex;
    if (envEntry == directoryEntry || envEntry == viewEntry) envEntry = kNoIndex;
    return 1;
  }
  if (!MakeTagEntry(*this, DskSlot::directory, kDirectoryElements, sizeof(Tag16), kEntryTagTable)) return 0;
  std::span<Tag16> out = Records<Tag16>(directoryEntry);
  out[0] = {kDirectoryOwnTag, directoryEntry};
  for (std::size_t i = 0; i < std::size(kDirectoryTags); ++i)
    out[i + 1] = {kDirectoryTags[i].tag, GetSlot(kDirectoryTags[i].slot)};
  out[kDirectoryElements - 1] = {0, 0};
  return 1;
}

int CDskTbl::SyncView(int load) {
  if (load) {
    ReadFields<Tag16, std::uint16_t>(Records<Tag16>(viewEntry), &view, kViewTags);
    return 1;
  }
  if (!MakeTagEntry(*this, DskSlot::view, std::size(kViewTags), sizeof(Tag16), kEntryTagTable)) return 0;
  WriteFields<Tag16, std::uint16_t>(Records<Tag16>(viewEntry), &view, kViewTags);
  return 1;
}

int CDskTbl::SyncEnv(int load) {
  if (load) {
    ReadFields<Tag32, std::uint32_t>(Records<Tag32>(envEntry), &env, kEnvTags);
    return 1;
  }
  if (!MakeTagEntry(*this, DskSlot::env, std::size(kEnvTags), sizeof(Tag32), kEntryEnvironment)) return 0;
  WriteFields<Tag32, std::uint32_t>(Records<Tag32>(envEntry), &env, kEnvTags);
  return 1;
}
