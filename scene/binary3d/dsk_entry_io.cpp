// One entry's records in the binary 3D file: the 19-byte descriptor and the data record,
// with the older node, camera and light layouts converted while reading.
#include <cstring>
#include <vector>

#include "platform/heap.h"
#include "scene/binary3d/dsk_files.h"
#include "scene/binary3d/older_layouts.h"
#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"

namespace {

// Zero-filled entries are only allocated, never read: their size is bounded so a few
// bytes of file cannot ask for gigabytes.
constexpr std::uint64_t kMaxZeroFilledBytes = 64u << 20;

bool IsConvertedKind(std::uint16_t type) {
  const std::uint16_t t = type & 0xFF;
  return t == kEntryNodes || t == kEntryCameras || t == kEntryLights || t == kEntryTerrains;
}

std::uint8_t LayoutFor(std::uint16_t type) {
  const std::uint16_t t = type & 0xFF;
  return t == kEntryNodes || t == kEntryCameras ? 1 : 0;
}

// The element size a record of this kind takes in memory, or 0 when `size` (with the
// descriptor's layout) is not one the reader accepts.
std::uint32_t AcceptedSize(std::uint16_t type, std::uint32_t size, std::uint8_t layout) {
  switch (type & 0xFF) {
    case kEntryNodes:
      if (layout == 1) return size == sizeof(node) ? sizeof(node) : 0;
      return size == kOldNodeSize || size == kOldNodeWithFlagsSize ? sizeof(node) : 0;
    case kEntryCameras:
      if (layout == 1) return size == sizeof(camera) ? sizeof(camera) : 0;
      return size == kOldCameraSize || size == kOldCameraWithClipsSize ? sizeof(camera) : 0;
    case kEntryLights:
      return layout == 0 && size > 1 ? sizeof(light) : 0;
    case kEntryTerrains:
      return size == sizeof(terrainStored) ? sizeof(terrain) : 0;
    default:
      return 0;
  }
}

void ConvertElement(std::uint16_t type, const std::uint8_t* in, std::uint32_t size, std::uint8_t* out) {
  switch (type & 0xFF) {
    case kEntryNodes:
      if (size == sizeof(node)) std::memcpy(out, in, size);
      else ConvertOldNode(in, size, *reinterpret_cast<node*>(out));
      break;
    case kEntryCameras:
      if (size == sizeof(camera)) std::memcpy(out, in, size);
      else ConvertOldCamera(in, size, *reinterpret_cast<camera*>(out));
      break;
    case kEntryLights:
      if (size == sizeof(light)) std::memcpy(out, in, size);
      else ConvertOldLight(in, size, *reinterpret_cast<light*>(out));
      break;
    case kEntryTerrains: {
      terrainStored stored;
      std::memcpy(&stored, in, sizeof stored);
      terrain t{};
      std::memcpy(t.unused, stored.unused, sizeof t.unused);
      t.heightEntry = stored.heightEntry;
      t.material = stored.material;
      t.heights = nullptr;
      t.columns = stored.columns;
      t.rows = stored.rows;
      t.width = stored.width;
      t.depth = stored.depth;
      t.heightScale = stored.heightScale;
      std::memcpy(t.unusedTail, stored.unusedTail, sizeof t.unusedTail);
      std::memcpy(out, &t, sizeof t);
      break;
    }
  }
}

// Terrain records are stored without their address field: 57 bytes each.
bool WriteTerrains(CDskFileBase& file, const CDskEntry& e) {
  const std::uint32_t n = std::min(std::uint32_t(e.count), std::uint32_t(e.bytes / sizeof(terrain)));
  std::vector<terrainStored> stored(n);
  const auto* in = static_cast<const terrain*>(e.data);
  for (std::uint32_t i = 0; i < n; ++i) {
    terrainStored& s = stored[i];
    std::memcpy(s.unused, in[i].unused, sizeof s.unused);
    s.heightEntry = in[i].heightEntry;
    s.material = in[i].material;
    s.heights = 0;
    s.columns = in[i].columns;
    s.rows = in[i].rows;
    s.width = in[i].width;
    s.depth = in[i].depth;
    s.heightScale = in[i].heightScale;
    std::memcpy(s.unusedTail, in[i].unusedTail, sizeof s.unusedTail);
  }
  return WriteRecord(file, dskrecord::data, stored.data(), n * std::uint32_t(sizeof(terrainStored)));
}

// The stored form of a terrain entry's descriptor counts 57-byte records.
std::uint32_t StoredBytes(const CDskEntry& e) {
  if ((e.type & 0xFF) != kEntryTerrains) return e.bytes;
  return std::min(std::uint32_t(e.count), std::uint32_t(e.bytes / sizeof(terrain))) * std::uint32_t(sizeof(terrainStored));
}

}  // namespace

