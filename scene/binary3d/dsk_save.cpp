// CDskTbl::Save: the table as a binary 3D file (a zip archive holding the record stream
// ".3d" and the texture images) or as a record stream in memory.
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "base/trace.h"
#include "imaging/new_archive.h"
#include "platform/app_identity.h"
#include "platform/ascii_case.h"
#include "platform/message_box.h"
#include "scene/binary3d/dsk_files.h"
#include "scene/binary3d/dsk_textures.h"
#include "scene/binary3d/save_load_hooks.h"
#include "scene/extension/vxq_ext.h"
#include "vxq/dsk_table.h"

namespace {

constexpr char kBanner[] = "VIEWER DATA VER 98.02.01";
constexpr std::uint16_t kSpareCapacity = 8192;
// JPEG and GIF members are compressed already: deflate only frames them.
constexpr int kImageLevel = 0;

bool WriteStream(CDskFileBase& file, CDskTbl& table) {
  if (!WriteRecord(file, dskrecord::banner, kBanner, sizeof kBanner) ||
      !WriteRecord(file, dskrecord::slots, &table.directoryEntry, sizeof table.directoryEntry))
    return false;
  for (std::uint16_t i = 0; i < table.count; ++i) {
    // An index never filled or freed holds an empty descriptor: it is written with its
    // own index and no flags, as a load leaves it.
    CDskEntry& e = table.entries[i];
    e.index = i;
    if (e.type == 0 && e.count == 0 && e.bytes == 0) e.flags = 0;
    if (!e.Write(file)) return false;
  }
  return WriteRecord(file, dskrecord::end, nullptr, 0);
}

// Moves the textures out of the table for the time the stream is written and brings
// them back however the writing ends.
class TexturesOut {
 public:
  explicit TexturesOut(CDskTbl& table) : table_(table) {}
  ~TexturesOut() {
    spare_.SwapMatching(table_);
    ClearImageMarks(table_);
    spare_.Clear();
  }
  TexturesOut(const TexturesOut&) = delete;
  TexturesOut& operator=(const TexturesOut&) = delete;

  bool Encode(std::vector<TextureMember>& members) {
    return spare_.Init(kSpareCapacity, kSpareCapacity) && SaveTextures(&members, table_, spare_);
  }
  void Move() { SaveTextures(nullptr, table_, spare_); }

 private:
  CDskTbl& table_;
  CDskTbl spare_;
};

template <typename File>
bool WriteSized(File& file, CDskTbl& table) {
  CDskCountFile counter;
  if (!WriteStream(counter, table) || counter.bytes > 0xFFFFFFFFu) return false;
  return file.Reserve(std::uint32_t(counter.bytes)) && WriteStream(file, table);
}

int SaveToMemory(CDskTbl& table, std::vector<std::uint8_t>& block) {
  // Textures stay in the stream: the block must be complete without any file.
  CDskMemoryFile memory;
  if (!WriteSized(memory, table)) return 0;
  block.assign(memory.Data(), memory.Data() + memory.Size());
  return 1;
}

int SaveToArchive(CDskTbl& table, const std::string& path) {
  std::vector<TextureMember> members;
  CDskArchiveFile records;
  {
    TexturesOut textures(table);
    if (!textures.Encode(members)) return 0;
    textures.Move();
    if (!records.OpenWrite(path.c_str()) || !WriteSized(records, table)) return 0;
  }
  NewArchive archive(path);
  if (!archive.Open()) {
    ShowMessageBox(nullptr, "Write error!", ApplicationTitle(), MB_OK | MB_ICONERROR);
    return 0;
  }
  if (!archive.Add(".3d", records.Data(), records.Size())) return 0;
  for (const TextureMember& m : members)
    if (!archive.Add(m.name, m.bytes.data(), std::uint32_t(m.bytes.size()), kImageLevel)) return 0;
  return archive.Commit() ? 1 : 0;
}

}  // namespace

int CDskTbl::Save(const char* path, std::vector<std::uint8_t>* block) {
  const std::string target = path ? path : "";
  try {
    // The poses of moved nodes travel in the extension stream, replayed when loaded.
    if (!StoreMovedNodes(*this)) {
      TraceMessage("ERROR CDskTbl::Save %s: moved nodes not stored\n", block ? "clipboard" : target.c_str());
      return 0;
    }
    if (!block) {
      const std::string upper = AsciiUpperCase(target.substr(std::min(target.size(), target.find_last_of('.'))));
      if (upper.find(".VXQ") != std::string::npos) {
        const SceneArchiveWriter writer = CurrentSceneArchiveWriter();
        return writer && SyncEnv(0) && SyncView(0) && SyncDirectory(0) ? writer(*this, target.c_str()) : 0;
      }
      if (upper.find(".XQL") != std::string::npos) return 0;
    }
    if (!SyncEnv(0) || !SyncView(0) || !SyncDirectory(0)) return 0;
    // The tag entries were just filled: they are stored with their data whatever flags
    // the entries they took over carried.
    for (const DskSlot slot : {DskSlot::env, DskSlot::view, DskSlot::directory}) Entry(GetSlot(slot))->flags = 0;
    return block ? SaveToMemory(*this, *block) : SaveToArchive(*this, target);
  } catch (const std::exception&) {
    TraceMessage("ERROR CDskTbl::Save %s\n", block ? "clipboard" : target.c_str());
    return 0;
  }
}
