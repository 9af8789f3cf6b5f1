// Lit drawing against the CPU reference: a quad facing the camera, lit per vertex by the
// layer, compared at an interior pixel with the reference's vertex colours mixed by
// barycentric weights, on 16-bit (one 5:6:5 step) and 32-bit (within 3) targets.
#include <cmath>
#include <string>
#include <vector>

#include "common/dx6_reference.h"
#include "gfx/gfx_fixture.h"

namespace {

using namespace gfx_test;
using dx6ref::Color;
using dx6ref::Light;
using dx6ref::LightType;
using dx6ref::Vec;

// Draws each lighting case through the Direct3D layer and computes the same case with the dx6ref
// functions, then compares one pixel of the two results. Cases() supplies materials and lights in
// the reference's types; DrawAndCompare converts them to Direct3D structures for the device and
// hands the originals to the reference. The two sides agree only while they share one geometry, so
// the constants here feed both projections, and the reference viewport has to match the one that
// Scene::Build sets. The parameterised test runs the whole list once for each target depth.
constexpr double kFov = 1.0471975511965976;  // 60 degrees
constexpr double kNear = 1, kFar = 100;
// The target is square, so height / width is 1 and the clip volume made by Scene::Build spans
// -1..1 in y as well as in x.
constexpr DWORD kSize = 64;

// Cases are written as aggregates, so the field order matters: a case that sets specular must also
// spell out z and halfSide before it.
struct LitCase {
  std::string name;
  dx6ref::Material material;
  Color ambient;
  std::vector<Light> lights;
  double z = 10;          // depth of the quad
  double halfSide = 2;    // the quad spans -halfSide..halfSide
  bool specular = true;
};

D3DCOLORVALUE Value(const Color& c) {
  return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b), static_cast<float>(c.a)};
}

D3DLIGHT2 ToLight2(const Light& l) {
  D3DLIGHT2 out{};
  out.dwSize = sizeof out;
  // The cast relies on LightType having the same numeric values as the Direct3D light types.
  out.dltType = static_cast<DWORD>(l.type);
  out.dcvColor = Value(l.color);
  out.dvPosition = {static_cast<float>(l.position.x), static_cast<float>(l.position.y), static_cast<float>(l.position.z)};
  out.dvDirection = {static_cast<float>(l.direction.x), static_cast<float>(l.direction.y),
                     static_cast<float>(l.direction.z)};
  // The cap keeps the square of the range within a float: 1.8e19 squared is 3.24e38, below the
  // float maximum of about 3.40e38.
  out.dvRange = static_cast<float>(std::min(l.range, 1.8e19));
  out.dvFalloff = static_cast<float>(l.falloff);
  out.dvAttenuation0 = static_cast<float>(l.attenuation0);
  out.dvAttenuation1 = static_cast<float>(l.attenuation1);
  out.dvAttenuation2 = static_cast<float>(l.attenuation2);
  out.dvTheta = static_cast<float>(l.theta);
  out.dvPhi = static_cast<float>(l.phi);
  // A light without this flag is left out of the lighting even when it has been added to the
  // viewport.
  out.dwFlags = D3DLIGHT_ACTIVE;
  return out;
}

