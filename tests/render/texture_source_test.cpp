// Texture pixels read from the material records of a scene table: image information,
// palettes (own, the table's, or chosen and added), and filling surfaces, with every entry a
// record names checked before it is read.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Render/Direct3D/texture_formats.h"
#include "Render/Direct3D/texture_source.h"
#include "gfx/gfx_fixture.h"
#include "render/content_table.h"

namespace {

using content_test::AddEntry;
using content_test::AddRecords;
using content_test::TexturedMaterial;
using gfx_test::Ref;

// Fixture for functions that take only a material index and find their table and pixel format in
// globals. Each test therefore builds its own table_, publishes it through g_textureTable, and
// works with one selected format, 32-bit RGB unless the test calls UseFormat again.
class TextureSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::SetWorld(gfx::DefaultWorld());
    gfx_test::CreateDirectDraw(dd_);
    content_test::InitTable(table_);
    g_textureTable = &table_;
    UseFormat(gfx::RgbFormat(32));
  }
  // The table is a member of the fixture, so the global pointer has to be cleared before the
  // fixture is destroyed or it would dangle.
  void TearDown() override { g_textureTable = nullptr; }

  // Makes `format` the whole format list and selects it. These globals outlive a test, which is
  // why SetUp sets them again each time.
  static void UseFormat(const DDPIXELFORMAT& format) {
    g_textureFormats[0] = MakeTextureFormat(format);
    g_textureFormatCount = 1;
    g_currentTextureFormat = 0;
  }

  // An entry of n bytes where byte i is `first` + i.
  std::uint16_t Bytes(std::uint32_t n, std::uint8_t first = 0, std::uint16_t type = kEntryPixels) {
    std::vector<std::uint8_t> b(n);
    // Values wrap at 256, so byte 256 holds `first` again; entries longer than that repeat the
    // ramp.
    for (std::uint32_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(first + i);
    return AddEntry(table_, 1, n, type, b.data());
  }

  void SetMaterials(const std::vector<CMtl>& records) {
    // Points the table's material slot at the new entry, so the latest call decides what index 0
    // means to the functions under test.
    table_.materialEntry = AddRecords(table_, records, kEntryMaterials);
  }
  CMtl& Material(int i) { return table_.Records<CMtl>(table_.materialEntry)[static_cast<std::size_t>(i)]; }

  // A w x h surface in `format`, filled with 0xEE.
  IDirectDrawSurface4* Surface(DWORD w, DWORD h, const DDPIXELFORMAT& format) {
    // EXPECT rather than ASSERT, since a gtest ASSERT can only return from a void function.
    // surface_ keeps the ownership and holds one surface at a time, so use the returned pointer
    // before the next call.
    EXPECT_EQ(gfx_test::CreatePlainSurface(dd_.get(), w, h, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, &format, surface_),
              DD_OK);
    // Fills whole rows, padding included. A 32-bit texel nobody wrote then reads 0xEEEEEEEE, which
    // no test expects.
    Pixels(surface_.get(), [](std::uint8_t* p, const DDSURFACEDESC2& d) {
      std::fill(p, p + d.lPitch * static_cast<int>(d.dwHeight), 0xEE);
    });
    return surface_.get();
  }
  // Runs f while the surface is locked; the pointer it gets must not be kept after Unlock. A
  // failed lock returns from here without calling f, so Texel would then give 0.
  template <typename F>
  static void Pixels(IDirectDrawSurface4* s, F f) {
    DDSURFACEDESC2 d = gfx_test::Desc();
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    f(static_cast<std::uint8_t*>(d.lpSurface), d);
    s->Unlock(nullptr);
  }
  // Pixel (x, y) of a 32-bit surface as B, G, R, A bytes in one value.
  std::uint32_t Texel(int x, int y) {
    std::uint32_t v = 0;
    Pixels(surface_.get(), [&](std::uint8_t* p, const DDSURFACEDESC2& d) {
      // Rows are lPitch bytes apart, which may be more than 4 * width. Blue is the lowest byte, so
      // the value reads as 0xAARRGGBB.
      std::memcpy(&v, p + y * d.lPitch + 4 * x, 4);
    });
    return v;
  }

  // Members are destroyed in reverse order, so the surface is released before the DirectDraw
  // object that created it.
  Ref<IDirectDraw4> dd_;
  Ref<IDirectDrawSurface4> surface_;
  CDskTbl table_;
};

