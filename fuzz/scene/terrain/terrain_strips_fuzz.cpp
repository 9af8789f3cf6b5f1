// Terrain records with columns, rows, extents and heights from the input through
// BuildTerrainStrips. The input: i32 columns, i32 rows, f32 width, depth, height scale,
// u8 buffer size in vertices / 4, u8 nonzero for a missing height entry, then the heights.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "scene/terrain/terrain_strips.h"

namespace {

std::int32_t g_capacity = 0;
float g_sink = 0;

// Every vertex handed over is read, so one outside the buffer would show.
int TouchStrip(const TERRAIN_Strip* strip) {
  if (strip->count < 4 || strip->count > g_capacity || strip->count % 2 != 0) std::abort();
  for (std::int32_t i = 0; i < strip->count; ++i) g_sink += strip->vertices[i].z + strip->vertices[i].u;
  return 1;
}

template <typename T>
T Take(const std::uint8_t*& data, std::size_t& size) {
  T value{};
  const std::size_t n = size < sizeof value ? size : sizeof value;
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  terrain t{};
  t.columns = Take<std::int32_t>(data, size);
  t.rows = Take<std::int32_t>(data, size);
  t.width = Take<float>(data, size);
  t.depth = Take<float>(data, size);
  t.heightScale = Take<float>(data, size);
  g_capacity = Take<std::uint8_t>(data, size) * 4;
  const bool missing = Take<std::uint8_t>(data, size) != 0;

  CDskTbl table;
  table.Init(4, 4);
  t.heightEntry = kNoIndex;
  if (!missing) {
    t.heightEntry = table.Add(static_cast<std::uint32_t>(size / 2), sizeof(std::int16_t), 0x02);
    if (size >= 2) std::memcpy(table.Entry(t.heightEntry)->data, data, size / 2 * 2);
  }
  AllocStripVertices(g_capacity);
  SetStripCallbacks(TouchStrip, nullptr, nullptr);
  BuildTerrainStrips(table, t, {0, 0, 0});
  return 0;
}
