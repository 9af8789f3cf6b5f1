// CDskTbl::Load: reads a binary 3D file (an archive holding ".3d", or a plain record
// file) or a record stream in memory, converts older layouts and brings the table into
// its run-time form.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/trace.h"
#include "imaging/archive_hold.h"
#include "platform/app_identity.h"
#include "platform/heap.h"
#include "platform/message_box.h"
#include "scene/binary3d/dsk_files.h"
#include "scene/binary3d/dsk_textures.h"
#include "scene/binary3d/loaded_table_checks.h"
#include "scene/binary3d/older_layouts.h"
#include "scene/binary3d/save_load_hooks.h"
#include "scene/importer/node_records.h"
#include "scene/runtime/scene_runtime.h"
#include "vxq/dsk_table.h"

namespace {

constexpr std::uint32_t kBannerMax = 80;
constexpr std::uint16_t kTableCapacity = 8192;
// The slots at the head of the table that a code-2 record may set.
constexpr std::uint32_t kSlotBytes = kDskSlotCount * sizeof(std::uint16_t);

void Box(const std::string& text) { ShowMessageBox(nullptr, text, ApplicationTitle(), MB_OK); }

// The banner has to be the first record. Only its first 80 bytes are searched: a body of 200 bytes
// is read for 80 and skipped for 120, which leaves the stream at the next head. The search takes a
// length, so the text needs no terminating zero.
bool ReadBanner(CDskFileBase& file) {
  DskRecordHead head;
  if (!ReadRecordHead(file, head) || head.code != dskrecord::banner) return false;
  char banner[kBannerMax];
  const std::uint32_t n = std::min(head.length, kBannerMax);
  if (file.Read(banner, n) != n || !SkipBytes(file, head.length - n)) return false;
  if (!memmem(banner, n, "VIEWER DATA", 11)) {
    Box("It's not 3D-File!");
    return false;
  }
  return true;
}

// Reads one descriptor and, when it is not empty, the data record behind it. The body length tells
// the two forms apart. The 13-byte form has a 16-bit count and a one-byte type; its flags and
// layout stay 0, which makes ReadData expect the older node and camera sizes.
bool ReadDescriptor(CDskFileBase& file, CDskTbl& table, std::uint32_t length) {
  CDskEntry d{};
  if (length == 13) {
    std::uint8_t old[13];
    if (file.Read(old, sizeof old) != sizeof old) return false;
    std::uint16_t count16;
    std::memcpy(&d.index, old, 2);
    std::memcpy(&count16, old + 2, 2);
    std::memcpy(&d.bytes, old + 4, 4);
    d.count = count16;
    d.type = old[8];
  } else if (length == sizeof(CDskEntryStored)) {
    CDskEntryStored stored;
    if (file.Read(&stored, sizeof stored) != sizeof stored) return false;
    d = {stored.index, stored.count, stored.bytes, stored.type, stored.flags, stored.layout, nullptr};
  } else {
    Box("Obsolette descriptor!");
    return false;
  }
  if (d.bytes == 0 || d.count == 0) return true;  // nothing to install
  if (!d.ReadData(file)) {
    Box("Error reading Descriptors data!");
    return false;
  }
  // ReadData succeeds with zero counts for an entry flagged as not stored, so there is again
  // nothing to install.
  if (d.bytes == 0 || d.count == 0) return true;
  // An accepted entry leaves its block with the table; a refused one still belongs to this
  // function and is freed below.
  if (table.SetDescriptor(d.index, d)) return true;
  HeapFree(d.data);
  return false;
}

// Succeeds only on an end record, so a stream cut off between records is refused. Records with an
// unknown code are stepped over by their length.
bool ReadRecords(CDskFileBase& file, CDskTbl& table) {
  for (;;) {
    DskRecordHead head;
    if (!ReadRecordHead(file, head)) return false;
    switch (head.code) {
      case dskrecord::end:
        return true;
      case dskrecord::slots: {
        // Only the slots: a longer body never reaches the rest of the table head.
        std::uint8_t slots[kSlotBytes];
        const std::uint32_t n = std::min(head.length, kSlotBytes);
        if (file.Read(slots, n) != n || !SkipBytes(file, head.length - n)) return false;
        // A body shorter than the slots changes only the leading ones; the others keep the values
        // they had.
        std::memcpy(static_cast<void*>(&table), slots, n);
        break;
      }
      case dskrecord::oldEnvironment: {
        std::uint8_t body[kOldEnvironmentMax];
        // The length is compared first because the body goes into a fixed buffer.
        if (head.length > kOldEnvironmentMax || file.Read(body, head.length) != head.length) return false;
        MapOldEnvironment(body, head.length, table.env);
        break;
      }
      case dskrecord::descriptor:
        if (!ReadDescriptor(file, table, head.length)) return false;
        break;
      default:
        if (!SkipBytes(file, head.length)) return false;
    }
  }
}

void LoadTextures(CDskTbl& table, bool fromFiles) {
  const auto materials = table.Records<CMtl>(table.materialEntry);
  // A pixel entry shared by several materials is read once; the others take its size.
  std::map<std::uint16_t, const CMtl*> loaded;
  for (CMtl& m : materials) {
    if (m.flags & mtlflag::imageMember) {
      const auto first = loaded.find(std::uint16_t(m.pixelEntry));
      if (first != loaded.end()) {
        // Heights are per frame, so the total rows are shared out again: a first material with
        // height 64 and 4 frames has 256 rows, and one using the same pixels with 2 frames gets
        // height 128. A frame count of 0 is taken as 1.
        const std::uint32_t rows = std::uint32_t(first->second->height) * (first->second->frames ? first->second->frames : 1);
        m.width = first->second->width;
        m.height = std::uint16_t(rows / (m.frames ? m.frames : 1));
        m.bitsPerPixel = first->second->bitsPerPixel;
        m.flags = (m.flags & ~mtlflag::alpha) | (first->second->flags & mtlflag::alpha);
      } else if (LoadTexture(table, m, nullptr, fromFiles)) {
        // Only successful loads are remembered, so another material naming a failed entry tries it
        // again.
        loaded.emplace(std::uint16_t(m.pixelEntry), &m);
      } else {
        // A missing picture does not fail the load; the material just loses its textured flag.
        m.flags &= ~mtlflag::textured;
      }
    }
    if ((m.flags & mtlflag::secondImageMember) && m.secondImage != 0 && m.secondImage != kNoIndex) {
      const auto headers = table.Records<secondImageHeader>(m.secondImage);
      if (!headers.empty()) LoadTexture(table, m, &headers[0], fromFiles);
    }
    m.flags &= ~(mtlflag::imageMember | mtlflag::secondImageMember);
  }
}

// Frees the entry a slot names, when it is of the slot's kind, and empties the slot.
void FreeSlotEntry(CDskTbl& table, DskSlot slot, std::uint16_t type) {
  const std::uint16_t index = table.GetSlot(slot);
  if (table.Exists(index) && (table.Entry(index)->type & 0xFF) == type) {
    table.FreeEntry(index);
    table.Entry(index)->flags = 0;  // an entry added there later must not inherit them
  }
  table.SetSlot(slot, kNoIndex);
}

bool NamedBySlot(const CDskTbl& table, std::uint16_t index) {
  for (int slot = 0; slot < kDskSlotCount; ++slot)
    if (table.GetSlot(static_cast<DskSlot>(slot)) == index) return true;
  return false;
}

// Turns the records just read into the run-time table. The order matters: old materials are
// converted before LoadTextures walks them as CMtl records, and the extension stream is replayed
// before its entry is freed.
bool Finish(CDskTbl& table, bool fromFiles) {
  if (!table.Exists(table.directoryEntry)) {
    Box("Obsolette Base Format!");
    return false;
  }
  if (!table.SyncDirectory(1) || !table.SyncView(1) || !table.SyncEnv(1)) return false;
  // The runtime makes the node states afresh, in the entry the file kept them in when it
  // is empty, else at the end: a freed last entry is given back, so a table loaded and
  // saved again does not grow by one entry each time.
  const std::uint16_t states = table.nodeStateEntry;
  FreeSlotEntry(table, DskSlot::nodeState, kEntryNodeStates);
  while (table.count > 0 && table.entries[table.count - 1].type == 0 && table.entries[table.count - 1].bytes == 0)
    --table.count;
  if (!ConvertOldMaterials(table)) return false;
  if (!RepairFog(table)) {
    Box("Can't repair Fog");
    return false;
  }
  ApplyAmbientBoost(table);
  RepairLoadedTable(table);
  LoadTextures(table, fromFiles);
  CheckLoadedTextures(table);
  if (table.view.currentNode == kNoIndex) table.view.currentNode = 0;
  // Height addresses are not kept in the file, so they are set once the entries are in place; a
  // terrain whose height entry is missing gets null.
  for (terrain& t : table.Records<terrain>(table.terrainEntry))
    t.heights = table.Exists(t.heightEntry) ? static_cast<std::int16_t*>(table.Entry(t.heightEntry)->data) : nullptr;
  std::vector<face> scratch;
  for (const object& obj : table.Records<object>(table.objectEntry)) SortFacesByMaterial(FacesOf(table, obj), scratch);
  if (!table.Records<node>(table.nodeEntry).empty()) table.MarkOverlayNodes(0, 0);
  // The old place is reused only if it is still inside the table, empty and named by no other
  // slot. With 10 entries, freed states at index 4 get their slot back, while at index 9 the count
  // drops to 9 and, if nothing is added, the slot stays empty.
  if (states < table.count && !table.Exists(states) && !NamedBySlot(table, states)) table.nodeStateEntry = states;
  SceneRuntime(&table).LinkAll();
  if (table.Exists(table.extEntry) && (table.Entry(table.extEntry)->type & 0xFF) == kEntryExtension) {
    if (const ExtensionReplay replay = CurrentExtensionReplay()) replay(table);
    else TraceMessage("CDskTbl::Load extension stream dropped: no replay registered\n");
  }
  FreeSlotEntry(table, DskSlot::ext, kEntryExtension);
  return true;
}

}  // namespace

