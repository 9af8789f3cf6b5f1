// The runtime's cache of a table's main records, node states, record links and
// material insertion.
#include "scene/runtime/scene_runtime.h"

#include <string_view>

#include "base/trace.h"
#include "platform/heap.h"
#include "scene/table/record_defaults.h"
#include "vxq/fixed_text.h"

IndexArray g_depthOrder;
float g_sceneNear = 0.0f;
float g_sceneFar = 0.0f;
float g_currentFrame = 0.0f;
double g_navigateTime = 0.0;
// Three rows of four, with the translation in the last column; it starts as the identity.
matrix g_rootMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};

namespace {

constexpr char kDefaultMaterialName[] = "<Default>";

}  // namespace

// A change of size drops the old indices rather than copying them. A block of the right size is
// returned as it is, not zeroed again, so callers must not count on cleared contents.
std::uint16_t* IndexArray::Alloc(std::uint16_t n) {
  if (data && count != n) Free();
  if (!data && n != 0) {
    data = static_cast<std::uint16_t*>(HeapAllocZeroed(std::size_t{n} * sizeof(std::uint16_t)));
    count = data ? n : 0;
  }
  return data;
}

void IndexArray::Free() {
  HeapFree(data);
  // Forgetting the block lets a later Alloc make a new one and keeps the destructor from releasing
  // it twice.
  data = nullptr;
  count = 0;
}

SceneRuntime::SceneRuntime(CDskTbl* table) : table_(table) {
  EnsureNodeStates();
  // Needed even after EnsureNodeStates, which returns before its own Refresh when the states
  // already exist or there are no nodes.
  Refresh();
}

void SceneRuntime::EnsureNodeStates() {
  if (!table_ || table_->Exists(table_->nodeStateEntry)) return;
  const std::size_t nodeCount = table_->Records<node>(table_->nodeEntry).size();
  if (nodeCount == 0) return;
  // An emptied entry the slot still names (a loaded file's states) takes them back, so
  // a table loaded and saved again keeps its entries where they were.
  const std::uint16_t kept = table_->nodeStateEntry;
  const std::uint32_t records = static_cast<std::uint32_t>(nodeCount);
  // A slot holding kNoIndex (0xFFFF) can never be below the u16 count, so it takes the Add branch.
  const std::uint16_t index =
      kept < table_->count ? (table_->SetEntry(kept, records, sizeof(nodestate), kEntryNodeStates) ? kept : kNoIndex)
                           : table_->Add(records, sizeof(nodestate), kEntryNodeStates);
  if (index == kNoIndex) return;
  table_->nodeStateEntry = index;
  table_->Entry(index)->flags |= kEntryNotStoredData;
  // The cached spans predate the new block; without this the loop below would not reach the new
  // states.
  Refresh();
  const nodestate fresh = MakeNodeState();
  for (nodestate& s : nodeStates_) s = fresh;
}

// The spans only point into blocks owned by the table, so they go stale as soon as an entry is
// replaced or resized.
void SceneRuntime::Refresh() {
  if (!table_) return;
  nodeStates_ = table_->Records<nodestate>(table_->nodeStateEntry);
  nodes_ = table_->Records<node>(table_->nodeEntry);
  objects_ = table_->Records<object>(table_->objectEntry);
  cameras_ = table_->Records<camera>(table_->cameraEntry);
  lights_ = table_->Records<light>(table_->lightEntry);
  materials_ = table_->Records<CMtl>(table_->materialEntry);
  // Node indices are u16 with 0xFFFF meaning none; only nodes with a state are walked.
  walkable_ = static_cast<std::uint16_t>(std::min<std::size_t>({nodes_.size(), nodeStates_.size(), kNoIndex}));
}

// When several cameras name the same node, the last one wins. LinkAll links lights afterwards, so
// a light on that node replaces the camera's link.
void SceneRuntime::LinkCameras() {
  for (std::size_t i = 0; i < cameras_.size(); ++i)
    if (cameras_[i].node < nodes_.size()) nodes_[cameras_[i].node].link = static_cast<std::uint16_t>(i);
}

void SceneRuntime::LinkLights() {
  for (std::size_t i = 0; i < lights_.size(); ++i)
    if (lights_[i].node < nodes_.size()) nodes_[lights_[i].node].link = static_cast<std::uint16_t>(i);
}