TEST_F(TextureSourceTest, ImageInfoOfARecord) {
  SetMaterials({TexturedMaterial("BRICKS", 64, 32, 24, 0, 3)});
  std::string name;
  int w = 0, h = 0, bits = 0, frames = 0;
  ASSERT_EQ(GetMaterialImageInfo(0, name, w, h, bits, frames), 1);
  EXPECT_EQ(name, "BRICKS");
  EXPECT_EQ((std::array<int, 4>{w, h, bits, frames}), (std::array<int, 4>{64, 32, 24, 3}));
  // With one record, index 1 is the first past the end.
  EXPECT_EQ(GetMaterialImageInfo(1, name, w, h, bits, frames), 0);
  EXPECT_EQ(GetMaterialImageInfo(-1, name, w, h, bits, frames), 0);
  table_.materialEntry = kNoIndex;
  EXPECT_EQ(GetMaterialImageInfo(0, name, w, h, bits, frames), 0);
}

TEST_F(TextureSourceTest, FillChecksTheEntriesTheRecordNames) {
  const std::uint16_t pixels = Bytes(2 * 2 * 3 * 2);  // two frames of 2 x 2 at 24 bits
  const std::uint16_t palette = Bytes(768, 0, kEntryPalette);
  // This palette and the map below are each one byte under the size required, to test the exact
  // limit.
  const std::uint16_t shortPalette = Bytes(767, 0, kEntryPalette);
  const std::uint16_t shortMap = Bytes(255, 0, kEntryColourMap);
  struct Case {
    const char* what;
    CMtl record;
    int fills;
  };
  CMtl ownPalette = TexturedMaterial("P", 2, 2, 8, pixels);
  // Entry indices are unsigned 16-bit values, but the record keeps its palette index signed.
  ownPalette.paletteEntry = static_cast<std::int16_t>(palette);
  CMtl shortOwnPalette = ownPalette;
  shortOwnPalette.paletteEntry = static_cast<std::int16_t>(shortPalette);
  CMtl shortColourMap = TexturedMaterial("P", 2, 2, 8, pixels);
  shortColourMap.mapEntry = shortMap;
  // The entry holds 24 bytes and a 24-bit frame takes 2 * 2 * 3 = 12, so two frames fit exactly
  // and three need 36. At 32 bits two frames need 32. Index 0x8001 is -32767 when read as a signed
  // 16-bit value. An 8-bit frame needs only 4 bytes, so the pixels fit in those cases.
  const Case cases[] = {
      {"two frames fit", TexturedMaterial("A", 2, 2, 24, pixels, 2), 1},
      {"frames 0 counts as one", TexturedMaterial("A", 2, 2, 24, pixels, 0), 1},
      {"three frames do not fit", TexturedMaterial("A", 2, 2, 24, pixels, 3), 0},
      {"32 bits do not fit two frames", TexturedMaterial("A", 2, 2, 32, pixels, 2), 0},
      {"no pixel entry", TexturedMaterial("A", 2, 2, 24, kNoIndex), 0},
      {"pixel entry past the table", TexturedMaterial("A", 2, 2, 24, 200), 0},
      {"negative pixel entry", TexturedMaterial("A", 2, 2, 24, 0x8001), 0},
      {"8 bits with its own palette", ownPalette, 1},
      {"own palette short of 768 bytes", shortOwnPalette, 0},
      {"8 bits without any palette", TexturedMaterial("P", 2, 2, 8, pixels), 0},
      {"colour map short of 256 bytes", shortColourMap, 0},
  };
  for (const Case& c : cases) {
    SetMaterials({c.record});
    EXPECT_EQ(FillTextureSurface(0, 0, Surface(2, 2, gfx::RgbFormat(32))), c.fills) << c.what;
  }
}

