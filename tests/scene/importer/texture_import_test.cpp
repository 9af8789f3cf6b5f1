#include <algorithm>

#include "scene/importer/texture_import.h"
#include "texture_scene.h"

namespace {

constexpr std::uint32_t kTextured = mtlflag::textured;
constexpr std::uint32_t kKeyed = mtlflag::textured | mtlflag::alpha;

std::uint32_t Turns(int quarterTurns) { return std::uint32_t(quarterTurns) << mtlflag::rotationShift; }

// Pixel ids (the R byte of NumberedPicture) of a stored 3-byte texture, row by row.
std::vector<int> Ids(const std::vector<std::uint8_t>& rgb) {
  std::vector<int> ids;
  for (std::size_t i = 0; i < rgb.size(); i += 3) ids.push_back(rgb[i]);
  return ids;
}

using TextureImport = TextureScene;

// The 3 x 2 picture a b c / d e f (ids 1..6) stored with each quarter turn.
TEST_F(TextureImport, OrientsByQuarterTurns) {
  WritePicture("scene/tex.bmp", NumberedPicture(3, 2), "BMP3:");
  struct Case {
    int turns;
    int width, height;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {0, 3, 2, {1, 2, 3, 4, 5, 6}},
      {1, 2, 3, {4, 1, 5, 2, 6, 3}},
      {2, 3, 2, {6, 5, 4, 3, 2, 1}},
      {3, 2, 3, {3, 6, 2, 5, 1, 4}},
  };
  MakeMaterials(5, kTextured);
  for (int i = 0; i < 4; ++i) Materials()[i].flags |= Turns(cases[i].turns);
  const std::vector<std::string> paths(5, "tex.bmp");
  ASSERT_EQ(ImportTextures(table_, &paths, 0, 4), 1);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].turns);
    const CMtl m = Materials()[i];
    EXPECT_EQ(+m.width, cases[i].width);
    EXPECT_EQ(+m.height, cases[i].height);
    EXPECT_EQ(m.bitsPerPixel, 24);
    EXPECT_EQ(+table_.Entry(m.pixelEntry)->type, kEntryPixels);
    const std::vector<std::uint8_t> pixels = EntryBytes(m.pixelEntry);
    EXPECT_EQ(Ids(pixels), cases[i].ids);
    // The pixel with id 6 is (6, 10, 20): G and B follow it through the turn.
    const auto at = std::find(cases[i].ids.begin(), cases[i].ids.end(), 6) - cases[i].ids.begin();
    EXPECT_EQ(pixels[3 * at + 1], 10);
    EXPECT_EQ(pixels[3 * at + 2], 20);
  }
}

TEST_F(TextureImport, FramesDivideTheHeight) {
  WritePicture("scene/anim.bmp", NumberedPicture(4, 16), "BMP3:");
  MakeMaterials(2, kTextured);
  Materials()[0].frames = 8;
  const std::vector<std::string> paths{"anim.bmp", ""};
  ImportTextures(table_, &paths, 0, 1);
  EXPECT_EQ(+Materials()[0].width, 4);
  EXPECT_EQ(+Materials()[0].height, 2);
  EXPECT_EQ(EntryBytes(Materials()[0].pixelEntry).size(), 4u * 16u * 3u);
}

// Where a texture path is looked for, and which paths are not read at all.
TEST_F(TextureImport, FindsTexturesBesideTheSceneOnly) {
  const Rgb24 picture = NumberedPicture(2, 2);
  WritePicture("scene/tex.bmp", picture, "BMP3:");
  WritePicture("up.bmp", picture, "BMP3:");
  WritePicture("scene/maps/stone.bmp", picture, "BMP3:");
  WritePicture("maps/parentonly.bmp", picture, "BMP3:");
  WritePicture("scene/wood.jpg", picture, "JPG:");
  struct Case {
    std::string path;
    bool loads;
  };
  const std::vector<Case> cases = {
      {"tex.bmp", true},
      {"TEX.BMP", true},                      // case-insensitive match in its folder
      {"up.bmp", true},                       // no folder: the scene's parent folder next
      {"MAPS\\Stone.Bmp", true},              // '\' and case in the folder part
      {"maps/parentonly.bmp", false},         // a folder is tried in that folder only
      {"wood", true},                         // ".JPG" when the name has no extension
      {"missing.bmp", false},
      {"../up.bmp", false},                   // climbs out of the scene's folder
      {At("scene/tex.bmp"), false},           // absolute
      {"maps/../../up.bmp", false},
  };
  MakeMaterials(int(cases.size()) + 1, kTextured);
  std::vector<std::string> paths;
  for (const Case& c : cases) paths.push_back(c.path);
  ImportTextures(table_, &paths, 0, int(cases.size()));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].path);
    const CMtl m = Materials()[i];
    EXPECT_EQ((m.flags & mtlflag::textured) != 0, cases[i].loads);
    EXPECT_EQ(table_.Exists(m.pixelEntry), cases[i].loads);
    if (cases[i].loads) {
      EXPECT_EQ(+m.width, 2);
    }
  }
}

TEST_F(TextureImport, ColourKeyBlackensDarkPixels) {
  const Rgb24 picture{3, 1, {31, 31, 31, 31, 31, 32, 200, 5, 5}};
  WritePicture("scene/key.bmp", picture, "BMP3:");
  MakeMaterials(2, kKeyed);
  const std::vector<std::string> paths{"key.bmp", ""};
  ImportTextures(table_, &paths, 0, 1);
  EXPECT_EQ(Materials()[0].bitsPerPixel, 24);
  EXPECT_EQ(EntryBytes(Materials()[0].pixelEntry), (std::vector<std::uint8_t>{0, 0, 0, 31, 31, 32, 200, 5, 5}));
}

