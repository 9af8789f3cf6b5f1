// The palette of an 8-bit display: the primary surface's palette made from the screen's
// palette with the given entries 10 to 245, and the hand-over to GDI and back.
#include "render/engine/engine_fixture.h"

namespace {

class PaletteTest : public EngineFixture {
 protected:
  // An 8-bit desktop; the engine starts in full screen at 800 x 600 x 16 (no device draws
  // into 8 bits in a window) and is then moved by hand onto the 640 x 480 x 8 mode.
  void BuildOn8BitDisplay(PALETTEENTRY* entries) {
    gfx::World world = gfx::DefaultWorld();
    world.drivers[0].desktop = gfx::DisplayModeConfig{1024, 768, 8};
    world.drivers[0].modes.push_back(gfx::DisplayModeConfig{640, 480, 8});
    world.drivers[0].modes.push_back(gfx::DisplayModeConfig{1024, 768, 8});
    gfx::SetWorld(world);
    ASSERT_EQ(render.Create(Window(32, 32), Window(32, 32), 0, 0, 0, 0), 0) << LastText();
    RenderChoice choice = render.CurrentChoice();
    choice.mode = FindMode(choice.driver, 640, 480, 8, nullptr);
    ASSERT_NE(choice.mode, nullptr);
    choice.fullscreen = 1;
    render.ReleaseRender();
    render.ReleasePrimary();
    render.TakeChoice(choice);
    for (const CD3DResult& step : {render.InitInterfaces(), render.SetDisplayMode(), render.InitPrimary(entries)})
      ASSERT_EQ(step.code, 0) << step.text;
  }
  std::vector<PALETTEENTRY> Entries() {
    std::vector<PALETTEENTRY> entries(256);
    EXPECT_EQ(render.Palette()->GetEntries(0, 0, 256, entries.data()), DD_OK);
    return entries;
  }
};

TEST_F(PaletteTest, GivenEntriesFillTheMiddleAndTheScreenKeepsTheEnds) {
  PALETTEENTRY given[256];
  for (int i = 0; i < 256; ++i) given[i] = PALETTEENTRY{std::uint8_t(i), std::uint8_t(255 - i), 7, 0};
  BuildOn8BitDisplay(given);
  ASSERT_NE(render.Palette(), nullptr);
  EXPECT_EQ(render.IsPalettized(), 1);
  const std::vector<PALETTEENTRY> entries = Entries();
  for (int i : {10, 100, 245}) {
    EXPECT_EQ(entries[i].peRed, i) << i;
    EXPECT_EQ(entries[i].peGreen, 255 - i) << i;
    EXPECT_EQ(entries[i].peFlags, 0x41) << i;
  }
  for (int i : {0, 9, 246, 255}) {
    EXPECT_EQ(entries[i].peFlags, 0x40) << i;
    EXPECT_FALSE(entries[i].peRed == i && entries[i].peGreen == 255 - i && entries[i].peBlue == 7) << i;
  }
  EXPECT_EQ(render.RealizePalette(), 0);
}

TEST_F(PaletteTest, FlipToGdiAndBackLeavesTheRenderPaletteAsItWas) {
  PALETTEENTRY given[256];
  for (int i = 0; i < 256; ++i) given[i] = PALETTEENTRY{std::uint8_t(i), 3, std::uint8_t(i / 2), 0};
  BuildOn8BitDisplay(given);
  ASSERT_NE(render.Palette(), nullptr);
  const std::vector<PALETTEENTRY> before = Entries();
  ASSERT_EQ(render.FlipToGDI(1), 0) << LastText();
  const std::vector<PALETTEENTRY> shown = Entries();
  EXPECT_NE(shown[100].peGreen, 3) << "the screen's palette while GDI draws";
  ASSERT_EQ(render.FlipToGDI(0), 0) << LastText();
  const std::vector<PALETTEENTRY> after = Entries();
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(after[i].peRed, before[i].peRed) << i;
    EXPECT_EQ(after[i].peGreen, before[i].peGreen) << i;
    EXPECT_EQ(after[i].peBlue, before[i].peBlue) << i;
  }
}

}  // namespace
