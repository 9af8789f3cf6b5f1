#include "vxq/dsk_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/trace.h"
#include "platform/heap.h"

namespace {

constexpr std::uint32_t kMaxCapacity = 0xFFFF;
constexpr std::uint16_t kTempCapacity = 8192;

// count x elementSize, or false when it does not fit the 32-bit byte size.
bool BlockSize(std::uint32_t count, std::uint32_t elementSize, std::uint32_t& bytes) {
  const std::uint64_t total = static_cast<std::uint64_t>(count) * elementSize;
  if (total > 0xFFFFFFFFu) return false;
  bytes = static_cast<std::uint32_t>(total);
  return true;
}

// A block of `bytes`, zeroed unless told; null for 0 bytes. `ok` is false only when
// memory is short.
void* AllocBlock(std::uint32_t bytes, bool& ok, bool zeroed = true) {
  if (bytes == 0) {
    ok = true;
    return nullptr;
  }
  void* p = zeroed ? HeapAllocZeroed(bytes) : HeapAllocUncleared(bytes);
  ok = p != nullptr;
  return p;
}

}  // namespace

void CDskView::SetDefaults() {
  currentCamera = 0;
  currentNode = kNoIndex;
  reservedA = kNoIndex;
  reservedB = kNoIndex;
  viewDef = 0;
  reservedC = 1;
}

void CDskEnv::SetDefaults() {
  value1 = 1;
  value2 = 0;
  value3 = 1;
  value4 = 0;
  fogOn = 0;
  value6 = 0;
  ambientBoost = 0.25f;
  rateCheck = 1;
  frameTime = 40.0f;
  value31 = 0;
  value30 = 0;
  value32 = 1000.0f;
  value7 = 0;
}

CDskTbl::CDskTbl() : count(0), capacity(0), growStep(0), entries(nullptr) {
  for (int i = 0; i < kDskSlotCount; ++i) SetSlot(static_cast<DskSlot>(i), kNoIndex);
  view.SetDefaults();
  env.SetDefaults();
}

CDskTbl::~CDskTbl() { Clear(); }

std::uint16_t CDskTbl::GetSlot(DskSlot slot) const {
  std::uint16_t value;
  std::memcpy(&value, reinterpret_cast<const char*>(this) + 2 * static_cast<int>(slot), 2);
  return value;
}

void CDskTbl::SetSlot(DskSlot slot, std::uint16_t value) {
  std::memcpy(reinterpret_cast<char*>(this) + 2 * static_cast<int>(slot), &value, 2);
}

int CDskTbl::Init(std::uint16_t newCapacity, std::uint16_t newGrowStep) {
  Clear();
  growStep = newGrowStep;
  if (newCapacity == 0) return 1;
  entries = static_cast<CDskEntry*>(HeapAllocZeroed(std::size_t{newCapacity} * sizeof(CDskEntry)));
  if (!entries) return 0;
  capacity = newCapacity;
  return 1;
}

void CDskTbl::Clear() {
  if (entries) {
    const std::uint16_t used = std::min(count, capacity);
    // A table is often freed to load the next of like size: the heap keeps its memory
    // for that one instead of handing it back and faulting it in again.
    std::size_t bytes = 0;
    for (std::uint16_t i = 0; i < used; ++i) bytes += entries[i].bytes;
    KeepFreedBytesAtLeast(bytes);
    for (std::uint16_t i = 0; i < used; ++i) FreeEntry(i);
    HeapFree(entries);
    entries = nullptr;
  }
  count = capacity = growStep = 0;
  for (int i = 0; i < kDskSlotCount; ++i) SetSlot(static_cast<DskSlot>(i), kNoIndex);
  view.SetDefaults();
  env.SetDefaults();
}

