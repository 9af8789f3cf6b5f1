// A group's content drawn on a device of the graphics layer and judged by its pixels against
// the CPU reference: the judge's quads at 32 and 16 bits, transparency, alpha-masked and
// unmasked pictures, fixed priority, wireframe, reflection mapping (also of a morphed mesh)
// and textures brought back after their video memory was lost.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/dx6_reference.h"
#include "gfx/surface.h"
#include "render/scene_content_fixture.h"

namespace {

using content_test::AddRecords;
using content_test::kBackground;
using content_test::Material;

constexpr double kFov = 45.0 * 3.14159265 / 180.0;

std::uint32_t Packed(const dx6ref::Color& c) {
  auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

dx6ref::Color Rgb(std::uint32_t c) {
  return {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, 1};
}

// Where a scene point lands on the 160 x 120 target: the camera at (0, -10, 0) looks along
// +y with z up, so the camera's x, y, depth are the scene's x, z, y + 10.
std::array<double, 2> Screen(dx6ref::Vec p) {
  dx6ref::Viewport v;
  v.width = content_test::kWidth;
  v.height = content_test::kHeight;
  v.clipY = 0.75;
  v.clipHeight = 1.5;
  return dx6ref::ToScreen(dx6ref::Project({p.x, p.z, p.y + 10}, kFov, 1, 100), v);
}

// The colour the reference gives at pixel (px, py) of a quad of the fixture (x0..x1, z -1..1
// in the plane y, facing the camera) in a plain material of diffuse colour `diffuse`, lit per
// vertex by the white lamp at the camera and mixed across the triangle holding the pixel.
dx6ref::Color LitQuadAt(int px, int py, double x0, double x1, std::uint32_t diffuse, double y = 0) {
  dx6ref::Material m;
  m.diffuse = Rgb(diffuse);
  dx6ref::Light lamp;
  lamp.color = {1, 1, 1, 1};
  lamp.position = {0, -10, 0};
  const dx6ref::Vec eye{0, -10, 0};
  const dx6ref::Vec corners[4] = {{x0, y, -1}, {x1, y, -1}, {x1, y, 1}, {x0, y, 1}};
  dx6ref::Color lit[4];
  std::array<double, 2> screen[4];
  for (int i = 0; i < 4; ++i) {
    lit[i] = dx6ref::LightVertex(corners[i], {0, -1, 0}, eye, m, {}, {lamp}, false).diffuse;
    screen[i] = Screen(corners[i]);
  }
  const std::array<double, 2> p{px + 0.5, py + 0.5};
  auto w = dx6ref::Barycentric(p, screen[0], screen[1], screen[2]);
  if (std::min({w[0], w[1], w[2]}) >= 0) return dx6ref::Mix(w, lit[0], lit[1], lit[2]);
  w = dx6ref::Barycentric(p, screen[0], screen[2], screen[3]);
  return dx6ref::Mix(w, lit[0], lit[2], lit[3]);
}

dx6ref::Color Over(const dx6ref::Color& top, double alpha, const dx6ref::Color& under) {
  return {alpha * top.r + (1 - alpha) * under.r, alpha * top.g + (1 - alpha) * under.g,
          alpha * top.b + (1 - alpha) * under.b, 1};
}

// A w x h picture of R, G, B (and A when bytes is 4) in four quadrants: upper left, upper
// right, lower left, lower right.
std::vector<std::uint8_t> Quadrants(int size, int bytes, const std::array<std::uint32_t, 4>& colours,
                                    std::uint8_t alpha = 255) {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const std::uint32_t c = colours[(y < size / 2 ? 0 : 2) + (x < size / 2 ? 0 : 1)];
      pixels.insert(pixels.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                   static_cast<std::uint8_t>(c)});
      if (bytes == 4) pixels.push_back(alpha);
    }
  }
  return pixels;
}

class ContentPixelsTest : public content_test::SceneFixture {
 protected:
  void SetUp() override {
    savedRender_ = g_renderSettings;
    savedTexture_ = g_textureSettings;
    savedRequested_ = g_requestedTextureFormat;
    content_test::SceneFixture::SetUp();
    PrepareDevice();
  }
  void TearDown() override {
    content_test::SceneFixture::TearDown();
    gfx::CurrentWorld().faults = {};
    g_renderSettings = savedRender_;
    g_textureSettings = savedTexture_;
    g_requestedTextureFormat = savedRequested_;
  }

