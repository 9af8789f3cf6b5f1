// The scene table: a growable array of typed data blocks (entries, zero-filled unless
// their maker writes every byte) named by packed descriptors, with the well-known slots,
// view state and environment of a scene.
// One binary layout shared by the program and both plug-ins; every data block and the
// descriptor array come from the platform heap (platform/heap.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "vxq/entry_types.h"

class CDskFileBase;

#pragma pack(push, 1)

// Describes one entry. In memory `data` is a full pointer (23 bytes); the stored form is
// CDskEntryStored.
struct CDskEntry {
  std::uint16_t index;   // the entry's own index
  std::uint32_t count;   // elements
  std::uint32_t bytes;   // size of the data block (count x element size)
  std::uint16_t type;    // entry type, low byte
  std::uint16_t flags;   // kEntryNotStoredData, kEntryNotStored
  std::uint8_t layout;   // 1 for node and camera entries in the current layout, set when written
  void* data;            // null when bytes is 0

  // The entry's records in the binary 3D file: its descriptor, then its data. Both
  // return 1 on success; defined with the file's reader and writer (scene/binary3d).
  int Write(CDskFileBase& file);
  int ReadData(CDskFileBase& file);
};
static_assert(sizeof(CDskEntry) == 15 + sizeof(void*));
static_assert(offsetof(CDskEntry, type) == 10 && offsetof(CDskEntry, layout) == 14);
static_assert(offsetof(CDskEntry, data) == 15);

// Descriptor flag bits.
constexpr std::uint16_t kEntryNotStoredData = 1u << 0;  // only allocated (zeroed) when loaded
constexpr std::uint16_t kEntryNotStored = 1u << 1;      // not stored at all

// The stored descriptor (19 bytes, record body of code 100 in the binary 3D file): `data`
// is a meaningless 32-bit value there.
struct CDskEntryStored {
  std::uint16_t index;
  std::uint32_t count;
  std::uint32_t bytes;
  std::uint16_t type;
  std::uint16_t flags;
  std::uint8_t layout;
  std::uint32_t data;
};
static_assert(sizeof(CDskEntryStored) == 19);

// The table's view state.
struct CDskView {
  std::uint16_t currentCamera;  // camera record
  std::uint16_t currentNode;    // node moved by navigation
  std::uint16_t reservedA;
  std::uint16_t reservedB;
  std::uint16_t viewDef;        // active viewdef record
  std::uint16_t reservedC;

  void SetDefaults();
};
static_assert(sizeof(CDskView) == 12);

// The table's environment and timing. Fields named value* are stored and restored only.
struct CDskEnv {
  std::int32_t value1;
  std::int32_t value2;
  std::int32_t value3;
  std::int32_t value4;
  std::int32_t fogOn;
  std::int32_t value6;
  float ambientBoost;   // moves the ambient colour toward white once, then set to 0
  std::int32_t rateCheck;
  float frameTime;      // milliseconds per frame
  std::int32_t value31;
  std::int32_t value30;
  float value32;
  std::int32_t value7;

  void SetDefaults();
};
static_assert(sizeof(CDskEnv) == 52);

// Slot positions in the head, in order (also the order of CDskTbl's slot fields).
enum class DskSlot : int {
  directory, camera, object, node, nodeState, terrain, light, material, spare31, spare20,
  spare21, viewDef, timeline, view, palette, ambient, fog, env, ext
};
constexpr int kDskSlotCount = 19;

class CDskTbl {
 public:
  // Slots: each the index of an entry or kNoIndex.
  std::uint16_t directoryEntry;
  std::uint16_t cameraEntry;
  std::uint16_t objectEntry;
  std::uint16_t nodeEntry;
  std::uint16_t nodeStateEntry;
  std::uint16_t terrainEntry;
  std::uint16_t lightEntry;
  std::uint16_t materialEntry;
  std::uint16_t spareEntry31;
  std::uint16_t spareEntry20;
  std::uint16_t spareEntry21;
  std::uint16_t viewDefEntry;
  std::uint16_t timelineEntry;
  std::uint16_t viewEntry;
  std::uint16_t paletteEntry;
  std::uint16_t ambientEntry;
  std::uint16_t fogEntry;
  std::uint16_t envEntry;
  std::uint16_t extEntry;
  CDskView view;
  CDskEnv env;
  std::uint16_t count;     // descriptors in use (highest index + 1)
  std::uint16_t capacity;  // descriptors allocated
  std::uint16_t growStep;  // descriptors added per growth step
  CDskEntry* entries;      // `capacity` descriptors

  // Slots none, view and environment defaults, no descriptors: call Init before use.
  CDskTbl();
  ~CDskTbl();
  CDskTbl(const CDskTbl&) = delete;
  CDskTbl& operator=(const CDskTbl&) = delete;