int CDskTbl::Realloc(std::uint16_t index) {
  if (index == kNoIndex) return 0;
  if (entries && index < capacity) return 1;
  TraceMessage("DSK Realloc index = %d  Size = %d\n", index, capacity);
  if (growStep == 0) return 0;
  std::uint32_t newCapacity = capacity;
  while (newCapacity <= index) newCapacity += growStep;
  // Capacities are u16: a step past the last index stops at 65535 instead of wrapping.
  newCapacity = std::min(newCapacity, kMaxCapacity);
  // The heap keeps the old descriptors, zero-fills the new ones and leaves the old array
  // untouched when memory is short.
  auto* grown = static_cast<CDskEntry*>(HeapReallocZeroed(entries, newCapacity * sizeof(CDskEntry)));
  if (!grown) return 0;
  entries = grown;
  capacity = static_cast<std::uint16_t>(newCapacity);
  return 1;
}

std::uint16_t CDskTbl::Add(std::uint32_t elementCount, std::uint32_t elementSize, std::uint16_t type) {
  return AddBlock(elementCount, elementSize, type, true);
}

std::uint16_t CDskTbl::AddUncleared(std::uint32_t elementCount, std::uint32_t elementSize, std::uint16_t type) {
  return AddBlock(elementCount, elementSize, type, false);
}

std::uint16_t CDskTbl::AddBlock(std::uint32_t elementCount, std::uint32_t elementSize, std::uint16_t type,
                                bool zeroed) {
  const std::uint16_t index = count;
  std::uint32_t bytes;
  if (!BlockSize(elementCount, elementSize, bytes) || !Realloc(index)) return kNoIndex;
  bool ok;
  void* data = AllocBlock(bytes, ok, zeroed);
  if (!ok) return kNoIndex;
  CDskEntry& e = entries[index];
  e.index = index;
  e.count = elementCount;
  e.bytes = bytes;
  e.type = type & 0xFF;
  e.data = data;
  ++count;
  return index;
}

void CDskTbl::FreeEntry(std::uint16_t index) {
  if (index == kNoIndex || !entries || index >= capacity) return;
  CDskEntry& e = entries[index];
  HeapFree(e.data);
  e.data = nullptr;
  e.count = 0;
  e.bytes = 0;
  e.type = 0;
}

int CDskTbl::SetEntry(std::uint16_t index, std::uint32_t elementCount, std::uint32_t elementSize,
                      std::uint16_t type) {
  std::uint32_t bytes;
  if (!BlockSize(elementCount, elementSize, bytes) || !Realloc(index)) return 0;
  // The new block is had before the old one goes, so a failure leaves the entry intact.
  bool ok;
  void* data = AllocBlock(bytes, ok);
  if (!ok) return 0;
  if (count <= index) count = index + 1;
  CDskEntry& e = entries[index];
  HeapFree(e.data);
  e.index = index;
  e.count = elementCount;
  e.bytes = bytes;
  e.type = type & 0xFF;
  e.data = data;
  return 1;
}

int CDskTbl::SetDescriptor(std::uint16_t index, const CDskEntry& descriptor) {
  if (!Realloc(index)) return 0;
  if (count <= index) count = index + 1;
  CDskEntry& e = entries[index];
  // Handing the table its own descriptor back must not free the block it keeps.
  if (e.data != descriptor.data) HeapFree(e.data);
  e = descriptor;
  e.index = index;
  return 1;
}