// With a block, the path serves only as a name for messages and g_loadedFile, and textures are not
// taken from files. A source that cannot be opened leaves the table as it was; a later failure
// clears it.
int CDskTbl::Load(const char* path, const std::vector<std::uint8_t>* block) {
  const std::string source = path ? path : "";
  g_loadedFile = source;
  std::unique_ptr<CDskFileBase> file;
  std::unique_ptr<ArchiveHold> hold;
  if (block) {
    // The memory stream counts its bytes in 32 bits, so a larger block would be cut short.
    if (block->size() > 0xFFFFFFFFu) return 0;
    file = std::make_unique<CDskMemoryFile>(block->data(), std::uint32_t(block->size()));
  } else {
    // Lives until Load returns, and so also covers the texture loading in Finish, after the record
    // stream is closed.
    hold = std::make_unique<ArchiveHold>(source);
    auto archive = std::make_unique<CDskArchiveFile>();
    if (!archive->OpenRead(source.c_str())) {
      Box("Unable to open File '" + source + "'!");
      return 0;
    }
    file = std::move(archive);
  }
  bool ok = false;
  try {
    // Each step runs only if the one before succeeded: Init must have prepared the table before
    // ReadRecords sets slots and installs entries.
    ok = ReadBanner(*file) && Init(kTableCapacity, kTableCapacity) && ReadRecords(*file, *this);
    file.reset();
    ok = ok && Finish(*this, !block);
  } catch (const std::exception&) {
    ok = false;
  }
  if (ok) return 1;
  Box("Error while reading file '" + source + "'");
  Clear();
  return 0;
}