// Clamps, scales and rounds each channel to a byte: 0.25 becomes 63.75 and then 64, or 0x40. The
// device therefore gets a slightly rounded ambient colour while the reference uses the exact one,
// a gap of at most half a step.
D3DCOLOR Packed(const Color& c) {
  auto byte = [](double v) { return static_cast<D3DCOLOR>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return (byte(c.a) << 24) | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

// The engine's projection matrix (no aspect: the viewport's clip volume carries it).
D3DMATRIX Projection() {
  // The cotangent of half the field of view: 1.732 for 30 degrees.
  const float c = static_cast<float>(std::cos(kFov / 2) / std::sin(kFov / 2));
  // With near 1 and far 100, q is 1 / 0.99 = 1.0101. Depth becomes q * (z - near) / z, which is 0
  // at the near plane, 1 at the far plane and about 0.909 for the quad at z 10.
  const float q = static_cast<float>(1 / (1 - kNear / kFar));
  D3DMATRIX m{};
  m._11 = c;
  m._22 = c;
  m._33 = q;
  // Copies z into w, which gives the perspective divide.
  m._34 = 1;
  m._43 = static_cast<float>(-q * kNear);
  return m;
}

// Must equal the viewport of Scene::Build for a kSize square target; otherwise the reference would
// place the corners on other pixels than the device does.
dx6ref::Viewport ReferenceViewport() {
  dx6ref::Viewport v;
  v.width = v.height = kSize;
  v.clipX = -1;
  v.clipY = 1;
  v.clipWidth = 2;
  v.clipHeight = 2;
  return v;
}

// The layout has to match D3DFVF_VERTEX: position, normal and one pair of texture coordinates,
// eight floats without gaps.
struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};

// Draws the case's quad and compares pixel (30, 30) with the reference.
void DrawAndCompare(const LitCase& c, DWORD bits) {
  Scene s;
  s.Build(bits, kSize, kSize, 16);
  s.Clear(0);
  D3DMATRIX projection = Projection();
  // Only the projection is set, so the quad's coordinates are already relative to a camera at the
  // origin looking along +z.
  ASSERT_EQ(s.device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection), D3D_OK);

  Ref<IDirect3DMaterial3> material;
  ASSERT_EQ(s.d3d->CreateMaterial(material.out(), nullptr), D3D_OK);
  D3DMATERIAL m{};
  m.dwSize = sizeof m;
  m.dcvDiffuse = Value(c.material.diffuse);
  m.dcvAmbient = Value(c.material.ambient);
  m.dcvSpecular = Value(c.material.specular);
  m.dcvEmissive = Value(c.material.emissive);
  m.dvPower = static_cast<float>(c.material.power);
  ASSERT_EQ(material->SetMaterial(&m), D3D_OK);
  D3DMATERIALHANDLE handle = 0;
  ASSERT_EQ(material->GetHandle(s.device.get(), &handle), D3D_OK);
  // The light state refers to the material by handle, so the material object has to stay alive
  // until the drawing is done.
  ASSERT_EQ(s.device->SetLightState(D3DLIGHTSTATE_MATERIAL, handle), D3D_OK);
  ASSERT_EQ(s.device->SetLightState(D3DLIGHTSTATE_AMBIENT, Packed(c.ambient)), D3D_OK);
  ASSERT_EQ(s.device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, c.specular), D3D_OK);
  // Sized up front because Ref can be neither copied nor moved, so the vector could not grow by
  // push_back.
  std::vector<Ref<IDirect3DLight>> lights(c.lights.size());
  for (size_t i = 0; i < c.lights.size(); ++i) {
    ASSERT_EQ(s.d3d->CreateLight(lights[i].out(), nullptr), D3D_OK);
    D3DLIGHT2 light = ToLight2(c.lights[i]);
    ASSERT_EQ(lights[i]->SetLight(&light), D3D_OK);
    ASSERT_EQ(s.viewport->AddLight(lights[i].get()), D3D_OK);
  }

  const float h = static_cast<float>(c.halfSide), z = static_cast<float>(c.z);
  // The corners run top left, top right, bottom left, bottom right. Both index triples go
  // clockwise on screen, which the default culling keeps, and all normals point back at the
  // camera.
  Vertex quad[4] = {{-h, h, z, 0, 0, -1, 0, 0}, {h, h, z, 0, 0, -1, 1, 0}, {-h, -h, z, 0, 0, -1, 0, 1},
                    {h, -h, z, 0, 0, -1, 1, 1}};
  WORD indices[6] = {0, 1, 2, 2, 1, 3};
  ASSERT_EQ(s.device->BeginScene(), D3D_OK);
  ASSERT_EQ(s.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, quad, 4, indices, 6, D3DDP_WAIT), D3D_OK);
  ASSERT_EQ(s.device->EndScene(), D3D_OK);

  // Reference: colours of the first triangle's corners, mixed at the pixel's centre.
  const dx6ref::Viewport viewport = ReferenceViewport();
  Color colors[3];
  std::array<double, 2> screen[3];
  // The first index triple is 0, 1, 2, so the first three vertices are the corners of the first
  // triangle.
  for (int i = 0; i < 3; ++i) {
    const Vec p{quad[i].x, quad[i].y, quad[i].z};
    const dx6ref::LitColor lit =
        dx6ref::LightVertex(p, Vec{0, 0, -1}, Vec{0, 0, 0}, c.material, c.ambient, c.lights, c.specular);
    // Diffuse and specular are added and capped at 1 for each corner before mixing: 0.2 plus 0.9
    // counts as 1.
    colors[i] = Color{std::min(1.0, lit.diffuse.r + lit.specular.r), std::min(1.0, lit.diffuse.g + lit.specular.g),
                      std::min(1.0, lit.diffuse.b + lit.specular.b), 1};
    screen[i] = dx6ref::ToScreen(dx6ref::Project(p, kFov, kNear, kFar), viewport);
  }
  // 30.5 is the centre of pixel 30. The default quad covers about 20.9 to 43.1 on both axes and
  // its diagonal is x + y = 64, so a sum of 61 lies in the first triangle. Plain screen-space
  // weights are enough because all corners have the same depth.
  const auto weights = dx6ref::Barycentric({30.5, 30.5}, screen[0], screen[1], screen[2]);
  ASSERT_GE(std::min({weights[0], weights[1], weights[2]}), 0.0) << "pixel outside the first triangle";
  const Color expected = dx6ref::Mix(weights, colors[0], colors[1], colors[2]);
  const std::uint32_t actual = s.Read().At(30, 30);
  // A five-bit channel moves in steps of 255 / 31 = 8.2 and six-bit green in steps of 255 / 63 =
  // 4.05, so each 16-bit tolerance is one step rounded up.
  const int tolerance = bits == 16 ? 9 : 3;
  const int greenTolerance = bits == 16 ? 5 : 3;
  EXPECT_NEAR(R(actual), expected.r * 255, tolerance) << c.name << " red, " << bits << " bits";
  EXPECT_NEAR(G(actual), expected.g * 255, greenTolerance) << c.name << " green, " << bits << " bits";
  EXPECT_NEAR(B(actual), expected.b * 255, tolerance) << c.name << " blue, " << bits << " bits";
  // Takes the lights off the viewport before their references are released.
  for (auto& light : lights) s.viewport->DeleteLight(light.get());
}