  // Clear, then an empty array of `capacity` descriptors. 0 when the array cannot be had.
  int Init(std::uint16_t capacity, std::uint16_t growStep);
  // Frees every entry and the array; slots none, view and environment defaults.
  void Clear();
  // Makes room for descriptor `index`. 0 (table unchanged) when the index is kNoIndex,
  // growStep is 0, the capacity would pass 65535, or memory is short.
  int Realloc(std::uint16_t index);
  // Appends an entry of `count` zeroed elements; its index, or kNoIndex on failure.
  std::uint16_t Add(std::uint32_t count, std::uint32_t elementSize, std::uint16_t type);
  // The same with the elements left uncleared, for a caller that writes every byte.
  std::uint16_t AddUncleared(std::uint32_t count, std::uint32_t elementSize, std::uint16_t type);
  // Frees the data of an entry and zeroes its count, bytes and type; the index stays used.
  void FreeEntry(std::uint16_t index);
  // (Re)makes the entry at `index` with `count` zeroed elements, freeing its old data.
  int SetEntry(std::uint16_t index, std::uint32_t count, std::uint32_t elementSize, std::uint16_t type);
  // Puts a descriptor (and so its data block, which the table takes over) at `index`.
  int SetDescriptor(std::uint16_t index, const CDskEntry& descriptor);
  // Opens n zeroed elements at position `at` of an entry (at < 0 or past its end:
  // appended). Returns the position used, kNoIndex on failure (entry unchanged).
  std::uint32_t InsertElements(std::uint16_t index, std::uint32_t elementSize, std::int32_t at, std::uint32_t n);
  // Makes an existing entry `count` elements of `elementSize` bytes, keeping the bytes it
  // holds (up to the new size) and zeroing the rest. A growing block takes room for as
  // much again (the entry's bytes stay exact), so appending one element at a time does not copy the
  // whole entry each time. 0 (entry unchanged) when the entry does not exist or memory is
  // short.
  int ResizeEntry(std::uint16_t index, std::uint32_t count, std::uint32_t elementSize);
  // Exchanges the descriptors of the two tables at `index`.
  int SwapEntry(CDskTbl& other, std::uint16_t index);
  // SwapEntry at every index where both tables hold an entry of the same non-zero type;
  // 0 when `other` has fewer entries than this table.
  int SwapMatching(CDskTbl& other);
  // Becomes a deep copy of `source`. 0 when the source is empty or memory is short; a
  // partial copy then owns every block it holds and shares none with the source.
  int Copy(const CDskTbl& source);

  // load 0: writes the slots / view / environment into their tag entry (made when
  // missing; 0 only when it cannot be made). load 1: reads them back from it (the
  // directory reader gives 0 when its entry is missing; the others give 1).
  int SyncDirectory(int load);
  int SyncView(int load);
  int SyncEnv(int load);

  // The binary 3D file (defined in scene/binary3d). With `block`, the record stream is
  // written to or read from that memory and no file is touched; otherwise `path` names
  // the scene archive (or, for a load, a plain record file). 1 on success; a failed save
  // leaves the old file as it was, a failed load leaves the table cleared.
  int Save(const char* path, std::vector<std::uint8_t>* block);
  int Load(const char* path, const std::vector<std::uint8_t>* block);

  // Sets noClip and fixedPriority on drawable nodes named ">>..." or "<<..." and on every
  // drawable node below them, walking from node `first` and its siblings.
  void MarkOverlayNodes(std::uint16_t first, int inherit);

  // The descriptor at `index`, or null when the index is not below count and capacity.
  CDskEntry* Entry(std::uint16_t index) {
    return entries && index < count && index < capacity ? &entries[index] : nullptr;
  }
  const CDskEntry* Entry(std::uint16_t index) const { return const_cast<CDskTbl*>(this)->Entry(index); }
  // True when the entry exists: a valid index whose count and bytes are non-zero.
  bool Exists(std::uint16_t index) const {
    const CDskEntry* e = Entry(index);
    return e && e->count != 0 && e->bytes != 0 && e->data != nullptr;
  }
  // The whole elements of type T that the entry's block holds (empty when it does not
  // exist): at most `count`, and never past `bytes`.
  template <typename T>
  std::span<T> Records(std::uint16_t index) {
    const CDskEntry* e = Exists(index) ? Entry(index) : nullptr;
    if (!e) return {};
    const std::uint32_t whole = e->bytes / sizeof(T);
    return {static_cast<T*>(e->data), e->count < whole ? e->count : whole};
  }
  template <typename T>
  std::span<const T> Records(std::uint16_t index) const {
    return const_cast<CDskTbl*>(this)->Records<T>(index);
  }

  std::uint16_t GetSlot(DskSlot slot) const;
  void SetSlot(DskSlot slot, std::uint16_t value);

 private:
  std::uint16_t AddBlock(std::uint32_t count, std::uint32_t elementSize, std::uint16_t type, bool zeroed);
};

#pragma pack(pop)

static_assert(offsetof(CDskTbl, extEntry) == 36 && offsetof(CDskTbl, view) == 38);
static_assert(offsetof(CDskTbl, env) == 50 && offsetof(CDskTbl, count) == 102);
static_assert(offsetof(CDskTbl, entries) == 108);
