// Object, face, normal and morph-key records with arbitrary counts and indices made into
// the meshes of a group on a small offscreen engine and drawn: keyed morphs at an
// arbitrary timeline frame, a mesh updated from another record, a timed morph by name and
// a blend. The input, read until it runs out (missing bytes read as 0): the timeline's
// frame and length; up to 4 objects, each a raw object record followed by its vertices,
// faces and normals (at most 1024 of each) and up to 8 morph keys, and for each of its
// four entry fields whether it names the object's own entry or keeps its raw value; then
// the steps. Nothing may crash or read past an entry.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/fuzz_input.h"
#include "vxq/dsk_table.h"

#include "offscreen_engine.h"

namespace {

constexpr std::uint32_t kMaxElements = 1024;
constexpr std::uint32_t kMaxKeys = 8;
constexpr int kGroup = 0;

// An entry of up to kMaxElements records of `size` bytes whose bytes come from the input.
std::uint16_t AddFromInput(CDskTbl& table, FuzzInput& in, std::uint32_t limit, std::uint32_t size, std::uint16_t type) {
  const std::uint32_t count = in.Take<std::uint16_t>() % (limit + 1);
  const std::uint16_t index = table.Add(count, size, type);
  if (index != kNoIndex) in.Bytes(table.Entry(index)->data, std::size_t{count} * size);
  return index;
}

// The own entry, or the field's raw value from the input.
std::uint16_t EntryField(FuzzInput& in, std::uint16_t own) {
  return in.Take<std::uint8_t>() < 200 ? own : in.Take<std::uint16_t>();
}

CMtl PlainMaterial(std::uint8_t red) {
  CMtl m{};
  m.diffuse = {red, 128, 64};
  m.ambient = {40, 40, 40};
  m.pixelEntry = kNoIndex;
  m.paletteEntry = -1;
  m.mapEntry = kNoIndex;
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static OffscreenEngine engine;
  if (!engine.created) return 0;
  IRender& render = engine.render;
  FuzzInput in(data, size);

  CDskTbl table;
  if (!table.Init(32, 32) || table.Add(1, 4, kEntryTagTable) != 0) return 0;
  table.timelineEntry = table.Add(1, sizeof(timeline), kEntryTimeline);
  if (table.timelineEntry == kNoIndex) return 0;
  timeline& clock = table.Records<timeline>(table.timelineEntry)[0];
  clock.frame = in.Take<float>();
  clock.frameCount = in.Take<std::int16_t>();

  std::vector<object> objects(1 + in.Take<std::uint8_t>() % 4);
  for (object& o : objects) {
    in.Bytes(&o, sizeof o);
    const std::uint16_t vertices = AddFromInput(table, in, kMaxElements, sizeof(vector3), kEntryVertices);
    const std::uint16_t faces = AddFromInput(table, in, kMaxElements, sizeof(face), kEntryFaces);
    const std::uint16_t normals = AddFromInput(table, in, kMaxElements, sizeof(vector3), kEntryNormals);
    const std::uint16_t keys = AddFromInput(table, in, kMaxKeys, sizeof(morphkey), kEntryMorphKeys);
    o.vertexEntry = EntryField(in, vertices);
    o.faceEntry = EntryField(in, faces);
    o.normalEntry = EntryField(in, normals);
    o.morphEntry = EntryField(in, keys);
  }
  table.objectEntry = table.Add(static_cast<std::uint32_t>(objects.size()), sizeof(object), kEntryObjects);
  std::vector<CMtl> materials = {PlainMaterial(200), PlainMaterial(20)};
  table.materialEntry = table.Add(static_cast<std::uint32_t>(materials.size()), sizeof(CMtl), kEntryMaterials);
  if (table.objectEntry == kNoIndex || table.materialEntry == kNoIndex) return 0;
  std::memcpy(table.Entry(table.materialEntry)->data, materials.data(), materials.size() * sizeof(CMtl));
  std::memcpy(table.Entry(table.objectEntry)->data, objects.data(), objects.size() * sizeof(object));
  object* records = table.Records<object>(table.objectEntry).data();
  const auto count = static_cast<std::uint16_t>(objects.size());

  CFRect whole{0, 0, 1, 1};
  if (render.InitGroup(kGroup, &table) != 0 || render.InitViewports(kGroup, &whole, 1) != 0 ||
      render.InitTransforms(kGroup) != 0 ||
      render.InitMaterials(kGroup, table.Records<CMtl>(table.materialEntry).data(), 2) != 0) {
    render.FiniGroup(kGroup);
    return 0;
  }
  render.InitMeshes(kGroup, records, count);
  CSceneStuff* stuff = engine.render.Find(kGroup);
  render.BeginRender();
  for (int step = 0; step < 12; ++step) {
    const std::uint8_t op = in.Take<std::uint8_t>();
    const auto mesh = static_cast<std::uint16_t>(op >> 3);  // past the meshes too
    switch (op & 7) {
      case 0:
      case 1:
      case 2: render.RenderMesh(kGroup, mesh); break;
      case 3: render.UpdateMesh(kGroup, &records[in.Take<std::uint8_t>() % count], mesh); break;
      case 4: clock.frame = in.Take<float>(); break;
      case 5: {
        const std::string dst = stuff->Meshes().size() > mesh % count && stuff->Meshes()[mesh % count]
                                    ? stuff->Meshes()[mesh % count]->name
                                    : std::string();
        const object& source = records[in.Take<std::uint8_t>() % count];
        const std::string src(source.name, strnlen(source.name, sizeof source.name));
        stuff->Morph(dst.c_str(), src.c_str(), in.Take<float>());
        break;
      }
      case 6: stuff->BlendMorph(mesh, in.Take<std::uint8_t>(), in.Take<std::uint8_t>(), in.Take<float>()); break;
      default: render.InitMeshes(kGroup, records, count); break;
    }
  }
  render.EndRender();
  render.FiniGroup(kGroup);
  return 0;
}
