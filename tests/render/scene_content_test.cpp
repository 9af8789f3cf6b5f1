// A group's materials and meshes on a device of the graphics layer: material values from
// records, the states set before a run is drawn, mesh bookkeeping and morphing by name, and
// a lit quad seen by a camera, judged by its pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "render/scene_content_fixture.h"

namespace {

using content_test::AddRecords;
using content_test::Material;

// Each test starts with a fresh 32-bit target and a table of its own. Quads and materials are made
// as records, turned into content by InitMaterials and InitMeshes, and drawn by RenderMesh between
// BeginScene and EndScene; results are read from the mesh and material objects, the device states
// or the pixels.
class SceneContentTest : public content_test::SceneFixture {};

TEST_F(SceneContentTest, MaterialValuesFromRecords) {
  CMtl records[4] = {Material("HALF", {255, 0, 0}), Material("DULL", {0, 0, 0}), Material("SHINY", {0, 0, 0}),
                     Material("SKY", {10, 20, 30})};
  // Transparency is a percentage: 50 gives an alpha of 0.5 in diffuse and ambient, and makes this
  // the one material here that turns on blending and alpha testing.
  records[0].transparency = 50;
  // Specular of 50 in every channel is too dull to count, so the power of 100 ends up as 0. The
  // next record has 51 in red alone, which is enough to keep its power of 5.
  records[1].specular = {50, 50, 50};
  records[1].power = 100;
  records[2].specular = {51, 0, 0};
  records[2].power = 5;
  // The background flag overrides the shine: in spite of full specular and power 255 the result is
  // power 0, with a ramp size of 1 instead of 16.
  records[3].flags = mtlflag::background;
  records[3].specular = {255, 255, 255};
  records[3].power = 255;
  ASSERT_EQ(stuff_.InitMaterials(records, 4).code, 0);
  // The colour is packed with red in the low byte: 10, 20, 30 is 0x0A, 0x14, 0x1E and gives
  // 0x1E140A.
  EXPECT_EQ(g_environmentSettings.backgroundColor, 0x1E140Au) << "the last record's diffuse";

  struct Case {
    std::uint16_t index;
    float diffuseAlpha, power;
    DWORD ramp;
    DWORD blending;
  };
  // Index 255 selects the built-in default material, which exists beside the four records. Opaque
  // and blended materials alternate, so blending left on by record 0 would show up at record 1.
  const Case cases[] = {{255, 1.0f, 0, 16, 0}, {0, 0.5f, 0, 16, 1}, {1, 1.0f, 0, 16, 0}, {2, 1.0f, 5.0f, 16, 0},
                        {3, 1.0f, 0, 1, 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(stuff_.SetCurrentMaterial(c.index).code, 0) << c.index;
    DWORD handle = 0;
    ASSERT_EQ(scene_.device->GetLightState(D3DLIGHTSTATE_MATERIAL, &handle), D3D_OK);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(State(D3DRENDERSTATE_ALPHABLENDENABLE), c.blending) << c.index;
    EXPECT_EQ(State(D3DRENDERSTATE_ALPHATESTENABLE), c.blending) << c.index;
    EXPECT_EQ(State(D3DRENDERSTATE_ALPHAREF), 8u);
    EXPECT_EQ(State(D3DRENDERSTATE_ALPHAFUNC), 7u);
    const D3DMATERIAL& m = stuff_.MaterialAt(c.index)->material;
    EXPECT_FLOAT_EQ(m.dcvDiffuse.a, c.diffuseAlpha) << c.index;
    EXPECT_FLOAT_EQ(m.dcvAmbient.a, c.diffuseAlpha) << c.index;
    EXPECT_FLOAT_EQ(m.dvPower, c.power) << c.index;
    EXPECT_EQ(m.dwRampSize, c.ramp) << c.index;
  }
  EXPECT_EQ(stuff_.MaterialAt(255)->name, "$DEFAULT$");
  EXPECT_FLOAT_EQ(stuff_.MaterialAt(255)->material.dcvSpecular.g, 1.0f);
  // Material 0 exists, yet the call is refused: a background needs a viewport first.
  EXPECT_EQ(stuff_.SetBackground(0).text, "No Viewports inited");
  CFRect all{0, 0, 1, 1};
  ASSERT_EQ(stuff_.InitViewports(&all, 1).code, 0);
  ASSERT_EQ(stuff_.SetBackground(3).code, 0);
  EXPECT_EQ(stuff_.SetBackground(4).text, "Invalid Material index");

  stuff_.FiniMaterials();
  // The default material goes with the others, so even 255 cannot be selected now.
  // SetMaterialFrame differs: it still accepts 255 with no materials.
  EXPECT_EQ(stuff_.SetCurrentMaterial(255).text, "No Materials inited");
  EXPECT_EQ(stuff_.SetMaterialFrame(-1, 0).text, "No Materials inited");
  EXPECT_EQ(stuff_.SetMaterialFrame(-1, 255).code, 0);
}

TEST_F(SceneContentTest, MeshIndicesAndMorphNames) {
  std::vector<object> objects = {Quad("A", -3, -1, 0), Quad("B", 1, 3, 0)};
  table_.objectEntry = AddRecords(table_, objects, kEntryObjects);
  // Adding object records to the table makes no meshes; until InitMeshes runs, even index 0 is
  // invalid.
  EXPECT_EQ(stuff_.RenderMesh(0).text, "Invalid Mesh Index");
  ASSERT_EQ(stuff_.InitMeshes(objects.data(), 2).code, 0);
  EXPECT_EQ(stuff_.RenderMesh(2).text, "Invalid Mesh Index");
  EXPECT_EQ(stuff_.UpdateMesh(&objects[1], 2).text, "Invalid Mesh Index");
  EXPECT_EQ(stuff_.Morph("C", "B", 1).text, "Can't find morph objectC");
  EXPECT_EQ(stuff_.Morph("A", "C", 1).text, "Can't find morph src objectC");

  // A timed morph of A towards B, half way on an injected clock, then done.
  std::uint32_t now = 1000;
  // The lambda refers to the local variable, so assigning to it moves the clock. TearDown drops
  // this source before it frees the content.
  SetClockSourceForTesting([&] { return now; });
  CMtl red = Material("RED", {200, 100, 50});
  // The faces of both quads name material 0, so it is built before the mesh is drawn.
  ASSERT_EQ(stuff_.InitMaterials(&red, 1).code, 0);
  // Two seconds from clock 1000 end at 3000. At 2000 the blend is 0.5, and the first vertex is at
  // -3 + 0.5 * (1 - -3) = -1.
  ASSERT_EQ(stuff_.Morph("A", "B", 2.0f).code, 0);
  now = 2000;
  ASSERT_EQ(scene_.device->BeginScene(), D3D_OK);
  ASSERT_EQ(stuff_.RenderMesh(0).code, 0);
  EXPECT_FLOAT_EQ(stuff_.Meshes()[0]->runs[0].morphVertices[0].x, -1.0f);  // -3 half way to 1
  EXPECT_NE(stuff_.Meshes()[0]->morph, nullptr);
  now = 3000;
  ASSERT_EQ(stuff_.RenderMesh(0).code, 0);
  EXPECT_FLOAT_EQ(stuff_.Meshes()[0]->runs[0].morphVertices[0].x, 1.0f);
  // The draw that reaches the end also releases the morph, but the final vertices stay, so the
  // mesh keeps B's shape until it is rebuilt.
  EXPECT_EQ(stuff_.Meshes()[0]->morph, nullptr);
  ASSERT_EQ(scene_.device->EndScene(), D3D_OK);

  // Rebuilding a mesh gives it its record's shape again.
  ASSERT_EQ(stuff_.UpdateMesh(&objects[0], 0).code, 0);
  EXPECT_TRUE(stuff_.Meshes()[0]->runs[0].morphVertices.empty());
}

TEST_F(SceneContentTest, KeyedMorphFollowsTheTimeline) {
  std::vector<object> objects = {Quad("M", -3, -1, 0), Quad("A", -3, -1, 0), Quad("B", 1, 3, 0)};
  const std::vector<morphkey> keys = {{1.0f, 1, 2, 1, {}}, {0.0f, 1, 2, 1, {}}};
  // The key entry is set before the object records are added and the meshes built, so both see it.
  objects[0].morphEntry = AddRecords(table_, keys, kEntryMorphKeys);
  table_.objectEntry = AddRecords(table_, objects, kEntryObjects);
  const std::vector<timeline> time = {{0.5f, 0, 2, 2}};
  table_.timelineEntry = AddRecords(table_, time, kEntryTimeline);
  CMtl red = Material("RED", {200, 100, 50});
  ASSERT_EQ(stuff_.InitMaterials(&red, 1).code, 0);
  ASSERT_EQ(stuff_.InitMeshes(objects.data(), 3).code, 0);
  ASSERT_EQ(scene_.device->BeginScene(), D3D_OK);
  // No Morph call is made: drawing alone evaluates the keys against the timeline. M starts with
  // A's shape, so x moves from -3 to -1.
  ASSERT_EQ(stuff_.RenderMesh(0).code, 0);
  ASSERT_EQ(scene_.device->EndScene(), D3D_OK);
  // Position 0.5 blends key weights 1 and 0 to 0.5: half way from A to B.
  EXPECT_FLOAT_EQ(stuff_.Meshes()[0]->runs[0].morphVertices[0].x, -1.0f);
}

TEST_F(SceneContentTest, ALitQuadSeenByTheCameraHasItsVertexLighting) {
  // The quad x -3..-1, z -1..1 in y = 0 with diffuse (200, 100, 50), no ambient light.
  LookAtTheOrigin();
  // Without ambient light the lamp at the camera is the only source, which lets the expected
  // colour be worked out by hand.
  ASSERT_EQ(scene_.device->SetLightState(D3DLIGHTSTATE_AMBIENT, 0), D3D_OK);
  CMtl red = Material("RED", {200, 100, 50});
  ASSERT_EQ(stuff_.InitMaterials(&red, 1).code, 0);
  std::vector<object> objects = {Quad("LEFT", -3, -1, 0)};
  table_.objectEntry = AddRecords(table_, objects, kEntryObjects);
  ASSERT_EQ(stuff_.InitMeshes(objects.data(), 1).code, 0);
  ASSERT_EQ(scene_.device->BeginScene(), D3D_OK);
  ASSERT_EQ(stuff_.RenderMesh(0).code, 0) << g_sceneResult.text;
  ASSERT_EQ(scene_.device->EndScene(), D3D_OK);

  const gfx::Image image = scene_.Read();
  EXPECT_EQ(image.At(2, 2) & 0xFFFFFF, 0x0000FFu);
  // The centre pixel looks at x = 0, outside the quad's -3 to -1, so it must still show the
  // background.
  EXPECT_EQ(image.At(80, 60) & 0xFFFFFF, 0x0000FFu);
  // N.L is 10 / sqrt(110) at the outer corners and 10 / sqrt(102) at the inner ones; the
  // middle of the quad is their mean times the diffuse colour.
  const double lit = (10 / std::sqrt(110.0) + 10 / std::sqrt(102.0)) / 2;
  // The factors are about 0.953 and 0.990, mean 0.972, which gives 194, 97 and 49, or 0xC26131.
  const std::uint32_t expected = static_cast<std::uint32_t>(std::lround(200 * lit)) << 16 |
                                 static_cast<std::uint32_t>(std::lround(100 * lit)) << 8 |
                                 static_cast<std::uint32_t>(std::lround(50 * lit));
  // Column 41 is the middle of the quad: at distance 10 a 45 degree view is about 4.14 wide on
  // each side, so x = -2 falls at 80 * (1 - 2 / 4.14), about 41.
  EXPECT_LE(gfx_test::ChannelDiff(image.At(41, 60), expected), 4) << std::hex << image.At(41, 60);
  // The same colour as a fixed number, so a slip in the formula above cannot hide a wrong picture.
  EXPECT_LE(gfx_test::ChannelDiff(image.At(41, 60), 0xC26131u), 4) << std::hex << image.At(41, 60);
}

TEST_F(SceneContentTest, ATexturedQuadShowsItsPictureInEveryTextureFormat) {
  // 64 x 64, upper half red, lower half green, on the quad x 1..3; white ambient light
  // saturates the textured material's lighting, so the picture's colours show as they are.
  std::vector<std::uint8_t> picture(64 * 64 * 3, 0);
  // Three bytes per pixel: offset 0 is red and offset 1 green, so each pixel gets one full
  // channel, chosen by its row.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) picture[(y * 64 + x) * 3 + (y < 32 ? 0 : 1)] = 255;
  CMtl tex = Material("TEX", {255, 255, 255});
  tex.flags = mtlflag::textured;
  tex.bitsPerPixel = 24;
  tex.width = tex.height = 64;
  tex.frames = 1;
  tex.pixelEntry =
      content_test::AddEntry(table_, 1, static_cast<std::uint32_t>(picture.size()), kEntryPixels, picture.data());
  table_.materialEntry = AddRecords(table_, std::vector<CMtl>{tex}, kEntryMaterials);
  CMtl* records = table_.Records<CMtl>(table_.materialEntry).data();
  // Goes before the loop, whose bound is the format count, and before any format index is
  // requested.
  ASSERT_EQ(EnumTextureFormats(scene_.device.get()).code, 0);
  for (int format = 0; format < g_textureFormatCount; ++format) {
    SCOPED_TRACE(format);
    // The request takes effect when a texture is made, so the materials are built again on each
    // pass.
    g_requestedTextureFormat = format;
    // Also clears the target and Z-buffer, so the picture of the previous format cannot satisfy
    // this pass.
    LookAtTheOrigin();
    ASSERT_EQ(scene_.device->SetLightState(D3DLIGHTSTATE_AMBIENT, 0xFFFFFF), D3D_OK);
    ASSERT_EQ(stuff_.InitMaterials(records, 1).code, 0);
    ASSERT_NE(stuff_.MaterialAt(0)->texture, nullptr);
    ASSERT_NE(stuff_.MaterialAt(0)->texture->textureInterface, nullptr) << g_textureResult.text;
    std::vector<object> objects = {Quad("RIGHT", 1, 3, 0, true)};
    Draw(objects);
    const gfx::Image image = scene_.Read();
    // Column 119 is close to x = 2, the middle of the quad. Row 50 lies above the centre line in
    // the red half, and row 70 below it in the green half.
    EXPECT_LE(gfx_test::ChannelDiff(image.At(119, 50), 0xFF0000u), 4) << std::hex << image.At(119, 50);
    EXPECT_LE(gfx_test::ChannelDiff(image.At(119, 70), 0x00FF00u), 4) << std::hex << image.At(119, 70);
    EXPECT_EQ(image.At(80, 60) & 0xFFFFFF, 0x0000FFu);
  }
}

}  // namespace
