// The INFO records: how many records of each kind a load brings, with their names.
#include <string>

#include "base/trace.h"
#include "scene/importer/imp_vxq.h"
#include "scene/table/record_defaults.h"

namespace {

// Records of one kind are addressed by u16 indices, kNoIndex meaning none.
constexpr std::uint32_t kMaxRecords = kNoIndex;

// Callers refuse a count before they touch the table, so a bad record changes nothing. The kind is
// copied to a string because a view need not end in the zero that %s relies on.
void RefuseCount(std::int32_t n, std::string_view kind) {
  TraceMessage("CImpVXQ:: bad count %d in INFO.%s\n", n, std::string(kind).c_str());
}

}  // namespace

// Needs the table that START or MERGE put in ownTable_, since the handlers dereference it. A kind
// matching no branch is ignored.
void CImpVXQ::HandleInfo(std::string_view kind, PayloadReader& in) {
  if (kind == "MATERIAL") {
    AddMaterials(in);
  } else if (kind == "LIGHT") {
    AddLights(in);
  } else if (kind == "OBJECT") {
    AddObjects(in);
  } else if (kind == "NODE") {
    AddNodes(in);
  } else if (kind == "CAMERA") {
    AddCameras(in);
  } else if (kind == "TRACK") {
    const std::int16_t frames = in.I16();
    const auto timelines = ownTable_->Records<timeline>(ownTable_->timelineEntry);
    if (frames < 0) {
      RefuseCount(frames, kind);
    } else if (!timelines.empty()) {
      // Finish derives the last frame from this count: 100 frames give 99, and 0 frames give 0.
      timelines[0].frameCount = frames;
    }
  }
}

// Returns the index of the first of n new records, or kNoIndex after tracing the failure. With
// first at 0 the slot is pointed at a newly added entry; otherwise the records go into the slot's
// present entry at first. With 4 base lights and 2 new ones, first is 4 and the new lights are 4
// and 5.
std::uint32_t CImpVXQ::OpenRecords(DskSlot slot, std::uint32_t elementSize, std::uint16_t type,
                                   std::uint16_t first, std::uint32_t n) {
  const std::uint16_t entry = ownTable_->GetSlot(slot);
  if (first == 0) {
    const std::uint16_t index = n < kMaxRecords ? ownTable_->Add(n, elementSize, type) : kNoIndex;
    if (index == kNoIndex) {
      TraceMessage("CImpVXQ:: can't make an entry of %u records (type 0x%02X)\n", n, type);
      return kNoIndex;
    }
    ownTable_->SetSlot(slot, index);
    return 0;
  }
  const CDskEntry* e = ownTable_->Entry(entry);
  // Summed in 64 bits so that the total cannot wrap below the limit. Staying under kNoIndex keeps
  // every record's index distinct from the "none" value.
  const std::uint64_t total = static_cast<std::uint64_t>(e ? e->count : 0) + n;
  const std::uint32_t at = total < kMaxRecords ? ownTable_->InsertElements(entry, elementSize, first, n) : kNoIndex;
  if (at == kNoIndex) {
    TraceMessage("CImpVXQ:: can't add %u records (type 0x%02X)\n", n, type);
    return kNoIndex;
  }
  return at;
}

// A base with 5 materials has firstMaterial 4: three new ones become 4 to 6 and the background
// moves to 7. A base with a single material has firstMaterial 0, so it takes the same path as a
// load without a merge.
void CImpVXQ::AddMaterials(PayloadReader& in) {
  const std::int16_t n = in.I16();
  if (!in.Holds(n, 1)) return RefuseCount(n, "MATERIAL");
  // Without a merge the background material is made with the others; in a merge it is
  // the base's, moved behind the new ones.
  const std::uint32_t count = load_.ranges.firstMaterial == 0 ? n + 1u : static_cast<std::uint32_t>(n);
  const std::uint32_t at = OpenRecords(DskSlot::material, sizeof(CMtl), kEntryMaterials, load_.ranges.firstMaterial, count);
  if (at == kNoIndex) return;
  const auto materials = ownTable_->Records<CMtl>(ownTable_->materialEntry);
  if (materials.empty()) return;
  for (std::int32_t i = 0; i < n; ++i) materials[at + i] = MakeMaterial(in.Str());
  materials.back() = MakeBackgroundMaterial("");
  load_.ranges.backgroundMaterial = static_cast<std::uint16_t>(materials.size() - 1);
  // Paths are looked up by material index, so the list is sized afresh to match the shifted
  // records.
  load_.mapPaths.assign(materials.size(), {});
  RebuildMaterialNames();
}

