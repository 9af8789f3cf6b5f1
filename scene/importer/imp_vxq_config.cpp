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

void CImpVXQ::Start() {
  mergeArmed_ = false;
  mergeBase_.reset();

  auto fresh = std::make_unique<CDskTbl>();
  if (!fresh->Init(kTableCapacity, kTableGrowStep)) {
    TraceMessage("CImpVXQ:: can't make a scene table\n");
    building_ = false;
    return;
  }
  // A table that was never announced is still ours: an unfinished load is dropped.
  ownTable_ = std::move(fresh);
  announcedTable_ = nullptr;

  ownTable_->terrainEntry = ownTable_->Add(0, sizeof(terrainStored), kEntryTerrains);
  ownTable_->fogEntry = ownTable_->Add(1, sizeof(fog), kEntryFog);
  ownTable_->timelineEntry = ownTable_->Add(1, sizeof(timeline), kEntryTimeline);
  ownTable_->view.currentCamera = kNoIndex;
  ownTable_->view.currentNode = kNoIndex;
  load_.Reset();
  const auto timelines = ownTable_->Records<timeline>(ownTable_->timelineEntry);
  if (!timelines.empty()) timelines[0] = {0.0f, 0, 0, 1};
  building_ = true;
}

void CImpVXQ::Merge() {
  if (!Table() || mergeArmed_) {
    Start();
    mergeArmed_ = true;
    return;
  }
  mergeArmed_ = false;
  if (!mergeBase_) {
    auto base = std::make_unique<CDskTbl>();
    if (!base->Copy(*Table())) {
      TraceMessage("CImpVXQ:: can't copy the scene to merge into\n");
      building_ = false;
      return;
    }
    mergeBase_ = std::move(base);
  }
  auto merged = std::make_unique<CDskTbl>();
  if (!merged->Copy(*mergeBase_)) {
    TraceMessage("CImpVXQ:: can't copy the scene to merge into\n");
    building_ = false;
    return;
  }
  // The announced table is emptied for its owner; one never announced is ours to drop.
  if (announcedTable_) announcedTable_->Clear();
  announcedTable_ = nullptr;
  ownTable_ = std::move(merged);

  load_.Reset();
  ImportLoadState::Ranges& r = load_.ranges;
  r.firstNode = r.nodeEnd = RecordCount(*ownTable_, ownTable_->nodeEntry);
  r.firstObject = r.objectEnd = r.nextObject = RecordCount(*ownTable_, ownTable_->objectEntry);
  r.firstLight = r.lightEnd = r.nextLight = RecordCount(*ownTable_, ownTable_->lightEntry);
  r.firstCamera = r.cameraEnd = r.nextCamera = RecordCount(*ownTable_, ownTable_->cameraEntry);
  // New materials go in front of the base's background material, which stays last. A
  // base without materials gets a material entry of its own from INFO.MATERIAL.
  const std::uint16_t materials = RecordCount(*ownTable_, ownTable_->materialEntry);
  r.firstMaterial = r.backgroundMaterial = materials > 0 ? materials - 1 : 0;
  load_.mapPaths.assign(materials, {});
  ownTable_->view.currentCamera = kNoIndex;
  ownTable_->view.currentNode = kNoIndex;
  building_ = true;
}
