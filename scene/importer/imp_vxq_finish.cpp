// FINISH: completes the table of a load and hands it over with ":MAIN.ATTACH".
#include <algorithm>
#include <cmath>

#include "base/trace.h"
#include "scene/importer/imp_vxq.h"
#include "scene/importer/texture_import.h"
#include "scene/runtime/scene_runtime.h"
#include "vxq/bus_manager.h"
#include "vxq/fixed_text.h"

void CImpVXQ::Finish() {
  // A table is finished once: after its announcement it belongs to whoever attached it.
  if (!building_ || !ownTable_) return;
  if (load_.ranges.lightEnd == 0) {
    const std::uint16_t lights = ownTable_->Add(0, sizeof(light), kEntryLights);
    if (lights != kNoIndex) ownTable_->lightEntry = lights;
  }
  const auto timelines = ownTable_->Records<timeline>(ownTable_->timelineEntry);
  if (!timelines.empty()) {
    timelines[0].lastFrame = static_cast<std::int16_t>(timelines[0].frameCount > 0 ? timelines[0].frameCount - 1 : 0);
  }
  PickCurrentNode();
  LinkNewTopLevelNodes();
  const auto nodes = ownTable_->Records<node>(ownTable_->nodeEntry);
  for (const std::uint16_t index : CutNodeLinkCycles(nodes)) {
    TraceMessage("CImpVXQ:: link of node %s cut (outside the nodes or a loop)\n",
                 std::string(FixedText(nodes[index].name)).c_str());
  }
  BuildKeyMatrices();
  FinishNewObjects();
  BoundNewNodes();
  load_.mapPaths.resize(MaterialCount());
  ImportTextures(*ownTable_, &load_.mapPaths, load_.ranges.firstMaterial, static_cast<std::int32_t>(MaterialCount()),
                 load_.mapsAnywhere);
  load_.mapPaths.clear();
  ownTable_->SyncView(0);
  ownTable_->SyncDirectory(0);
  SortOlderObjectFaces();
  ownTable_->MarkOverlayNodes(0, 0);
  SceneRuntime(ownTable_.get()).LinkAll(load_.faceMaterials, load_.ranges.firstObject);
  ResolveCurrentCamera();
  AddViewDefinition();

  manager->writePath(":MAIN.ATTACH");
  BusPutPointer(*manager, ownTable_.get());
  manager->writePath(":FILE.CLOSE");
  announcedTable_ = ownTable_.release();
  building_ = false;
}

void CImpVXQ::PickCurrentNode() {
  bool pick = !load_.currentNodeSet;
  const auto nodes = ownTable_->Records<node>(ownTable_->nodeEntry);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const std::string_view name = FixedText(nodes[i].name);
    const bool world = name == "<World>";
    if (world) nodes[i].kind = nodekind::root;
    if (pick && (world || name == "ALL")) {
      ownTable_->view.currentNode = static_cast<std::uint16_t>(i);
      pick = false;
    }
  }
}

void CImpVXQ::LinkNewTopLevelNodes() {
  const auto nodes = ownTable_->Records<node>(ownTable_->nodeEntry);
  if (load_.ranges.firstNode == 0 || load_.ranges.nodeEnd <= load_.ranges.firstNode || load_.ranges.firstNode >= nodes.size()) return;
  std::size_t last = 0;
  for (std::size_t steps = 0; steps < nodes.size(); ++steps) {
    const std::uint16_t next = nodes[last].nextSibling;
    if (next >= load_.ranges.firstNode) break;  // none, a new node, or outside the records
    last = next;
  }
  nodes[last].nextSibling = load_.ranges.firstNode;
}

namespace {

// Asks for slice `part` of `parts` of a block's cache lines.
template <typename T>
void PrefetchPart(std::span<T> block, std::size_t part, std::size_t parts) {
  constexpr std::size_t kLine = 64;
  const auto* bytes = reinterpret_cast<const char*>(block.data());
  const std::size_t lines = (block.size_bytes() + kLine - 1) / kLine;
  for (std::size_t line = lines * part / parts; line < lines * (part + 1) / parts; ++line) {
    __builtin_prefetch(bytes + line * kLine);
  }
}

MaterialSet MaterialsNamed(std::span<const face> faces) {
  MaterialSet named;
  for (const face& f : faces) named.Add(f.material);
  return named;
}

}  // namespace