void SceneRuntime::LinkMaterials(std::span<const MaterialSet> known, std::size_t firstKnown) {
  const auto seeThrough = [this](std::size_t material) {
    const CMtl& m = materials_[material];
    return (m.flags & mtlflag::alpha) || m.transparency != 0;
  };
  std::uint32_t defaultMaterial = kNoIndex;
  // Kept apart from the index so that a failed insertion is not tried again for each further face.
  bool defaultTried = false;
  for (std::size_t o = 0; o < objects_.size(); ++o) {
    object& obj = objects_[o];
    if (obj.faceEntry == kNoIndex) continue;
    if (obj.name[0] == '*') obj.flags = static_cast<std::uint8_t>((obj.flags | 0x02) & ~0x04);
    // Cleared first and then worked out afresh, so an object whose materials have become opaque
    // loses the flag.
    obj.flags &= static_cast<std::uint8_t>(~objectflag::transparent);
    // With firstKnown = 3 and two sets, objects 3 and 4 are covered. The first test also keeps the
    // unsigned subtraction from wrapping.
    const MaterialSet* set = o >= firstKnown && o - firstKnown < known.size() ? &known[o - firstKnown] : nullptr;
    // A set naming a missing material falls through to the face loop, because those faces have to
    // be rewritten.
    if (set && set->AllBelow(materials_.size())) {
      if (set->Any(seeThrough)) obj.flags |= objectflag::transparent;
      continue;
    }
    for (face& f : table_->Records<face>(obj.faceEntry)) {
      if (f.material < materials_.size()) {
        if (!(obj.flags & objectflag::transparent) && seeThrough(f.material)) obj.flags |= objectflag::transparent;
        continue;
      }
      if (!defaultTried) {
        defaultTried = true;
        // This replaces the material block and refreshes materials_, which seeThrough reads
        // through this. The face block being walked is not touched.
        defaultMaterial = InsertDefaultMaterial();
      }
      // A face holds a u8 index; without a usable default the face stays as it was.
      if (defaultMaterial <= 0xFF) f.material = static_cast<std::uint8_t>(defaultMaterial);
    }
  }
}

void SceneRuntime::LinkAll(std::span<const MaterialSet> known, std::size_t firstKnown) {
  LinkCameras();
  LinkLights();
  LinkMaterials(known, firstKnown);
}

std::uint32_t SceneRuntime::InsertMaterials(std::int32_t at, std::uint32_t n) {
  if (!table_) return kNoIndex;
  const std::uint32_t position = table_->InsertElements(table_->materialEntry, sizeof(CMtl), at, n);
  if (position == kNoIndex) return kNoIndex;
  // InsertElements swaps in a new block and frees the old one, so the span must be read again
  // before anything is written.
  materials_ = table_->Records<CMtl>(table_->materialEntry);
  const CMtl fresh = MakeMaterial("");
  for (std::uint32_t i = position; i < position + n && i < materials_.size(); ++i) materials_[i] = fresh;
  return position;
}

std::uint32_t SceneRuntime::InsertDefaultMaterial() {
  TraceMessage("Insert Material %s\n", kDefaultMaterialName);
  // Before the background material, or the first material of an empty list.
  const std::int32_t before = static_cast<std::int32_t>(materials_.size()) - 1;
  // With 5 materials the new one goes to index 4 and the last moves to 5. An empty list gives -1,
  // which InsertElements treats as an append at 0.
  const std::uint32_t position = InsertMaterials(before, 1);
  if (position >= materials_.size()) return kNoIndex;
  CMtl& m = materials_[position];
  SetFixedText(m.name, kDefaultMaterialName);
  m.width = 1;
  m.height = 256;
  return position;
}

// Sets only base and ignores g_currentFrame; the next EvaluateNodeKeys overwrites it, except on
// track-driven nodes.
void SceneRuntime::ResetTransforms() {
  for (std::uint16_t i = 0; i < walkable_; ++i) {
    const std::span<const matrix> keys = table_->Records<matrix>(nodes_[i].keyEntry);
    if (keys.empty())
      nodeStates_[i].base.Identity();
    else
      nodeStates_[i].base = keys[0];
  }
}

bool SceneRuntime::IsOverlayNode(const node& n) {
  const std::string_view name = FixedText(n.name);
  if (name.empty()) return false;
  // So ">a", "<a" and a lone "<" count as overlays, while "<a>" does not. The empty name is ruled
  // out first because front and back need a character.
  return name.front() == '>' || (name.front() == '<' && name.back() != '>');
}

bool SceneRuntime::IsDrawn(const node& n) {
  const bool mesh = (n.kind == nodekind::object || n.kind == nodekind::object2) && n.link != kNoIndex;
  return mesh || n.kind == nodekind::terrain;
}

// The node flag is independent of the frame, while EvaluateNodeKeys rewrites the state bit from
// the hide track.
bool SceneRuntime::IsHidden(const node& n, const nodestate& s) {
  return (n.flags & nodeflag::hidden) || (s.state & nodestatebit::hiddenNow);
}
