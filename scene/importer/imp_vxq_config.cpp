// Starting a load: a fresh table (START), or a copy of the merge base that this load
// adds to (MERGE).
#include "base/trace.h"
#include "scene/importer/imp_vxq.h"

namespace {

constexpr std::uint16_t kTableCapacity = 8192;
constexpr std::uint16_t kTableGrowStep = 8192;

std::uint16_t RecordCount(const CDskTbl& table, std::uint16_t entry) {
  const CDskEntry* e = table.Exists(entry) ? table.Entry(entry) : nullptr;
  return e ? static_cast<std::uint16_t>(e->count < kNoIndex ? e->count : kNoIndex - 1) : 0;
}

}  // namespace

void CImpVXQ::ResetLoadState() {
  ranges_ = {};
  current_ = {};
  currentNodeSet_ = false;
  mapPaths_.clear();
  keys_.clear();
  nodeNames_.Clear();
  materialNames_.Clear();
}

void CImpVXQ::Start() {
  mergeArmed_ = false;
  delete mergeBase_;
  mergeBase_ = nullptr;

  auto* fresh = new CDskTbl();
  if (!fresh->Init(kTableCapacity, kTableGrowStep)) {
    delete fresh;
    TraceMessage("CImpVXQ:: can't make a scene table\n");
    building_ = false;
    return;
  }
  // A table that was never announced is still ours: an unfinished load is dropped.
  if (table_ && !announced_) delete table_;
  table_ = fresh;
  announced_ = false;

  table_->terrainEntry = table_->Add(0, sizeof(terrainStored), kEntryTerrains);
  table_->fogEntry = table_->Add(1, sizeof(fog), kEntryFog);
  table_->timelineEntry = table_->Add(1, sizeof(timeline), kEntryTimeline);
  table_->view.currentCamera = kNoIndex;
  table_->view.currentNode = kNoIndex;
  ResetLoadState();
  const auto timelines = table_->Records<timeline>(table_->timelineEntry);
  if (!timelines.empty()) timelines[0] = {0.0f, 0, 0, 1};
  building_ = true;
}

void CImpVXQ::Merge() {
  if (!table_ || mergeArmed_) {
    Start();
    mergeArmed_ = true;
    return;
  }
  mergeArmed_ = false;
  if (!mergeBase_) {
    mergeBase_ = new CDskTbl();
    if (!mergeBase_->Copy(*table_)) {
      delete mergeBase_;
      mergeBase_ = nullptr;
      TraceMessage("CImpVXQ:: can't copy the scene to merge into\n");
      building_ = false;
      return;
    }
  }
  auto* merged = new CDskTbl();
  if (!merged->Copy(*mergeBase_)) {
    delete merged;
    TraceMessage("CImpVXQ:: can't copy the scene to merge into\n");
    building_ = false;
    return;
  }
  // The announced table is emptied for its owner; one never announced is ours to drop.
  if (announced_) {
    table_->Clear();
  } else {
    delete table_;
  }
  table_ = merged;
  announced_ = false;

  ResetLoadState();
  Ranges& r = ranges_;
  r.firstNode = r.nodeEnd = RecordCount(*table_, table_->nodeEntry);
  r.firstObject = r.objectEnd = r.nextObject = RecordCount(*table_, table_->objectEntry);
  r.firstLight = r.lightEnd = r.nextLight = RecordCount(*table_, table_->lightEntry);
  r.firstCamera = r.cameraEnd = r.nextCamera = RecordCount(*table_, table_->cameraEntry);
  // New materials go in front of the base's background material, which stays last. A
  // base without materials gets a material entry of its own from INFO.MATERIAL.
  const std::uint16_t materials = RecordCount(*table_, table_->materialEntry);
  r.firstMaterial = r.backgroundMaterial = materials > 0 ? materials - 1 : 0;
  mapPaths_.assign(materials, {});
  table_->view.currentCamera = kNoIndex;
  table_->view.currentNode = kNoIndex;
  building_ = true;
}