int CDskEntry::Write(CDskFileBase& file) {
  if (flags & kEntryNotStored) return 1;
  layout = LayoutFor(type);
  const bool withData = bytes != 0 && count != 0 && !(flags & kEntryNotStoredData) && data;
  CDskEntryStored stored{index, count, withData || (flags & kEntryNotStoredData) ? StoredBytes(*this) : bytes,
                         type, flags, layout, 0};
  if ((type & 0xFF) == kEntryTerrains && withData) stored.count = stored.bytes / sizeof(terrainStored);
  if (!WriteRecord(file, dskrecord::descriptor, &stored, sizeof stored)) return 0;
  if (!withData) return 1;
  if ((type & 0xFF) == kEntryTerrains) return WriteTerrains(file, *this) ? 1 : 0;
  return WriteRecord(file, dskrecord::data, data, bytes) ? 1 : 0;
}

int CDskEntry::ReadData(CDskFileBase& file) {
  data = nullptr;
  if (flags & kEntryNotStored) {
    // Never written by a save: installed empty.
    count = bytes = 0;
    return 1;
  }
  if (bytes == 0 || count == 0) return 1;
  if (flags & kEntryNotStoredData) {
    // Node states and terrains are sized by their records in memory; a terrain's stored
    // size counts its shorter stored records, so its byte count cannot be taken as it is.
    std::uint64_t size = bytes;
    if ((type & 0xFF) == kEntryNodeStates) size = std::uint64_t(count) * sizeof(nodestate);
    if ((type & 0xFF) == kEntryTerrains) size = std::uint64_t(count) * sizeof(terrain);
    if (size == 0 || size > kMaxZeroFilledBytes) return 0;
    bytes = std::uint32_t(size);
    data = HeapAllocZeroed(bytes);
    return data ? 1 : 0;
  }
  DskRecordHead head;
  if (!ReadRecordHead(file, head) || head.code != dskrecord::data || head.length == 0) return 0;
  // The length must be the descriptor's and lie within the stream before anything is allocated.
  if (head.length != bytes || head.length > file.Remaining()) return 0;
  if (!IsConvertedKind(type)) {
    data = HeapAllocZeroed(bytes);
    if (!data) return 0;
    if (file.Read(data, bytes) == bytes) return 1;
    HeapFree(data);
    data = nullptr;
    return 0;
  }
  if (head.length % count != 0) return 0;
  const std::uint32_t size = head.length / count;
  const std::uint32_t memorySize = AcceptedSize(type, size, layout);
  if (memorySize == 0) return 0;
  std::vector<std::uint8_t> stored(head.length);
  if (file.Read(stored.data(), head.length) != head.length) return 0;
  const std::uint64_t total = std::uint64_t(count) * memorySize;
  if (total > 0xFFFFFFFFu) return 0;
  auto* out = static_cast<std::uint8_t*>(HeapAllocZeroed(std::size_t(total)));
  if (!out) return 0;
  for (std::uint32_t i = 0; i < count; ++i)
    ConvertElement(type, stored.data() + std::size_t(i) * size, size, out + std::size_t(i) * memorySize);
  data = out;
  bytes = std::uint32_t(total);
  if (memorySize == sizeof(node) || memorySize == sizeof(camera)) layout = LayoutFor(type);
  return 1;
}
