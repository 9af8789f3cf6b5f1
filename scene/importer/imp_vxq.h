// The scene importer: the bus stream "ImpVXQ" that builds a scene table from the scene
// records posted under DATA (framed by CFG START or MERGE and CFG FINISH), edits the
// view layouts from PORT records, and announces each finished table with ":MAIN.ATTACH".
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scene/importer/imp_vxq_load_state.h"
#include "scene/importer/imp_vxq_payload.h"
#include "scene/importer/node_records.h"
#include "vxq/bus_stream.h"
#include "vxq/dsk_table.h"

class CImpVXQ final : public BusStream {
 public:
  CImpVXQ();
  // Drops the merge base, and the table when it was never announced.
  ~CImpVXQ() override;

  // 1 for a DATA or PORT message without payload (ignored), 0 for everything else.
  int onMessage() override;

  // The table being built or the last one built. Once announced it belongs to whoever
  // attached it.
  CDskTbl* Table() const { return ownTable_ ? ownTable_.get() : announcedTable_; }
  bool Building() const { return building_; }

  // Clears and deletes a table announced with ":MAIN.ATTACH". Whoever took a table over
  // frees it through this call only: every importer still holding it forgets it, so a
  // later MERGE starts a new table instead of copying and emptying freed memory.
  static void ReleaseTable(CDskTbl* table);

 private:
  // The components of a record's path, valid while it is delivered.
  using PathParts = std::vector<std::string_view>;

  void HandleData(const PathParts& path, PayloadReader& in);
  void HandleConfig(std::string_view command);
  void Start();
  void Merge();
  void Finish();

  // Counts and names of the records of one load.
  void HandleInfo(std::string_view kind, PayloadReader& in);
  void AddMaterials(PayloadReader& in);
  void AddLights(PayloadReader& in);
  void AddObjects(PayloadReader& in);
  void AddNodes(PayloadReader& in);
  void AddCameras(PayloadReader& in);
  // Opens n zeroed records of one kind: a new entry put in `slot` when `first` is 0,
  // else n records inserted at `first` of the slot's entry. Returns the position of the
  // first new record, or kNoIndex (logged, nothing written) when the entry cannot be made.
  std::uint32_t OpenRecords(DskSlot slot, std::uint32_t elementSize, std::uint16_t type, std::uint16_t first,
                            std::uint32_t n);
  void HandleCurrent(std::string_view property, PayloadReader& in);
  void HandleEnvironment(std::string_view property, PayloadReader& in);
  void HandleMaterial(std::string_view name, std::string_view property, PayloadReader& in);
  // Stores a texture map path in material `index` (refused when it leaves the scene's folder).
  void SetTextureMap(std::uint16_t index, PayloadReader& in);
  void HandlePort(std::string_view port, std::string_view property, PayloadReader& in);

  // DATA.NODE.name.property and DATA.NODE.name.LOCK.axis.
  void HandleNode(const PathParts& path, PayloadReader& in);
  void HandleNodeProperty(std::string_view name, std::string_view property, PayloadReader& in);
  void HandleLock(std::uint16_t index, std::string_view axis, PayloadReader& in);
  void TakeRecord(std::uint16_t index, std::string_view name, std::string_view type);
  void ReadKeyTrack(std::vector<vector3>& track, PayloadReader& in);
  void ReadHideTrack(std::uint16_t index, PayloadReader& in);
  // Mesh records of the last object taken; false for a property that is none of them.
  bool HandleMesh(std::string_view name, std::string_view property, PayloadReader& in);
  void ReadVertices(object& obj, std::string_view name, std::string_view property, PayloadReader& in);
  void ReadFaces(object& obj, std::string_view name, PayloadReader& in);
  void ReadLinkedFaces(object& obj, std::string_view name, PayloadReader& in);
  void ReadStrip(object& obj, std::string_view name, PayloadReader& in);
  void ReadTextureCoordinates(object& obj, std::string_view name, std::string_view property, PayloadReader& in);
  void ReadSmoothingGroups(object& obj, std::string_view name, PayloadReader& in);
  // Gives the object a new entry of n faces, their bytes not yet written, for the caller
  // to fill whole; empty when the entry cannot be made.
  std::span<face> MakeFaces(object& obj, std::uint32_t n);
  // Whether a material byte of a face record names an existing material.
  bool MaterialInRange(std::uint8_t materialByte, std::string_view name) const;

  // Steps of FINISH.
  void PickCurrentNode();
  void LinkNewTopLevelNodes();
  void BuildKeyMatrices();
  void FinishNewObjects();
  void BoundNewNodes();
  void SortOlderObjectFaces();
  void ResolveCurrentCamera();
  void AddViewDefinition();

  void RebuildNodeNames();
  void RebuildMaterialNames();
  std::uint16_t FindNewNode(std::string_view name) const { return load_.nodeNames.Find(name); }
  // Record `index` of an entry of the table being built, or null when it has none such.
  template <typename T>
  T* RecordAt(std::uint16_t entry, std::uint16_t index) {
    const std::span<T> records = ownTable_->Records<T>(entry);
    return index < records.size() ? &records[index] : nullptr;
  }
  node* NodeAt(std::uint16_t index) { return RecordAt<node>(ownTable_->nodeEntry, index); }
  nodestate* NodeStateAt(std::uint16_t index) { return RecordAt<nodestate>(ownTable_->nodeStateEntry, index); }
  object* ObjectAt(std::uint16_t index) { return RecordAt<object>(ownTable_->objectEntry, index); }
  camera* CameraAt(std::uint16_t index) { return RecordAt<camera>(ownTable_->cameraEntry, index); }
  light* LightAt(std::uint16_t index) { return RecordAt<light>(ownTable_->lightEntry, index); }
  CMtl* MaterialAt(std::uint16_t index) { return RecordAt<CMtl>(ownTable_->materialEntry, index); }
  std::uint32_t MaterialCount() const;

  bool building_ = false;
  // The table being built, ours until it is announced with ":MAIN.ATTACH"; then only
  // remembered, since it belongs to whoever attached it. At most one of the two is set.
  std::unique_ptr<CDskTbl> ownTable_;
  CDskTbl* announcedTable_ = nullptr;
  std::unique_ptr<CDskTbl> mergeBase_;  // the table a merge adds to; dropped by START
  bool mergeArmed_ = false;         // a MERGE now is taken as a START
  ImportLoadState load_;
  PathParts parts_;                    // the path of the record being handled
  std::vector<std::uint8_t> payload_;  // the payload of the record being handled
};

// Makes the importer, to be registered as "ImpVXQ" with an empty kind (the bus owns it).
CImpVXQ* CreateImpVXQ();

// Owns a table announced with ":MAIN.ATTACH" and lets it go through ReleaseTable.
struct ReleaseAnnouncedTable {
  void operator()(CDskTbl* table) const { CImpVXQ::ReleaseTable(table); }
};
using AnnouncedTable = std::unique_ptr<CDskTbl, ReleaseAnnouncedTable>;