std::uint32_t CDskTbl::InsertElements(std::uint16_t index, std::uint32_t elementSize, std::int32_t at,
                                      std::uint32_t n) {
  if (index == kNoIndex) return kNoIndex;
  const CDskEntry* old = Entry(index);
  const std::uint32_t oldCount = old ? old->count : 0;
  const std::uint32_t oldBytes = old && old->data ? old->bytes : 0;
  const std::uint32_t position = at < 0 || static_cast<std::uint32_t>(at) > oldCount ? oldCount
                                                                                     : static_cast<std::uint32_t>(at);
  const std::uint64_t newCount = std::uint64_t{oldCount} + n;
  std::uint32_t newBytes;
  if (newCount > 0xFFFFFFFFu || !BlockSize(static_cast<std::uint32_t>(newCount), elementSize, newBytes))
    return kNoIndex;

  CDskTbl temp;
  if (!temp.Init(kTempCapacity, kTempCapacity) ||
      !temp.SetEntry(index, static_cast<std::uint32_t>(newCount), elementSize, old ? old->type : 0))
    return kNoIndex;
  CDskEntry& fresh = temp.entries[index];
  if (old) {
    // The entry keeps its storage flags and layout; only its block grows.
    fresh.flags = old->flags;
    fresh.layout = old->layout;
  }
  // Copy around the gap, never reading past the old block.
  auto* dst = static_cast<char*>(fresh.data);
  const auto* src = static_cast<const char*>(old ? old->data : nullptr);
  const std::uint64_t split = std::min<std::uint64_t>(std::uint64_t{position} * elementSize, oldBytes);
  const std::uint64_t tail =
      std::min<std::uint64_t>(std::uint64_t{oldCount - position} * elementSize, oldBytes - split);
  const std::uint64_t tailDest = (std::uint64_t{position} + n) * elementSize;
  if (split) std::memcpy(dst, src, split);
  if (tail && tailDest + tail <= newBytes) std::memcpy(dst + tailDest, src + split, tail);
  // An entry not yet made may lie past this table's capacity, which can fail to grow.
  if (!SwapEntry(temp, index)) return kNoIndex;
  return position;
}

int CDskTbl::ResizeEntry(std::uint16_t index, std::uint32_t elementCount, std::uint32_t elementSize) {
  CDskEntry* e = Entry(index);
  std::uint32_t bytes;
  if (!e || !e->data || !BlockSize(elementCount, elementSize, bytes) || bytes == 0) return 0;
  const std::size_t room = HeapBlockSize(e->data);
  if (bytes <= e->bytes || bytes > room) {
    // A block that must grow at least doubles, so that appending element after element
    // moves no more bytes in all than the entry ends up holding.
    const std::size_t wanted = bytes > e->bytes ? std::max<std::size_t>(bytes, 2 * room) : bytes;
    void* data = HeapReallocZeroed(e->data, wanted);
    if (!data) return 0;
    e->data = data;
  } else {
    // The room past the entry's bytes held something before: it is zeroed as new bytes are.
    std::memset(static_cast<char*>(e->data) + e->bytes, 0, bytes - e->bytes);
  }
  e->count = elementCount;
  e->bytes = bytes;
  return 1;
}

int CDskTbl::SwapEntry(CDskTbl& other, std::uint16_t index) {
  if (!Realloc(index) || !other.Realloc(index)) return 0;
  std::swap(entries[index], other.entries[index]);
  // Both tables must see (and later free) whatever block now sits at the index.
  if (count <= index) count = index + 1;
  if (other.count <= index) other.count = index + 1;
  return 1;
}

int CDskTbl::SwapMatching(CDskTbl& other) {
  for (std::uint16_t i = 0; i < count; ++i) {
    if (i >= other.count) return 0;
    const std::uint16_t type = entries[i].type;
    if (type != 0 && type == other.entries[i].type) SwapEntry(other, i);
  }
  return 1;
}

int CDskTbl::Copy(const CDskTbl& source) {
  if (&source == this) return capacity != 0;
  Clear();
  if (source.capacity == 0 || !source.entries) return 0;
  entries = static_cast<CDskEntry*>(HeapAllocZeroed(std::size_t{source.capacity} * sizeof(CDskEntry)));
  if (!entries) return 0;
  // Slots, view and environment, then the counters.
  std::memcpy(static_cast<void*>(this), static_cast<const void*>(&source), offsetof(CDskTbl, count));
  capacity = source.capacity;
  growStep = source.growStep;
  count = std::min(source.count, source.capacity);
  for (std::uint16_t i = 0; i < count; ++i) {
    const CDskEntry& from = source.entries[i];
    CDskEntry& to = entries[i];
    to = from;
    to.data = nullptr;
    if (!from.data || from.bytes == 0) continue;
    to.data = HeapAllocZeroed(from.bytes);
    if (!to.data) {
      // The copy stays partial but never points at the source's block.
      to.count = 0;
      to.bytes = 0;
      return 0;
    }
    std::memcpy(to.data, from.data, from.bytes);
  }
  return 1;
}
