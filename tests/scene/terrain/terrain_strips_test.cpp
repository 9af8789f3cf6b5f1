// Terrain grids drawn as triangle strips through the renderer's strip function.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scene/terrain/terrain_strips.h"

// Vertices compare bit for bit: the strips are built from exactly these float operations.
bool operator==(const TERRAIN_Vertex& a, const TERRAIN_Vertex& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Kept outside the unnamed namespace, like the comparison above it, because gtest and std::vector
// find both by argument-dependent lookup in the vertex type's own namespace.
void PrintTo(const TERRAIN_Vertex& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << " | " << v.nx << ", " << v.ny << ", " << v.nz << " | " << v.u
      << ", " << v.v << ")";
}

namespace {

using Strip = std::vector<TERRAIN_Vertex>;
// The strip callback is a plain function with no context argument, so its results have to go to a
// global. The fixture empties it before each test.
std::vector<Strip> g_strips;

// Copies the vertices instead of keeping the pointer, because the strip buffer is filled again for
// later bands.
int RecordStrip(const TERRAIN_Strip* strip) {
  g_strips.emplace_back(strip->vertices, strip->vertices + strip->count);
  return 1;
}

// Texture coordinates stay this far inside the edges. The span 0.998046875 is 1022/1024, so u runs
// from 1/1024 to 1023/1024, and v runs over the same range negated.
constexpr float kEdge = 1.0f / 1024.0f;

// Sets up the three things a build needs: a table that holds the heights, a vertex buffer and a
// strip function. A buffer of 1024 vertices holds 512 columns, since each column takes two.
class TerrainStrips : public testing::Test {
 protected:
  TerrainStrips() {
    g_strips.clear();
    table.Init(8, 8);
    AllocStripVertices(1024);
    SetStripCallbacks(RecordStrip, nullptr, nullptr);
  }
  ~TerrainStrips() override {
    // The callbacks and the buffer are shared state that outlives the fixture. Without this reset,
    // a later test could still draw into g_strips.
    SetStripCallbacks(nullptr, nullptr, nullptr);
    AllocStripVertices(0);
  }

  // A record over `heights`, which hold `stored` values.
  terrain Grid(std::int32_t columns, std::int32_t rows, const std::vector<std::int16_t>& heights) {
    // The entry is sized by the heights given, not by columns times rows, so a test can describe a
    // grid that its stored heights do not cover.
    const std::uint16_t entry = table.Add(static_cast<std::uint32_t>(heights.size()), sizeof(std::int16_t), 0x02);
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!heights.empty()) std::memcpy(table.Entry(entry)->data, heights.data(), heights.size() * sizeof(std::int16_t));
    terrain t{};
    t.heightEntry = entry;
    t.heights = heights.empty() ? nullptr : static_cast<std::int16_t*>(table.Entry(entry)->data);
    t.columns = columns;
    t.rows = rows;
    t.width = 10.0f;
    t.depth = 20.0f;
    t.heightScale = 0.5f;
    return t;
  }

  std::int32_t Build(const terrain& t) { return BuildTerrainStrips(table, t, {1, 2, 3}); }

  CDskTbl table;
};

TEST_F(TerrainStrips, TwoByTwoGridIsOneStripOfFourVertices) {
  // The result is twice the column count, the vertices of one row pair, not a total over all
  // strips.
  EXPECT_EQ(Build(Grid(2, 2, {1, 2, 3, 4})), 4);
  ASSERT_EQ(g_strips.size(), 1u);
  const float uEnd = 0.998046875f + kEdge;
  const float vEnd = -0.998046875f - kEdge;
  // Vertices go column by column, first the pair's first row and then its second. Heights are
  // stored by rows and scaled by 0.5, so 1, 2, 3, 4 come out as 0.5, 1.5, 1.0, 2.0.
  const Strip expected = {
      {0, 0, 0.5f, 0, 0, 1, kEdge, -kEdge},
      {0, 20, 1.5f, 0, 0, 1, kEdge, vEnd},
      {10, 0, 1.0f, 0, 0, 1, uEnd, -kEdge},
      {10, 20, 2.0f, 0, 0, 1, uEnd, vEnd},
  };
  EXPECT_EQ(g_strips[0], expected);
}

TEST_F(TerrainStrips, GridWiderThanTheBufferDrawsTheVerticesOfOneLongStripInBands) {
  constexpr std::int32_t kColumns = 1000, kRows = 3;
  std::vector<std::int16_t> heights(kColumns * kRows);
  // The heights run from -1000 to 1000 and differ between neighbours, so a wrong index shows up.
  // The subtraction is unsigned and wraps below zero; the cast to sixteen bits brings the negative
  // value back.
  for (std::size_t i = 0; i < heights.size(); ++i) heights[i] = static_cast<std::int16_t>(i * 37 % 2001 - 1000);
  const terrain t = Grid(kColumns, kRows, heights);
  EXPECT_EQ(Build(t), 2 * kColumns);

  // Each band starts on the column the previous one ended with; dropping that shared
  // column gives the strip of the whole row pair.
  std::vector<Strip> joined(kRows - 1);
  std::size_t row = 0;
  for (const Strip& band : g_strips) {
    ASSERT_LE(band.size(), 1024u);
    // Four vertices are two columns. A shorter band would hold nothing beyond the column it
    // shares.
    ASSERT_GE(band.size(), 4u);
    Strip& strip = joined[row];
    const std::size_t skip = strip.empty() ? 0 : 2;
    if (skip) {
      ASSERT_EQ(band[0], strip[strip.size() - 2]);
      ASSERT_EQ(band[1], strip[strip.size() - 1]);
    }
    strip.insert(strip.end(), band.begin() + static_cast<std::ptrdiff_t>(skip), band.end());
    // A joined strip of 2000 vertices completes its row pair, and the next band opens a new one.
    if (strip.size() == 2 * kColumns) ++row;
  }
  ASSERT_EQ(row, std::size_t{kRows - 1});

  const float xs = 10.0f / (kColumns - 1), ys = 20.0f / (kRows - 1);
  // The step is worked out in double and narrowed once. The comparison is bit for bit, so doing
  // this in float could change the last bit and fail the test.
  const auto us = static_cast<float>(1.0 / (kColumns - 1) * 0.998046875);
  const auto vs = static_cast<float>(-1.0 / (kRows - 1) * 0.998046875);
  for (int n = 0; n < kRows - 1; ++n) {
    Strip byHand;
    for (int i = 0; i < kColumns; ++i) {
      const float x = static_cast<float>(i) * xs, u = static_cast<float>(i) * us + kEdge;
      const float y = static_cast<float>(n) * ys, v = static_cast<float>(n) * vs - kEdge;
      byHand.push_back({x, y, heights[n * kColumns + i] * 0.5f, 0, 0, 1, u, v});
      // The second row is the first row's value plus one step, not (n + 1) times the step. The two
      // can round differently, so the order of operations matters here.
      byHand.push_back({x, ys + y, heights[(n + 1) * kColumns + i] * 0.5f, 0, 0, 1, u, vs + v});
    }
    EXPECT_EQ(joined[n], byHand) << "row pair " << n;
  }
}

TEST_F(TerrainStrips, GridsThatCannotBeDrawnDrawNothing) {
  struct Case {
    const char* what;
    std::int32_t columns, rows;
    std::size_t stored;
    std::int32_t result;
  };
  // The result can be nonzero although nothing is drawn: one row of five columns still gives 10.
  // With -3 by -3 the product is 9 and matches the nine stored heights, so a check of the product
  // alone would let it through.
  const Case cases[] = {
      {"one row", 5, 1, 5, 10},
      {"no rows", 5, 0, 0, 10},
      {"one column (xs would divide by 0)", 1, 4, 4, 2},
      {"no columns", 0, 4, 0, 0},
      {"heights shorter than columns x rows", 4, 4, 15, 0},
      {"no height entry", 3, 3, 0, 0},
      {"negative columns", -2, 4, 8, 0},
      {"negative rows", 4, -2, 8, 0},
      {"both negative (their product is positive)", -3, -3, 9, 0},
  };
  for (const Case& c : cases) {
    g_strips.clear();
    EXPECT_EQ(Build(Grid(c.columns, c.rows, std::vector<std::int16_t>(c.stored, 7))), c.result) << c.what;
    EXPECT_TRUE(g_strips.empty()) << c.what;
  }
}

TEST_F(TerrainStrips, NothingIsDrawnWithoutBufferOrStripFunction) {
  const terrain t = Grid(3, 3, std::vector<std::int16_t>(9, 1));
  SetStripCallbacks(nullptr, nullptr, nullptr);
  // The result stays 2 * 3 with no strip function, so callers cannot use it to learn whether
  // anything was drawn.
  EXPECT_EQ(Build(t), 6);
  SetStripCallbacks(RecordStrip, nullptr, nullptr);
  EXPECT_EQ(AllocStripVertices(0), nullptr);
  EXPECT_EQ(Build(t), 6);
  EXPECT_TRUE(g_strips.empty());
  ASSERT_NE(AllocStripVertices(4), nullptr);
  EXPECT_EQ(Build(t), 6);
  // Columns 0-1 and then 1-2 make two bands per row pair, and three rows make two pairs, hence
  // four strips.
  EXPECT_EQ(g_strips.size(), 4u) << "a buffer of two columns draws each row pair in two bands";
}

}  // namespace
