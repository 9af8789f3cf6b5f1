// The texture-format table built from a device, choosing a format, and the size rules.
#include <gtest/gtest.h>

#include <vector>

#include "Render/Direct3D/texture_formats.h"
#include "gfx/gfx_world.h"
#include "render/content_table.h"
#include "gfx/gfx_fixture.h"
#include "vxq/render.h"

namespace {

using content_test::TexturedMaterial;

// Turns channel masks into bit counts and shifts, fills the format table from a device, searches
// it, and tries the two size rules. The table, its count and the current and requested indexes are
// globals that outlive a test: EnumTextureFormats fills the table and SelectTextureFormat then
// looks in it. BudgetTextureSize reads its materials through another global, g_textureTable, which
// its fixture sets and clears.
TEST(MakeTextureFormat, CountsMaskBitsAndShifts) {
  struct Case {
    DDPIXELFORMAT format;
    int palettized, bitCount, bits[4], shifts[4];
  };
  // The count is the number of set bits in a mask and the shift is the position of its lowest one:
  // 0x07E0 has six bits from bit 5 up. An empty mask gives 0 for both, as for alpha in the first
  // case.
  const Case cases[] = {
      {{32, DDPF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0}, 0, 16, {5, 6, 5, 0}, {11, 5, 0, 0}},
      {{32, DDPF_RGB | DDPF_ALPHAPIXELS, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000}, 0, 16, {4, 4, 4, 4}, {8, 4, 0, 12}},
      {{32, DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, 0, 32, {8, 8, 8, 8}, {16, 8, 0, 24}},
      {gfx::RgbFormat(8), 1, 8, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const TextureFormat f = MakeTextureFormat(c.format);
    EXPECT_EQ(f.palettized, c.palettized);
    EXPECT_EQ(f.bitCount, c.bitCount);
    EXPECT_EQ((std::vector<int>{f.redBits, f.greenBits, f.blueBits, f.alphaBits}),
              (std::vector<int>(c.bits, c.bits + 4)));
    EXPECT_EQ((std::vector<int>{f.redShift, f.greenShift, f.blueShift, f.alphaShift}),
              (std::vector<int>(c.shifts, c.shifts + 4)));
    EXPECT_EQ(f.pixelFormat.dwRBitMask, c.format.dwRBitMask);
  }
}

TEST(EnumTextureFormats, KeepsUsableFormatsAndRequestsTheLastRichest) {
  gfx_test::Scene scene;
  scene.Build(32, 16, 16, 0);
  // An index left by an earlier test must not pass for a selection made here.
  g_currentTextureFormat = -1;
  ASSERT_EQ(EnumTextureFormats(scene.device.get()).code, 0);
  // 16-bit formats with alpha bits are skipped; A8R8G8B8 is kept and richest.
  ASSERT_EQ(g_textureFormatCount, 4);
  EXPECT_EQ(g_textureFormats[0].pixelFormat.dwRBitMask, 0xF800u);
  EXPECT_EQ(g_textureFormats[1].pixelFormat.dwRBitMask, 0x7C00u);
  EXPECT_EQ(g_textureFormats[2].alphaBits, 0);
  EXPECT_EQ(g_textureFormats[3].alphaBits, 8);
  EXPECT_EQ(g_requestedTextureFormat, 3);

  EXPECT_EQ(SelectTextureFormat(gfx::RgbFormat(16)).code, 0);
  EXPECT_EQ(g_currentTextureFormat, 0);
  DDPIXELFORMAT absent = gfx::RgbFormat(16);
  // This mask is also six bits wide but sits one bit lower than 0x07E0, so a match has to compare
  // the masks and not just the widths. The failed search leaves the current index alone.
  absent.dwGBitMask = 0x03F0;
  EXPECT_EQ(SelectTextureFormat(absent).code, kRenderObjectNotFound);
  EXPECT_EQ(g_currentTextureFormat, 0);
  // An empty table is answered as a wrong call, not as a format that was not found.
  g_textureFormatCount = 0;
  EXPECT_EQ(SelectTextureFormat(gfx::RgbFormat(16)).code, kRenderInvalidParameters);
}

TEST(EnumTextureFormats, WithoutDeviceItFailsWithTheStepLine) {
  const CD3DResult r = EnumTextureFormats(nullptr);
  EXPECT_NE(r.code, 0);
  // rfind from position 0 can match only at the start, so the step's line must come first in the
  // text.
  EXPECT_EQ(r.text.rfind("Enumeration of texture formats failed", 0), 0u) << r.text;
}

TEST(NextPowerOfTwo, DoublesOneUntilReached) {
  // Doubling starts from 1, so 0 gives 1, and a power of two is returned unchanged.
  const std::uint32_t cases[][2] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {129, 256}, {1000, 1024}, {1024, 1024}};
  for (const auto& c : cases) EXPECT_EQ(NextPowerOfTwo(c[0]), c[1]) << c[0];
}

class BudgetTextureSizeTest : public ::testing::Test {
 protected:
  void SetUp() override { content_test::InitTable(table_); }
  // table_ goes away with the fixture, so the global pointer to it must not stay behind.
  void TearDown() override { g_textureTable = nullptr; }
  void UseMaterials(int n, int side) {
    std::vector<CMtl> records(static_cast<std::size_t>(n), TexturedMaterial("M", side, side, 24, 1));
    table_.materialEntry = content_test::AddRecords(table_, records, kEntryMaterials);
    g_textureTable = &table_;
  }
  CDskTbl table_;
};

TEST_F(BudgetTextureSizeTest, HalvesTheSideUntilTheTexturesFit) {
  UseMaterials(10, 512);
  // The limit starts at 2048 and caps each side, so 2048, 1024 and 512 all cost 10 x 512 x 512 x 6
  // bytes = 15 megabytes; 256 is the first limit that costs less.
  EXPECT_EQ(BudgetTextureSize(4), 256u);  // 15 megabytes at 512, 3 at 256
  EXPECT_EQ(BudgetTextureSize(16), 2048u);  // every texture fits at its own size
}

TEST_F(BudgetTextureSizeTest, SumsPastFourGigabytes) {
  // 200 textures at 2048 need 4800 megabytes: more than a 32-bit sum holds.
  UseMaterials(200, 2048);
  // Wrapped at 4096 megabytes, the sum would read 704 and 2048 would seem to fit. At 1024 the need
  // is a quarter, 1200 megabytes.
  EXPECT_EQ(BudgetTextureSize(4000), 1024u);
}

TEST_F(BudgetTextureSizeTest, WithoutMaterialsEverySizeFits) {
  // No table is set yet, so the sum is 0 and the first size tried fits.
  EXPECT_EQ(BudgetTextureSize(1), 2048u);
  UseMaterials(1, 4096);
  // Nothing fits into a budget of 0, so the halving runs down to its lowest result, 2.
  EXPECT_EQ(BudgetTextureSize(0), 2u);
}

}  // namespace