// A keyed colour texture with a GIF mask beside it: R, G, B, A with A the mask's grey
// level, also after a turn.
TEST_F(TextureImport, AlphaMaskGivesFourBytePixels) {
  WritePicture("scene/leaf.bmp", NumberedPicture(2, 1), "BMP3:");
  WritePicture("scene/LEAF.GIF", Rgb24{2, 1, {255, 255, 255, 0, 0, 0}}, "GIF:", "");
  MakeMaterials(2, kKeyed | Turns(1));
  const std::vector<std::string> paths{"leaf.bmp", ""};
  ImportTextures(table_, &paths, 0, 1);
  const CMtl m = Materials()[0];
  EXPECT_EQ(m.bitsPerPixel, 32);
  EXPECT_EQ(+m.width, 1);
  EXPECT_EQ(+m.height, 2);
  EXPECT_EQ(EntryBytes(m.pixelEntry), (std::vector<std::uint8_t>{1, 0, 0, 255, 2, 0, 10, 0}));
}

// A keyed 8-bit texture keeps its indices and gets a rebuilt palette: the darkest colour
// at entry 0 and every near-black pixel on it, also one the palette keeps apart.
TEST_F(TextureImport, KeyedPalettedTextureIsRekeyed) {
  const Rgb24 picture{5, 1, {200, 0, 0, 5, 5, 5, 0, 0, 200, 200, 0, 0, 12, 0, 0}};
  WritePicture("scene/sign.gif", picture, "GIF:", "");
  MakeMaterials(2, kKeyed);
  const std::vector<std::string> paths{"sign.gif", ""};
  ImportTextures(table_, &paths, 0, 1);
  const CMtl m = Materials()[0];
  EXPECT_EQ(m.bitsPerPixel, 8);
  EXPECT_EQ(+m.width, 5);
  ASSERT_GT(+m.paletteEntry, 0);
  EXPECT_EQ(+table_.Entry(m.paletteEntry)->type, kEntryPalette);
  const std::vector<std::uint8_t> indices = EntryBytes(m.pixelEntry);
  const std::vector<std::uint8_t> palette = EntryBytes(m.paletteEntry);
  ASSERT_EQ(indices.size(), 5u);
  ASSERT_EQ(palette.size(), 768u);
  EXPECT_EQ(indices[1], 0);
  EXPECT_EQ(indices[4], 0);
  EXPECT_LT(palette[0] + palette[1] + palette[2], 48);
  EXPECT_EQ(indices[0], indices[3]);
  for (int i : {0, 2}) {
    SCOPED_TRACE(i);
    EXPECT_NE(indices[i], 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(palette[3 * indices[i] + k], picture.bytes[3 * i + k], 8);
  }
}

TEST_F(TextureImport, UnkeyedPalettedTextureIsStoredAsRgb) {
  WritePicture("scene/flat.gif", Rgb24{2, 1, {200, 0, 0, 0, 0, 200}}, "GIF:", "");
  MakeMaterials(2, kTextured);
  const std::vector<std::string> paths{"flat.gif", ""};
  ImportTextures(table_, &paths, 0, 1);
  EXPECT_EQ(Materials()[0].bitsPerPixel, 24);
  EXPECT_EQ(EntryBytes(Materials()[0].pixelEntry), (std::vector<std::uint8_t>{200, 0, 0, 0, 0, 200}));
}

// The range rules, the background name, and what a textured material without a path
// does.
TEST_F(TextureImport, RangeAndBackground) {
  struct Case {
    std::int32_t first, last;
    std::vector<bool> ramps;  // which of 4 materials got a shade ramp
  };
  const Case cases[] = {
      {1, 3, {false, true, true, false}},
      {-1, 2, {true, true, false, false}},
      {2, 9, {true, true, true, true}},   // last beyond the count resets first
      {2, -1, {false, false, true, true}},
      {2, 2, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
    table_.Init(16, 16);
    MakeMaterials(4, 0);
    ImportTextures(table_, nullptr, c.first, c.last);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(table_.Exists(Materials()[i].pixelEntry), c.ramps[i]) << i;
    }
    EXPECT_STREQ(Materials()[3].name, "BGND");
    EXPECT_TRUE(Materials()[3].flags & mtlflag::background);
    EXPECT_FALSE(Materials()[0].flags & mtlflag::background);
  }
}

TEST_F(TextureImport, TexturedWithoutNewPath) {
  MakeMaterials(3, kTextured);
  ImportTextures(table_, nullptr, 0, 3);
  EXPECT_TRUE(Materials()[0].flags & mtlflag::textured);
  EXPECT_FALSE(table_.Exists(Materials()[0].pixelEntry));

  // With a path list: an empty path drops the textured bit unless the material already
  // holds its pixels (the background of a merge base keeps its picture).
  Materials()[2].pixelEntry = table_.Add(1, 12, kEntryPixels);
  const std::vector<std::string> paths(3);
  ImportTextures(table_, &paths, 0, 3);
  EXPECT_FALSE(Materials()[0].flags & mtlflag::textured);
  EXPECT_TRUE(Materials()[2].flags & mtlflag::textured);
}

}  // namespace