TEST_F(TextureSourceTest, FramesCountFromTheEndWhenNegative) {
  // Four frames of 1 x 1 at 24 bits: R, G, B = 10f, 10f + 1, 10f + 2.
  const std::uint8_t frames[12] = {0, 1, 2, 10, 11, 12, 20, 21, 22, 30, 31, 32};
  SetMaterials({TexturedMaterial("F", 1, 1, 24, AddEntry(table_, 1, 12, kEntryPixels, frames), 4)});
  // Frame -1 is the last of four, 30, 31, 32 or 0x1E1F20. Frame 5 wraps to 5 - 4 = 1, giving 10,
  // 11, 12 or 0x0A0B0C. Alpha comes out as 0xFF.
  const std::pair<int, std::uint32_t> cases[] = {{0, 0xFF000102u}, {-1, 0xFF1E1F20u}, {5, 0xFF0A0B0Cu}};
  for (const auto& [frame, texel] : cases) {
    ASSERT_EQ(FillTextureSurface(0, frame, Surface(1, 1, gfx::RgbFormat(32))), 1);
    EXPECT_EQ(Texel(0, 0), texel) << frame;
  }
}

TEST_F(TextureSourceTest, IndexedImagesUseTheTablePaletteThroughTheColourMap) {
  std::vector<std::uint8_t> palette(768);
  // Colour i is red i, green 0, blue 7, so the red of a texel tells which palette index was used.
  for (int i = 0; i < 256; ++i) palette[3 * i] = static_cast<std::uint8_t>(i), palette[3 * i + 2] = 7;
  table_.paletteEntry = AddEntry(table_, 256, 3, kEntryPalette, palette.data());
  std::vector<std::uint8_t> map(256);
  for (int i = 0; i < 256; ++i) map[i] = static_cast<std::uint8_t>(255 - i);
  const std::uint8_t image[2] = {0, 40};
  CMtl mapped = TexturedMaterial("I", 2, 1, 8, AddEntry(table_, 1, 2, kEntryPixels, image));
  // Copied before the map is set, so the two records share pixels and differ only in the colour
  // map.
  CMtl direct = mapped;
  mapped.mapEntry = AddEntry(table_, 1, 256, kEntryColourMap, map.data());
  SetMaterials({mapped, direct});
  ASSERT_EQ(FillTextureSurface(0, 0, Surface(2, 1, gfx::RgbFormat(32))), 1);
  // The map turns index 0 into 255 (0xFF) and index 40 into 215 (0xD7).
  EXPECT_EQ(Texel(0, 0), 0xFFFF0007u);
  EXPECT_EQ(Texel(1, 0), 0xFFD70007u);
  ASSERT_EQ(FillTextureSurface(1, 0, Surface(2, 1, gfx::RgbFormat(32))), 1);
  // Without a map, index 40 goes straight to the palette: red 0x28.
  EXPECT_EQ(Texel(1, 0), 0xFF280007u);
}

TEST_F(TextureSourceTest, ASurfaceOfAnotherDepthIsNotFilled) {
  SetMaterials({TexturedMaterial("A", 1, 1, 24, Bytes(3))});
  // The selected format is still 32 bits here. The same 16-bit surface layout is accepted below
  // once the selected format matches it.
  EXPECT_EQ(FillTextureSurface(0, 0, Surface(1, 1, gfx::RgbFormat(16))), 0);
  UseFormat(gfx::RgbFormat(16));
  EXPECT_EQ(FillTextureSurface(0, 0, Surface(1, 1, gfx::RgbFormat(16))), 1);
}

