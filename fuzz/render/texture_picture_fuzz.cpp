// Material records with arbitrary picture sizes, frame counts, bit depths and pixel,
// palette and colour-map entries, each made into a material with its texture on a small
// offscreen engine, then shown at arbitrary frames, restored and reloaded. The input, read
// until it runs out (missing bytes read as 0): the texture format, force-256, mip-mapping
// and management switches; up to 6 entries (a type choice, a byte count of at most 256 KB
// and as many bytes as the input still has); the table's palette slot; up to 4 raw CMtl
// records (sizes capped at 300 x 300 and 16 frames so that no input makes large
// surfaces); then up to 8 steps (a frame shown, a restore or a reload). Nothing may crash
// or read past an entry.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Render/Direct3D/d3d_material.h"
#include "Render/Direct3D/render_settings.h"
#include "Render/Direct3D/render_step.h"
#include "Render/Direct3D/texture_formats.h"
#include "common/fuzz_input.h"
#include "vxq/dsk_table.h"

#include "offscreen_engine.h"

namespace {

constexpr std::uint32_t kMaxEntryBytes = 256 * 1024;
constexpr int kMaxSide = 300;
constexpr int kMaxFrames = 16;

const std::uint16_t kEntryTypes[] = {kEntryPixels, kEntryPalette, kEntryColourMap, kEntryShadeRamp};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static OffscreenEngine engine;
  if (!(engine.created && engine.render.SceneDevice() && g_textureFormatCount > 0)) return 0;
  IDirect3DDevice3* device = engine.render.SceneDevice();
  FuzzInput in(data, size);

  const std::uint8_t switches = in.Take<std::uint8_t>();
  g_requestedTextureFormat = in.Take<std::uint8_t>() % g_textureFormatCount;
  g_currentTextureFormat = g_requestedTextureFormat;
  g_force256 = switches & 1;
  g_textureSettings.mipMapping = (switches >> 1) & 1;
  g_textureSettings.autoManagement = (switches >> 2) & 1;

  CDskTbl table;
  if (!table.Init(16, 16) || table.Add(1, 4, kEntryTagTable) != 0) return 0;
  const int entries = in.Take<std::uint8_t>() % 7;
  for (int e = 0; e < entries; ++e) {
    const std::uint16_t type = kEntryTypes[in.Take<std::uint8_t>() % 4];
    const std::uint32_t bytes = in.Take<std::uint32_t>() % (kMaxEntryBytes + 1);
    const std::uint16_t index = table.Add(1, bytes, type);
    if (index == kNoIndex) return 0;
    in.Bytes(table.Entry(index)->data, bytes);
  }
  table.paletteEntry = in.Take<std::uint16_t>();

  std::vector<CMtl> records(1 + in.Take<std::uint8_t>() % 4);
  for (CMtl& m : records) {
    in.Bytes(&m, sizeof m);
    m.width %= kMaxSide + 1;
    m.height %= kMaxSide + 1;
    m.frames %= kMaxFrames + 1;
  }
  table.materialEntry = table.Add(static_cast<std::uint32_t>(records.size()), sizeof(CMtl), kEntryMaterials);
  if (table.materialEntry == kNoIndex) return 0;
  std::memcpy(table.Entry(table.materialEntry)->data, records.data(), records.size() * sizeof(CMtl));
  CMtl* stored = table.Records<CMtl>(table.materialEntry).data();

  std::vector<CD3DMaterial> materials(records.size());
  for (std::size_t i = 0; i < materials.size(); ++i) {
    if (Failed(materials[i].InitEmpty(device))) return 0;
    materials[i].Init(device, static_cast<int>(i), stored + i, &table);
  }
  for (int step = 0; step < 8; ++step) {
    const std::uint8_t op = in.Take<std::uint8_t>();
    CD3DMaterial& m = materials[op % materials.size()];
    switch ((op >> 2) % 3) {
      case 0: m.SetFrame(in.Take<std::int32_t>()); break;
      case 1: m.Restore(); break;
      default: m.Reload(device, false); break;
    }
  }
  return 0;
}