  // The device's states and texture formats as the engine sets them up.
  void PrepareDevice() {
    ASSERT_EQ(g_renderSettings.Apply(scene_.device.get()).code, 0);
    ASSERT_EQ(EnumTextureFormats(scene_.device.get()).code, 0);
    g_textureSettings.pixelFormatIndex = g_requestedTextureFormat;
    ASSERT_EQ(g_textureSettings.Apply(scene_.device.get()).code, 0);
  }
  void Rebuild(DWORD bits, const GUID& deviceId) {
    Build(bits, deviceId);
    PrepareDevice();
  }

  // The view with ambient light: plain materials have black ambient colours, textured ones
  // white, so pictures show their own colours.
  void View() {
    LookAtTheOrigin();
    ASSERT_EQ(scene_.device->SetLightState(D3DLIGHTSTATE_AMBIENT, 0xFFFFFF), D3D_OK);
  }

  void ExpectPixel(const gfx::Image& image, int x, int y, std::uint32_t expected, int tolerance,
                   const std::string& what) {
    EXPECT_LE(gfx_test::ChannelDiff(image.At(x, y), expected), tolerance)
        << what << " at " << x << "," << y << ": " << std::hex << (image.At(x, y) & 0xFFFFFF) << " for "
        << expected;
  }

  CRenderSettings savedRender_;
  CTextureSettings savedTexture_;
  int savedRequested_ = 0;
};

constexpr std::uint32_t kRed = 0xC86432;  // the judge's RED: (200, 100, 50)

TEST_F(ContentPixelsTest, JudgeQuadsAtBothDepths) {
  for (const auto& [bits, tolerance] : {std::pair<DWORD, int>{32, 4}, std::pair<DWORD, int>{16, 8}}) {
    SCOPED_TRACE(bits);
    Rebuild(bits, IID_IDirect3DRGBDevice);
    View();
    std::vector<std::uint8_t> picture =
        Quadrants(64, 3, {0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00});  // upper half red, lower green
    InitMaterials({Material("RED", {200, 100, 50}), PictureMaterial("TEX", 64, 64, 24, picture)});
    std::vector<object> objects = {Quad("LEFT", -3, -1, 0), Quad("RIGHT", 1, 3, 1, true)};
    Draw(objects);
    const gfx::Image image = scene_.Read();
    ExpectPixel(image, 2, 2, kBackground, tolerance, "background");
    ExpectPixel(image, 80, 60, kBackground, tolerance, "between the quads");
    ExpectPixel(image, 41, 60, Packed(LitQuadAt(41, 60, -3, -1, kRed)), tolerance, "LEFT");
    ExpectPixel(image, 41, 60, 0xC26131, tolerance, "LEFT as the judge states it");
    ExpectPixel(image, 119, 50, 0xFF0000, tolerance, "RIGHT, upper half");
    ExpectPixel(image, 119, 70, 0x00FF00, tolerance, "RIGHT, lower half");
  }
}

// Two quads over the same pixels, the front one (y = 0) drawn first, the back one (y = 2)
// second; what shows at the middle of the front quad.
TEST_F(ContentPixelsTest, TransparencyAndPriority) {
  const dx6ref::Color background = Rgb(kBackground);
  const dx6ref::Color front = LitQuadAt(41, 60, -3, -1, kRed);
  const dx6ref::Color back = LitQuadAt(41, 60, -3.4, -0.6, 0x00C800, 2);
  struct Case {
    const char* what;
    int transparency;        // of the front quad's material
    bool back;               // the back quad is drawn
    std::uint8_t backFlags;  // of the back quad's object
    dx6ref::Color expected;
  };
  const Case cases[] = {
      {"opaque", 0, false, 0, front},
      {"transparency 50 over the background", 50, false, 0, Over(front, 0.5, background)},
      {"the back quad hidden by depth", 0, true, 0, front},
      {"the back quad with fixed priority", 0, true, 8, back},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FiniContent();
    View();
    CMtl red = Material("RED", {200, 100, 50});
    red.transparency = static_cast<std::uint8_t>(c.transparency);
    InitMaterials({red, Material("GREEN", {0, 200, 0})});
    std::vector<object> objects = {Quad("FRONT", -3, -1, 0)};
    if (c.back) objects.push_back(Quad("BACK", -3.4f, -0.6f, 1, false, 2));
    if (c.back) objects[1].flags = c.backFlags;
    Draw(objects);
    ExpectPixel(scene_.Read(), 41, 60, Packed(c.expected), 4, c.what);
  }
}