void CImpVXQ::FinishNewObjects() {
  // Each object is finished in one visit while its faces and vertices are in the cache:
  // the box around its vertices is noted for bounding its nodes, faces naming vertices
  // the object lacks are dropped before anything reads them, then its normals are built,
  // its faces sorted by material (nothing later moves a face) and the materials they
  // name noted for linking. One normals scratch and one face scratch serve every object:
  // they keep their memory from object to object instead of being allocated and freed
  // for each.
  NormalsScratch normals;
  std::vector<face> scratch;
  load_.faceMaterials.clear();
  // Sized once, so the boxes take one block for the whole load.
  load_.vertexBoxes.assign(load_.ranges.objectEnd - std::min(load_.ranges.firstObject, load_.ranges.objectEnd),
                           VertexBox{});
  for (std::uint32_t i = load_.ranges.firstObject; i < load_.ranges.objectEnd; ++i) {
    object* obj = ObjectAt(static_cast<std::uint16_t>(i));
    if (!obj) break;
    // The next object's blocks were written long before: they are asked for while this
    // one is done, a third of its faces at each step, since asking for all lines at once
    // stalls until most of them have come.
    const object* next = i + 1 < load_.ranges.objectEnd ? ObjectAt(static_cast<std::uint16_t>(i + 1)) : nullptr;
    const std::span<const face> nextFaces = next ? FacesOf(*ownTable_, *next) : std::span<const face>();
    if (next) PrefetchPart(VerticesOf(*ownTable_, *next), 0, 1);
    PrefetchPart(nextFaces, 0, 3);
    const std::span<const vector3> objectVertices = VerticesOf(*ownTable_, *obj);
    if (!objectVertices.empty()) load_.vertexBoxes[i - load_.ranges.firstObject] = BoxAround(objectVertices);
    const std::size_t vertices = objectVertices.size();
    const std::span<face> faces = FacesOf(*ownTable_, *obj);
    const std::size_t kept = KeepFacesWithinVertices(faces, static_cast<std::uint32_t>(vertices));
    if (kept != faces.size()) {
      TraceMessage("CImpVXQ:: %zu faces of %s name missing vertices (%zu vertices)\n", faces.size() - kept,
                   std::string(FixedText(obj->name)).c_str(), vertices);
      CDskEntry* entry = ownTable_->Entry(obj->faceEntry);
      entry->count = static_cast<std::uint32_t>(kept);
      entry->bytes = static_cast<std::uint32_t>(kept * sizeof(face));
      obj->faceCount = static_cast<std::uint16_t>(kept);
    }
    PrefetchPart(nextFaces, 1, 3);
    BuildNormals(normals, *ownTable_, *obj);
    PrefetchPart(nextFaces, 2, 3);
    // Linking reads the materials of the whole face entry: those the sort saw, unless the
    // object counts fewer faces than its entry holds.
    const std::span<face> sorted = FacesOf(*ownTable_, *obj);
    const MaterialSet named = SortFacesByMaterial(sorted, scratch);
    const std::span<const face> entry = ownTable_->Records<face>(obj->faceEntry);
    load_.faceMaterials.push_back(entry.data() == sorted.data() && entry.size() == sorted.size() ? named
                                                                                                 : MaterialsNamed(entry));
  }
}

void CImpVXQ::BoundNewNodes() {
  for (std::uint32_t i = load_.ranges.firstNode; i < load_.ranges.nodeEnd; ++i) {
    node* n = NodeAt(static_cast<std::uint16_t>(i));
    if (!n || n->link == kNoIndex) continue;
    object* obj = ObjectAt(n->link);
    const std::span<const vector3> vertices = obj ? VerticesOf(*ownTable_, *obj) : std::span<const vector3>();
    if (vertices.empty() || FacesOf(*ownTable_, *obj).empty()) {
      if (obj) obj->normalCount = 0;
      n->link = kNoIndex;
      n->kind = nodekind::dummy;
      continue;
    }
    // The boxes of this load's objects were taken while they were finished; nothing has
    // moved their vertices since.
    const std::size_t finished = n->link - std::size_t{load_.ranges.firstObject};
    const auto [lo, hi] = n->link >= load_.ranges.firstObject && finished < load_.vertexBoxes.size()
                              ? load_.vertexBoxes[finished]
                              : BoxAround(vertices);
    n->centre = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    const vector3 d = hi - lo;
    n->radius = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / 2;
  }
}

void CImpVXQ::SortOlderObjectFaces() {
  // The new objects were sorted as they were finished.
  std::vector<face> scratch;
  const auto objects = ownTable_->Records<object>(ownTable_->objectEntry);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (i >= load_.ranges.firstObject && i < load_.ranges.objectEnd) continue;
    SortFacesByMaterial(FacesOf(*ownTable_, objects[i]), scratch);
  }
}

void CImpVXQ::ResolveCurrentCamera() {
  const std::uint16_t nodeIndex = ownTable_->view.currentCamera;
  const node* n = nodeIndex == kNoIndex ? nullptr : NodeAt(nodeIndex);
  ownTable_->view.currentCamera = n && CameraAt(n->link) ? n->link : 0;
}

void CImpVXQ::AddViewDefinition() {
  const std::uint16_t entry = ownTable_->Add(1, sizeof(viewdef), kEntryViewDefs);
  if (entry == kNoIndex) return;
  ownTable_->viewDefEntry = entry;
  viewdef& v = ownTable_->Records<viewdef>(entry)[0];
  v.cullMode = -1;
  v.camera = ownTable_->view.currentCamera;
}