TEST_F(TextureSourceTest, PaletteFromTheRecordOrTheTable) {
  std::vector<std::uint8_t> own(768, 9), shared(768, 4);
  const std::uint16_t ownEntry = AddEntry(table_, 256, 3, kEntryPalette, own.data());
  CMtl withOwn = TexturedMaterial("O", 2, 2, 8, 0);
  withOwn.paletteEntry = static_cast<std::int16_t>(ownEntry);
  SetMaterials({withOwn, TexturedMaterial("S", 2, 2, 8, 0)});
  std::array<PALETTEENTRY, 256> out{};
  // Must run before the table gets its palette on the next line.
  EXPECT_EQ(GetMaterialPalette(1, out.data()), 0);  // neither palette
  table_.paletteEntry = AddEntry(table_, 256, 3, kEntryPalette, shared.data());
  // Both palettes exist by now, so reading 9 rather than 4 shows that the record's own one wins.
  ASSERT_EQ(GetMaterialPalette(0, out.data()), 1);
  EXPECT_EQ(out[255].peRed, 9);
  EXPECT_EQ(out[255].peFlags, 0);
  ASSERT_EQ(GetMaterialPalette(1, out.data()), 1);
  EXPECT_EQ(out[0].peBlue, 4);
}

TEST_F(TextureSourceTest, ATrueColourImageGetsAPaletteAddedToTheTable) {
  // 4 x 4, one colour.
  std::vector<std::uint8_t> image(4 * 4 * 3);
  for (std::size_t i = 0; i < image.size(); i += 3) image[i] = 200, image[i + 1] = 100, image[i + 2] = 50;
  const std::uint16_t pixels = AddEntry(table_, 1, static_cast<std::uint32_t>(image.size()), kEntryPixels, image.data());
  SetMaterials({TexturedMaterial("T", 4, 4, 24, pixels), TexturedMaterial("E", 4, 4, 32, pixels)});
  // The count is also the index the next added entry takes, which is why paletteEntry is compared
  // with it below.
  const std::uint16_t before = table_.count;
  std::array<PALETTEENTRY, 256> out{};
  ASSERT_EQ(GetMaterialPalette(0, out.data()), 1);
  EXPECT_EQ(table_.count, before + 1);
  // EXPECT_EQ binds its arguments to references, which a packed field does not allow, so the value
  // is copied first.
  const std::int16_t ownPalette = Material(0).paletteEntry;  // a field of a packed record
  EXPECT_EQ(ownPalette, before);
  const std::uint16_t type = table_.Entry(before)->type;
  EXPECT_EQ(type, kEntryPalette);
  // The image's single colour takes index 0, leaving the red of index 1 at 0.
  EXPECT_EQ((std::array<int, 3>{out[0].peRed, out[0].peGreen, out[0].peBlue}), (std::array<int, 3>{200, 100, 50}));
  EXPECT_EQ(out[1].peRed, 0);
  // Asked again, the record's own palette answers; nothing more is added.
  ASSERT_EQ(GetMaterialPalette(0, out.data()), 1);
  EXPECT_EQ(table_.count, before + 1);
  // Only 24-bit images get one.
  EXPECT_EQ(GetMaterialPalette(1, out.data()), 0);
}

TEST_F(TextureSourceTest, EightBitSurfacesTakeTheNearestPaletteColour) {
  std::vector<std::uint8_t> palette(768, 0);
  // Every index but 1 and 2 stays black. Pixel 230, 10, 0 is off red by 20, 10, 0 but off black by
  // 230, 10, 0, so it becomes 1; pixel 5, 240, 20 becomes 2 in the same way.
  palette[3 * 1] = 250;                        // red
  palette[3 * 2 + 1] = 250;                    // green
  table_.paletteEntry = AddEntry(table_, 256, 3, kEntryPalette, palette.data());
  const std::uint8_t image[6] = {230, 10, 0, 5, 240, 20};
  // The record names no palette, so the colours are matched against the table's.
  SetMaterials({TexturedMaterial("P", 2, 1, 24, AddEntry(table_, 1, 6, kEntryPixels, image))});
  UseFormat(gfx::RgbFormat(8));
  IDirectDrawSurface4* s = Surface(2, 1, gfx::RgbFormat(8));
  ASSERT_EQ(FillTextureSurface(0, 0, s), 1);
  // An 8-bit surface stores one palette index per byte, and both pixels lie in the first row, so
  // the pitch is not needed.
  Pixels(s, [](std::uint8_t* p, const DDSURFACEDESC2&) {
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], 2);
  });
}

}  // namespace