Light Point(Vec position, Color color, double start, double end) {
  Light l;
  l.type = LightType::Point;
  l.position = position;
  l.color = color;
  // Callers pass 0, 0 for a light without fall-off, which keeps the default range and attenuation
  // of Light.
  if (end > start) {
    // The render engine's linear fall-off between a range start and end.
    l.range = end;
    l.attenuation0 = 0;
    // Direct3D 6 applies this factor to (range - distance) / range, so the product is (end -
    // distance) / (end - start): 1 at start, 0.5 halfway and 0 at end.
    l.attenuation1 = end / (end - start);
  }
  return l;
}

// Theta and phi are full cone angles, so a corner 15.8 degrees off the axis is inside the
// 20-degree half-angle of a 40-degree cone and outside the 10-degree one of a 20-degree cone.
Light Spot(double thetaDegrees, double phiDegrees, double falloff) {
  Light l;
  l.type = LightType::Spot;
  l.color = Color{1, 1, 1, 0};
  l.direction = Vec{0, 0, 1};
  l.theta = thetaDegrees * M_PI / 180;
  l.phi = phiDegrees * M_PI / 180;
  l.falloff = falloff;
  return l;
}

std::vector<LitCase> Cases() {
  dx6ref::Material white;
  white.diffuse = Color{1, 1, 1, 1};
  // The channels differ so that a swap would show: ambient light of 0.25 gives about 64, 32 and
  // 16.
  white.ambient = Color{1, 0.5, 0.25, 1};
  white.specular = Color{1, 1, 1, 1};
  dx6ref::Material glowing = white;
  glowing.emissive = Color{0.2, 0.4, 0.6, 0};
  glowing.diffuse = Color{0, 0, 0, 1};
  dx6ref::Material shiny = white;
  // The dim diffuse colour leaves room below the cap of 1 for the highlight to show.
  shiny.diffuse = Color{0.2, 0.2, 0.2, 1};
  shiny.power = 150;
  // Every corner of the quad is sqrt(2 x 2^2 + 10^2) = 10.39 from the camera.
  const double corner = std::sqrt(8.0 + 100.0);
  const Color grey{0.75, 0.75, 0.75, 0};
  std::vector<Light> nine;
  // The nine diffuse colours add up to at most 0.9, 0.72 and 0.54, below the cap, so a dropped
  // light would darken the pixel instead of being hidden by clamping.
  for (int i = 0; i < 9; ++i) nine.push_back(Point(Vec{0, 0, 0}, Color{0.1, 0.08, 0.06, 0}, 0, 0));
  // The two shiny cases use a half side of 1, which brings the corners to about 8 degrees off the
  // axis, where a highlight of power 150 is still visible.
  return {
      {"ambient", white, Color{0.25, 0.25, 0.25, 0}, {}},
      {"emissive", glowing, Color{}, {}},
      {"point at range start", white, Color{}, {Point(Vec{0, 0, 0}, grey, corner, corner + 10)}},
      {"point in mid range", white, Color{}, {Point(Vec{0, 0, 0}, grey, corner - 5, corner + 5)}},
      {"point past range end", white, Color{}, {Point(Vec{0, 0, 0}, grey, 1, corner - 0.5)}},
      // Corners are 15.8 degrees off the spot's axis.
      {"spot inside", white, Color{}, {Spot(40, 60, 1)}},
      {"spot between cones", white, Color{}, {Spot(20, 40, 1)}},
      {"spot between cones, fall-off 2", white, Color{}, {Spot(20, 40, 2)}},
      {"spot outside", white, Color{}, {Spot(10, 20, 1)}},
      {"specular power 150", shiny, Color{}, {Point(Vec{0, 0, 0}, Color{1, 1, 1, 0}, 0, 0)}, 10, 1},
      {"specular off", shiny, Color{}, {Point(Vec{0, 0, 0}, Color{1, 1, 1, 0}, 0, 0)}, 10, 1, false},
      {"nine lights", white, Color{}, nine},
  };
}

class LightingPixelTest : public ::testing::TestWithParam<DWORD> {};

TEST_P(LightingPixelTest, LitQuadsMatchTheReference) {
  // A failed ASSERT leaves only DrawAndCompare, so the remaining cases still run, each with a new
  // Scene.
  for (const LitCase& c : Cases()) DrawAndCompare(c, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Depths, LightingPixelTest, ::testing::Values(16u, 32u));

}  // namespace