// A quad in a picture whose material has the alpha flag, in front of a red quad drawn after
// it: texels under the alpha reference 8 leave neither colour nor depth, the others blend.
TEST_F(ContentPixelsTest, AlphaMaskedPictures) {
  int alphaFormat = -1;
  for (int f = 0; f < g_textureFormatCount; ++f) {
    if (g_textureFormats[f].alphaBits == 8 && g_textureFormats[f].bitCount == 32) alphaFormat = f;
  }
  ASSERT_NE(alphaFormat, -1) << "a texture format with 8 alpha bits";
  g_requestedTextureFormat = alphaFormat;
  const dx6ref::Color behind = LitQuadAt(119, 60, 0, 4, kRed, 2);
  struct Case {
    const char* what;
    int bits;
    std::uint8_t alpha;
    dx6ref::Color expected;
  };
  const Case cases[] = {
      {"alpha 7 vanishes", 32, 7, behind},
      {"alpha 8 stays", 32, 8, Over({1, 1, 1, 1}, 8 / 255.0, Rgb(kBackground))},
      {"a picture without a mask has full alpha", 24, 0, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FiniContent();
    View();
    CMtl masked = PictureMaterial("MASKED", 64, 64, c.bits, Quadrants(64, c.bits / 8, {~0u, ~0u, ~0u, ~0u}, c.alpha));
    masked.flags |= mtlflag::alpha;
    InitMaterials({masked, Material("RED", {200, 100, 50})});
    std::vector<object> objects = {Quad("MASKED", 1, 3, 0, true), Quad("BEHIND", 0, 4, 1, false, 2)};
    Draw(objects);
    ExpectPixel(scene_.Read(), 119, 60, Packed(c.expected), 4, c.what);
  }
}

TEST_F(ContentPixelsTest, WireframeObjectsDrawTheirFacesFirstEdges) {
  View();
  InitMaterials({Material("RED", {200, 100, 50})});
  std::vector<object> objects = {Quad("LEFT", -3, -1, 0)};
  objects[0].flags = 2 << 1;  // fill mode wireframe
  Draw(objects);
  const gfx::Image image = scene_.Read();
  // Edge a-b of the first face is the lower edge (z = -1, on row 79), of the second face the
  // diagonal; inside the quad and along its upper edge (row 40, b-c of the second face) the
  // background stays.
  const std::uint32_t edge = Packed(LitQuadAt(41, 79, -3, -1, kRed));
  int nearest = 255;
  for (int y = 78; y <= 80; ++y) nearest = std::min(nearest, gfx_test::ChannelDiff(image.At(41, y), edge));
  EXPECT_LE(nearest, 4) << "the lower edge";
  ExpectPixel(image, 50, 70, kBackground, 0, "inside");
  ExpectPixel(image, 41, 41, kBackground, 0, "the upper edge");
  DWORD fill = 0;
  ASSERT_EQ(scene_.device->GetRenderState(D3DRENDERSTATE_FILLMODE, &fill), D3D_OK);
  EXPECT_EQ(fill, 3u) << "the device's fill mode comes back";
}

// The reflection picture: red upper left, green upper right, white lower left, yellow lower
// right. On the quad x 1..3 (screen columns 99..138, rows 41..79) the picture is mapped with
// u along x and v down from the top, so column 110 shows its left half. Reflected, a flat
// quad facing the camera has weight 0.5 and its normal seen head-on gives (0.5, 0.5), so u :=
// 0.25 + 0.5 x (x' + 1) / 2 and v := 0.25 + 0.5 x (y' + 1) / 2 of the projected position:
// u 0.59 at column 110, v 0.55 at row 45 and 0.45 at row 75, the right half upside down.
constexpr std::array<std::uint32_t, 4> kReflectionPicture = {0xFF0000, 0x00FF00, 0xFFFFFF, 0xFFFF00};

TEST_F(ContentPixelsTest, ReflectiveMaterialsMapByNormalAndScreenPosition) {
  struct Case {
    const char* what;
    bool reflective;
    std::uint32_t upper, lower;  // at (110, 45) and (110, 75)
  };
  const Case cases[] = {
      {"mapped", false, 0xFF0000, 0xFFFFFF},
      {"reflective", true, 0xFFFF00, 0x00FF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FiniContent();
    View();
    CMtl mirror = PictureMaterial("MIRROR", 64, 64, 24, Quadrants(64, 3, kReflectionPicture));
    if (c.reflective) mirror.flags |= mtlflag::reflective;
    InitMaterials({mirror});
    std::vector<object> objects = {Quad("MIRROR", 1, 3, 0, true)};
    Draw(objects);
    const gfx::Image image = scene_.Read();
    ExpectPixel(image, 110, 45, c.upper, 4, c.what);
    ExpectPixel(image, 110, 75, c.lower, 4, c.what);
    // The mesh keeps its own coordinates: corner (1, -1) has u 0 and v 1.
    const MeshRun& run = stuff_.Meshes()[0]->runs[0];
    EXPECT_FLOAT_EQ(run.baseVertices[0].u, 0.0f);
    EXPECT_FLOAT_EQ(run.baseVertices[0].v, 1.0f);
    EXPECT_EQ(run.reflectedVertices.empty(), !c.reflective);
  }
}

TEST_F(ContentPixelsTest, AMorphedReflectiveMeshReflectsWhereItIsDrawn) {
  View();
  CMtl mirror = PictureMaterial("MIRROR", 64, 64, 24, Quadrants(64, 3, kReflectionPicture));
  mirror.flags |= mtlflag::reflective;
  InitMaterials({mirror});
  // Mesh M (x -3..-1) shows the keyed blend of A (its own shape) and B (x 1..3) at weight 1.
  std::vector<object> objects = {Quad("M", -3, -1, 0, true), Quad("A", -3, -1, 0, true), Quad("B", 1, 3, 0, true)};
  const std::vector<morphkey> keys = {{1.0f, 1, 2, 1, {}}};
  objects[0].morphEntry = AddRecords(table_, keys, kEntryMorphKeys);
  table_.objectEntry = AddRecords(table_, objects, kEntryObjects);
  ASSERT_EQ(stuff_.InitMeshes(objects.data(), 3).code, 0);
  const std::vector<MeshVertex> own = stuff_.Meshes()[0]->runs[0].baseVertices;
  DrawMeshes(1);
  const gfx::Image image = scene_.Read();
  ExpectPixel(image, 110, 45, 0xFFFF00, 4, "reflected, upper");
  ExpectPixel(image, 110, 75, 0x00FF00, 4, "reflected, lower");
  ExpectPixel(image, 41, 60, kBackground, 0, "where M was built");
  const MeshRun& run = stuff_.Meshes()[0]->runs[0];
  ASSERT_EQ(run.baseVertices.size(), own.size());
  for (std::size_t i = 0; i < own.size(); ++i) {
    EXPECT_EQ(run.baseVertices[i].u, own[i].u) << i;
    EXPECT_EQ(run.baseVertices[i].v, own[i].v) << i;
    EXPECT_GT(run.morphVertices[i].u, 0.5f) << "the drawn copy carries the reflection";
  }
  EXPECT_TRUE(run.reflectedVertices.empty()) << "no second copy beside the morph vertices";

  // A new timed morph starts from the shape shown, and the base keeps its coordinates.
  ASSERT_EQ(stuff_.Morph("M", "A", 1.0f).code, 0);
  EXPECT_FLOAT_EQ(run.baseVertices[0].x, 1.0f);
  EXPECT_EQ(run.baseVertices[0].u, own[0].u);
  EXPECT_EQ(run.baseVertices[0].v, own[0].v);
}

// A texture in video memory on a hardware device, not managed by the driver: when its
// surface is lost, restoring brings its picture back from the system-memory copy.
TEST_F(ContentPixelsTest, LostTexturesAreLoadedAgain) {
  for (const bool wrongMode : {false, true}) {
    SCOPED_TRACE(wrongMode ? "restore answers wrong mode" : "restore");
    g_textureSettings.autoManagement = 0;
    Rebuild(32, IID_IDirect3DHALDevice);
    View();
    InitMaterials({PictureMaterial("TEX", 64, 64, 24, Quadrants(64, 3, {0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00}))});
    const CD3DTexture* texture = stuff_.MaterialAt(0)->texture.get();
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->deviceSurface, texture->systemSurface) << "a video surface of its own";
    std::vector<object> objects = {Quad("RIGHT", 1, 3, 0, true)};
    Draw(objects);

    gfx::SurfaceImpl::FromInterface(texture->deviceSurface)->MarkLost();
    gfx::CurrentWorld().faults.restoreWrongMode = wrongMode;
    ASSERT_EQ(stuff_.RestoreTextures().code, 0) << g_sceneResult.text;
    gfx::CurrentWorld().faults.restoreWrongMode = false;
    scene_.Clear(0xFF000000 | kBackground);
    DrawMeshes(1);
    const gfx::Image image = scene_.Read();
    ExpectPixel(image, 119, 50, 0xFF0000, 4, "upper half");
    ExpectPixel(image, 119, 70, 0x00FF00, 4, "lower half");
    EXPECT_NE(image.At(119, 50) & 0xFFFFFF, 0xA5A5A5u) << "the layer's marker";
  }
}

}  // namespace
