/*
 * Brings a freshly loaded table into a state that other code can walk by index and count.
 * RepairLoadedTable checks the slots first, because the later steps reach nodes, objects,
 * materials and terrains through them, then ends names and checks objects, nodes and terrains.
 * Data that does not fit is cut, reset or unlinked in place, and loading goes on.
 * CheckLoadedTextures is a separate step for after the textures have been read, when the pixel
 * entries have their full size.
 */
#include "scene/binary3d/loaded_table_checks.h"

#include <algorithm>
#include <string>

#include "base/trace.h"
#include "scene/importer/node_records.h"
#include "vxq/fixed_text.h"
#include "vxq/scene_records.h"

namespace {

struct SlotKind {
  DskSlot slot;
  // Compared with the low byte of the entry type only.
  std::uint16_t type;
  std::uint32_t elementSize;  // 0: not a record entry
};

// Pairs each checked slot with the kind its entry must have and the size of one record.
constexpr SlotKind kSlotKinds[] = {
    {DskSlot::camera, kEntryCameras, sizeof(camera)},   {DskSlot::object, kEntryObjects, sizeof(object)},
    {DskSlot::node, kEntryNodes, sizeof(node)},         {DskSlot::nodeState, kEntryNodeStates, sizeof(nodestate)},
    {DskSlot::terrain, kEntryTerrains, sizeof(terrain)}, {DskSlot::light, kEntryLights, sizeof(light)},
    {DskSlot::material, kEntryMaterials, sizeof(CMtl)}, {DskSlot::viewDef, kEntryViewDefs, sizeof(viewdef)},
    {DskSlot::timeline, kEntryTimeline, sizeof(timeline)}, {DskSlot::palette, kEntryPalette, 0},
    {DskSlot::fog, kEntryFog, sizeof(fog)},             {DskSlot::ext, kEntryExtension, 0},
};

void CheckSlots(CDskTbl& table) {
  for (const SlotKind& k : kSlotKinds) {
    const std::uint16_t index = table.GetSlot(k.slot);
    if (index == kNoIndex) continue;
    const CDskEntry* e = table.Entry(index);
    if (!e || !table.Exists(index)) {
      // An empty slot is read as none by every walk; past the last entry it is cleared, as
      // the next entry added (a save adds its tag entries) would take its index.
      if (index >= table.count) table.SetSlot(k.slot, kNoIndex);
      // An empty entry below the table's count keeps its slot.
      continue;
    }
    // The bits above the low byte do not take part in the kind, so an entry with some of them set
    // still matches.
    if ((e->type & 0xFF) != k.type) {
      TraceMessage("CDskTbl::Load slot %d names an entry of type 0x%x: dropped\n", int(k.slot), unsigned(e->type));
      table.SetSlot(k.slot, kNoIndex);
      continue;
    }
    // The product is 64-bit so that a huge count cannot wrap round and pass. With 100-byte
    // records, a count of 10 in 950 bytes is cut to 9.
    if (k.elementSize && std::uint64_t(e->count) * k.elementSize > e->bytes) {
      TraceMessage("CDskTbl::Load entry %u counts more records than it holds\n", unsigned(index));
      table.Entry(index)->count = e->bytes / k.elementSize;
    }
  }
}

// False for a missing entry as well as for one of another kind.
bool OfType(const CDskTbl& table, std::uint16_t index, std::uint16_t type) {
  return table.Exists(index) && (table.Entry(index)->type & 0xFF) == type;
}

// A name that fills its whole field loses its last character; one that ends earlier reads the same
// as before.
void EndNames(CDskTbl& table) {
  for (node& n : table.Records<node>(table.nodeEntry)) n.name[sizeof n.name - 1] = 0;
  for (object& o : table.Records<object>(table.objectEntry)) o.name[sizeof o.name - 1] = 0;
  for (camera& c : table.Records<camera>(table.cameraEntry)) c.name[sizeof c.name - 1] = 0;
  for (light& l : table.Records<light>(table.lightEntry)) l.name[sizeof l.name - 1] = 0;
  for (CMtl& m : table.Records<CMtl>(table.materialEntry)) m.name[sizeof m.name - 1] = 0;
}

void CheckObjects(CDskTbl& table) {
  // Taken after CheckSlots, so this is the number of material records that really fit.
  const std::size_t materials = table.Records<CMtl>(table.materialEntry).size();
  for (object& obj : table.Records<object>(table.objectEntry)) {
    // A count of 0 makes the steps below treat a missing or wrong entry as an empty list.
    if (!OfType(table, obj.vertexEntry, kEntryVertices)) obj.vertexCount = 0;
    if (!OfType(table, obj.faceEntry, kEntryFaces)) obj.faceCount = 0;
    if (!OfType(table, obj.normalEntry, kEntryNormals)) obj.normalCount = 0;
    if (!OfType(table, obj.faceNormEntry, kEntryFaceNorms)) obj.faceNormCount = 0;
    // The vertex count has to be final before the faces are tested against it.
    obj.vertexCount = std::uint16_t(VerticesOf(table, obj).size());
    // An object that claims 200 normals in an entry holding 150 is cut to 150.
    obj.normalCount = std::uint16_t(std::min<std::size_t>(obj.normalCount, table.Records<vector3>(obj.normalEntry).size()));
    obj.faceNormCount =
        std::uint16_t(std::min<std::size_t>(obj.faceNormCount, table.Records<facenorm>(obj.faceNormEntry).size()));
    const std::span<face> faces = FacesOf(table, obj);
    // Kept faces end up at the front of the span, so lowering faceCount is enough to drop the
    // rest.
    const std::size_t kept = KeepFacesWithinVertices(faces, obj.vertexCount);
    if (kept != faces.size())
      TraceMessage("CDskTbl::Load %zu faces of %s name missing vertices\n", faces.size() - kept,
                   std::string(FixedText(obj.name)).c_str());
    obj.faceCount = std::uint16_t(kept);
    for (face& f : faces.first(kept)) {
      // A bad corner normal becomes none, while a bad face normal or material falls back to number
      // 0.
      for (int corner = 0; corner < 3; ++corner)
        if (f.normal[corner] != kNoIndex && f.normal[corner] >= obj.normalCount) f.normal[corner] = kNoIndex;
      if (f.faceNorm >= obj.faceNormCount) f.faceNorm = 0;
      if (f.material >= materials) f.material = 0;
    }
    if (!OfType(table, obj.morphEntry, kEntryMorphKeys)) obj.morphEntry = kNoIndex;
  }
}

void CheckNodes(CDskTbl& table) {
  const auto nodes = table.Records<node>(table.nodeEntry);
  // The links are already cut when the call returns; the indices serve the trace lines.
  for (const std::uint16_t index : CutNodeLinkCycles(nodes))
    TraceMessage("CDskTbl::Load link of node %s cut (outside the nodes or a loop)\n",
                 std::string(FixedText(nodes[index].name)).c_str());
  for (node& n : nodes) {
    // A hide entry of 0 is left as it is, but a key entry of 0 has to pass the kind test.
    if (n.keyEntry != kNoIndex && !OfType(table, n.keyEntry, kEntryKeyMatrices)) n.keyEntry = kNoIndex;
    if (n.hideEntry != 0 && n.hideEntry != kNoIndex && !OfType(table, n.hideEntry, kEntryHideFlags))
      n.hideEntry = kNoIndex;
  }
}

void CheckTerrains(CDskTbl& table) {
  for (terrain& t : table.Records<terrain>(table.terrainEntry)) {
    // A negative or zero side gives no cells, and both sides are then set to 0 below. Heights take
    // two bytes each, so a 100 x 100 grid needs 20000 bytes.
    const std::uint64_t cells = t.columns > 0 && t.rows > 0 ? std::uint64_t(t.columns) * std::uint64_t(t.rows) : 0;
    if (cells != 0 &&
        (!table.Exists(t.heightEntry) || table.Entry(t.heightEntry)->bytes < cells * sizeof(std::int16_t))) {
      TraceMessage("CDskTbl::Load terrain grid of %d x %d has no heights for it\n", t.columns, t.rows);
      t.columns = t.rows = 0;
    }
    if (cells == 0) t.columns = t.rows = 0;
  }
}

void CheckTextures(CDskTbl& table) {
  for (CMtl& m : table.Records<CMtl>(table.materialEntry)) {
    if (!(m.flags & mtlflag::textured)) continue;
    // 64 x 64 with 2 frames at 24 bits needs 24576 bytes. Depths under 8 bits divide to 0 and are
    // dropped as not fitting.
    const std::uint64_t need = std::uint64_t(m.width) * m.height * (m.frames ? m.frames : 1) * (m.bitsPerPixel / 8);
    if (need == 0 || !table.Exists(m.pixelEntry) || table.Entry(m.pixelEntry)->bytes < need) {
      TraceMessage("CDskTbl::Load texture of %s does not fit its pixels: drawn untextured\n",
                   std::string(FixedText(m.name)).c_str());
      m.flags &= ~mtlflag::textured;
    }
    if (m.frames == 0) m.frames = 1;
  }
}

}  // namespace

// CheckSlots must stay first: the other steps trust the record counts it corrects.
void RepairLoadedTable(CDskTbl& table) {
  CheckSlots(table);
  EndNames(table);
  CheckObjects(table);
  CheckNodes(table);
  CheckTerrains(table);
}

// Run before the textures are read, this would meet one-byte placeholders and switch off the
// textures they stand for.
void CheckLoadedTextures(CDskTbl& table) { CheckTextures(table); }