void CImpVXQ::AddLights(PayloadReader& in) {
  const std::int16_t n = in.I16();
  // Each name takes at least its length byte, so a count above the bytes left is refused before
  // any record is made.
  if (!in.Holds(n, 1)) return RefuseCount(n, "LIGHT");
  const std::uint32_t at = OpenRecords(DskSlot::light, sizeof(light), kEntryLights, load_.ranges.firstLight, n);
  if (at == kNoIndex) return;
  const auto lights = ownTable_->Records<light>(ownTable_->lightEntry);
  // A name cut short reads as empty and uses up the payload, so the lights after it get empty
  // names too.
  for (std::int32_t i = 0; i < n; ++i) lights[at + i] = MakeLight(in.Str());
  load_.ranges.lightEnd = static_cast<std::uint16_t>(lights.size());
  load_.ranges.nextLight = load_.ranges.firstLight;
}

void CImpVXQ::AddObjects(PayloadReader& in) {
  const std::int16_t n = in.I16();
  // Objects bring no names here, so the payload's size cannot bound the count and only a negative
  // one is refused.
  if (n < 0) return RefuseCount(n, "OBJECT");
  const std::uint32_t at = OpenRecords(DskSlot::object, sizeof(object), kEntryObjects, load_.ranges.firstObject, n);
  if (at == kNoIndex) return;
  const auto objects = ownTable_->Records<object>(ownTable_->objectEntry);
  for (std::int32_t i = 0; i < n; ++i) objects[at + i] = MakeObject();
  load_.ranges.objectEnd = static_cast<std::uint16_t>(objects.size());
  load_.ranges.nextObject = load_.ranges.firstObject;
}

void CImpVXQ::AddNodes(PayloadReader& in) {
  const std::int16_t n = in.I16();
  if (!in.Holds(n, 1)) return RefuseCount(n, "NODE");
  const bool fresh = load_.ranges.firstNode == 0;
  const std::uint32_t at = OpenRecords(DskSlot::node, sizeof(node), kEntryNodes, load_.ranges.firstNode, n);
  if (at == kNoIndex) return;
  // Node states parallel the nodes, so they are opened with the same first index and count. If
  // this fails the nodes are still filled in.
  const std::uint32_t stateAt =
      OpenRecords(DskSlot::nodeState, sizeof(nodestate), kEntryNodeStates, load_.ranges.firstNode, n);
  if (fresh && stateAt != kNoIndex) ownTable_->Entry(ownTable_->nodeStateEntry)->flags |= kEntryNotStoredData;

  const auto nodes = ownTable_->Records<node>(ownTable_->nodeEntry);
  for (std::int32_t i = 0; i < n; ++i) nodes[at + i] = MakeNode(in.Str());
  const auto states = ownTable_->Records<nodestate>(ownTable_->nodeStateEntry);
  for (std::uint32_t i = 0; stateAt != kNoIndex && i < static_cast<std::uint32_t>(n); ++i) {
    if (stateAt + i < states.size()) states[stateAt + i] = MakeNodeState();
  }
  // The cast loses nothing: OpenRecords keeps the total below kNoIndex.
  load_.ranges.nodeEnd = static_cast<std::uint16_t>(nodes.size());
  if (fresh) {
    load_.keys.assign(n, {});
  } else {
    // Keys count from firstNode, where the new nodes were just inserted. After 3 nodes, a further
    // 2 push the earlier keys from 0 to 2 up to 2 to 4, in step with their nodes.
    load_.keys.insert(load_.keys.begin(), n, NodeKeys{});
  }
  RebuildNodeNames();
}

void CImpVXQ::AddCameras(PayloadReader& in) {
  const std::int16_t n = in.I16();
  if (!in.Holds(n, 1)) return RefuseCount(n, "CAMERA");
  const std::uint32_t at = OpenRecords(DskSlot::camera, sizeof(camera), kEntryCameras, load_.ranges.firstCamera, n);
  if (at == kNoIndex) return;
  const auto cameras = ownTable_->Records<camera>(ownTable_->cameraEntry);
  for (std::int32_t i = 0; i < n; ++i) cameras[at + i] = MakeCamera(in.Str());
  load_.ranges.cameraEnd = static_cast<std::uint16_t>(cameras.size());
  // Nodes take cameras in order from here, beginning with this load's first and not the base's.
  load_.ranges.nextCamera = load_.ranges.firstCamera;
}
