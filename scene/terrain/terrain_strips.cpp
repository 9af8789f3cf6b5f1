/*
 * Walks a terrain's height grid one pair of rows at a time, writes the vertices into a
 * process-wide buffer and passes them to a stored callback. Both the buffer and the callback must
 * be set before the builder is called; until then it draws nothing. Strips too wide for the buffer
 * are split, and every piece goes out through the same descriptor.
 */
#include "scene/terrain/terrain_strips.h"

#include <limits>
#include <memory>
#include <new>

namespace {

// Texture coordinates are scaled by 511/512 and shifted by this, so no sample falls on
// the texture's outer edge.
constexpr float kEdge = 1.0f / 1024.0f;
// This is 511/512: with the shift, u runs from 1/1024 to 1023/1024 and v from -1/1024 to
// -1023/1024.
constexpr double kSpan = 0.998046875;

std::unique_ptr<TERRAIN_Vertex[]> g_stripBuffer;
std::int32_t g_stripCapacity = 0;
TERRAIN_Strip g_strip = {nullptr, 0};
TERRAIN_StripCallback g_drawStrip = nullptr;

struct GridSteps {
  float xs, ys, us, vs;
};

// Fills the strip buffer with columns first..last of the strip between rows n and n + 1.
void FillBand(const terrain& t, const std::int16_t* heights, const GridSteps& s, std::int32_t n,
              std::int32_t first, std::int32_t last) {
  const float yBase = static_cast<float>(n) * s.ys;
  const float vBase = static_cast<float>(n) * s.vs - kEdge;
  const std::int16_t* row = heights + static_cast<std::size_t>(n) * static_cast<std::size_t>(t.columns);
  const std::int16_t* next = row + t.columns;
  TERRAIN_Vertex* out = g_stripBuffer.get();
  // Each column gives a vertex on row n, then one on row n + 1, the zigzag order a triangle strip
  // needs.
  for (std::int32_t i = first; i <= last; ++i) {
    const float x = static_cast<float>(i) * s.xs;
    const float u = static_cast<float>(i) * s.us + kEdge;
    *out++ = {x, yBase, static_cast<float>(row[i]) * t.heightScale, 0, 0, 1, u, vBase};
    *out++ = {x, s.ys + yBase, static_cast<float>(next[i]) * t.heightScale, 0, 0, 1, u, s.vs + vBase};
  }
  g_strip.vertices = g_stripBuffer.get();
  g_strip.count = 2 * (last - first + 1);
}

}  // namespace

TERRAIN_Vertex* AllocStripVertices(std::int32_t n) {
  // The descriptor and capacity are cleared with the buffer, so a refused or failed request leaves
  // no pointer to freed vertices, and the zero capacity stops drawing.
  g_stripBuffer.reset();
  g_stripCapacity = 0;
  g_strip = {nullptr, 0};
  if (n <= 0) return nullptr;
  g_stripBuffer.reset(new (std::nothrow) TERRAIN_Vertex[static_cast<std::size_t>(n)]());
  if (!g_stripBuffer) return nullptr;
  g_stripCapacity = n;
  g_strip.vertices = g_stripBuffer.get();
  return g_stripBuffer.get();
}

void SetStripCallbacks(TERRAIN_StripCallback drawStrip, TERRAIN_BoxCallback, int (*)()) { g_drawStrip = drawStrip; }

std::int32_t BuildTerrainStrips(const CDskTbl& table, const terrain& record, const vector3&) {
  const std::int32_t columns = record.columns;
  const std::int32_t rows = record.rows;
  // Doubled in 64 bits, so a huge column count is rejected below instead of overflowing.
  const std::int64_t perStrip = 2 * static_cast<std::int64_t>(columns);
  if (columns < 0 || rows < 0 || perStrip > std::numeric_limits<std::int32_t>::max()) return 0;
  const auto result = static_cast<std::int32_t>(perStrip);
  if (columns < 2 || rows < 2) return result;

  const std::span<const std::int16_t> heights = table.Records<std::int16_t>(record.heightEntry);
  if (static_cast<std::uint64_t>(columns) * static_cast<std::uint64_t>(rows) > heights.size()) return 0;
  // A band needs two columns; wider strips are cut into bands of this many columns.
  const std::int32_t bandColumns = g_stripCapacity / 2;
  if (!g_drawStrip || bandColumns < 2) return result;

  GridSteps steps;
  steps.xs = record.width / static_cast<float>(columns - 1);
  steps.ys = record.depth / static_cast<float>(rows - 1);
  steps.us = static_cast<float>(1.0 / (columns - 1) * kSpan);
  steps.vs = static_cast<float>(-1.0 / (rows - 1) * kSpan);
  for (std::int32_t n = 0; n < rows - 1; ++n) {
    for (std::int32_t first = 0;;) {
      // With 1024 vertices a band holds 512 columns, so 1000 columns go out as 0..511 and
      // 511..999. At least two columns per band means each pass advances.
      const std::int32_t last = columns - 1 - first < bandColumns ? columns - 1 : first + bandColumns - 1;
      FillBand(record, heights.data(), steps, n, first, last);
      // The next fill overwrites these vertices, so the callback must be done with them when it
      // returns.
      g_drawStrip(&g_strip);
      if (last == columns - 1) break;
      first = last;
    }
  }
  return result;
}
