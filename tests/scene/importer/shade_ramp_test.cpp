/*
 * Imports one material that has no texture for each row of a colour table and checks the shade
 * ramp built for it. The pixels are the 256 indices 0 to 255 in a 1 x 256 picture, so the shading
 * itself lies in the palette of 256 RGB colours. Each row sets up the table and material again,
 * then sets the colours, and only then runs the import.
 */
#include "scene/importer/texture_import.h"
#include "texture_scene.h"

namespace {

using ShadeRamp = TextureScene;

struct RampCase {
  const char* what;
  color sceneAmbient, ambient, diffuse, specular;
  bool hasFog;
  // Expected palette colours at ramp steps 0, 128 and 255.
  color at0, at128, at255;
};

TEST_F(ShadeRamp, PaletteFromAmbientDiffuseAndSpecular) {
  const RampCase cases[] = {
      {"black", {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, true, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      // j x 255 x D / 65536: 255 x 255 x 255 / 65536 = 253.9, 128 x 255 x 128 / 65536 = 63.75
      {"diffuse", {0, 0, 0}, {0, 0, 0}, {255, 128, 0}, {0, 0, 0}, true, {0, 0, 0}, {127, 63, 0}, {253, 127, 0}},
      // ambient 255 x 255 / 255 fades from 0.9 x 255 = 229.5 to nothing; 128 x 0.9 = 115.2; at step 128 u = 0.448
      {"ambient", {255, 128, 0}, {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, true, {229, 115, 0}, {114, 57, 0}, {0, 0, 0}},
      // specular: 255 x t^16 is under 1 at step 0, reaches 255 at the top and caps there
      {"specular", {0, 0, 0}, {0, 0, 0}, {255, 0, 0}, {255, 100, 0}, true, {0, 0, 0}, {127, 0, 0}, {255, 100, 0}},
      {"no fog record", {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, false, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const RampCase& c : cases) {
    SCOPED_TRACE(c.what);
    table_.Init(16, 16);
    MakeMaterials(1, 0, c.sceneAmbient);
    // Removes the fog record after the material setup. It carries the scene's ambient colour, so
    // without it the ambient term is nothing and the ramp stays black even with both ambient
    // colours white.
    if (!c.hasFog) table_.fogEntry = kNoIndex;
    CMtl& m = Materials()[0];
    m.ambient = c.ambient;
    m.diffuse = c.diffuse;
    m.specular = c.specular;
    ImportTextures(table_, nullptr, 0, 1);
    // Fetched again, because the import has filled in the size and the entry numbers.
    const CMtl done = Materials()[0];
    EXPECT_EQ(+done.width, 1);
    EXPECT_EQ(+done.height, 256);
    EXPECT_EQ(done.bitsPerPixel, 8);
    ASSERT_TRUE(table_.Exists(done.pixelEntry));
    EXPECT_EQ(+table_.Entry(done.pixelEntry)->type, kEntryShadeRamp);
    const std::vector<std::uint8_t> ramp = EntryBytes(done.pixelEntry);
    ASSERT_EQ(ramp.size(), 256u);
    for (int j = 0; j < 256; ++j) ASSERT_EQ(ramp[j], j);
    const std::vector<std::uint8_t> palette = EntryBytes(std::uint16_t(done.paletteEntry));
    ASSERT_EQ(palette.size(), 768u);
    const std::pair<int, color> expected[] = {{0, c.at0}, {128, c.at128}, {255, c.at255}};
    for (const auto& [j, want] : expected) {
      // A palette colour takes three bytes, so step 128 starts at byte 384.
      EXPECT_EQ(palette[3 * j], want.r) << "step " << j;
      EXPECT_EQ(palette[3 * j + 1], want.g) << "step " << j;
      EXPECT_EQ(palette[3 * j + 2], want.b) << "step " << j;
    }
  }
}

}  // namespace
