// Vertices lit four at a time give exactly what lighting each vertex alone gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "gfx/vertex_pipeline.h"

namespace {

using gfx::Vec3;

// Checks that gfx::LightVertices and gfx::LightVertex pack identical colours for the same input.
// Light builds camera lights that share one fixed colour, so the cases differ in type, place,
// range, attenuation and highlights. The test draws a fixed set of vertices, fills a LightingSetup
// per case, runs PrepareLighting on it once it is complete, and then hands that one setup to both
// functions.
gfx::CameraLight Light(DWORD type, Vec3 position, Vec3 direction, float range, float a0, float a1, float a2,
                       bool specular = true) {
  gfx::CameraLight l;
  l.type = type;
  l.color = {0.7f, 0.45f, 0.3f, 0};
  l.position = position;
  l.direction = direction;
  l.range = range;
  l.attenuation[0] = a0;
  l.attenuation[1] = a1;
  l.attenuation[2] = a2;
  l.specular = specular;
  return l;
}

TEST(LightVertices, FourAtATimeMatchEachVertexLitAlone) {
  struct Case {
    const char* name;
    std::vector<gfx::CameraLight> lights;
    float power, diffuseAlpha, emissive;
    bool specular;
  };
  const Case cases[] = {
      {"points with ranges and attenuation",
       {Light(D3DLIGHT_POINT, {-2, 1, 3}, {}, 6, 1, 0, 0), Light(D3DLIGHT_POINT, {2, -1, 1}, {}, 4, 0.2f, 0.9f, 0.4f),
        Light(D3DLIGHT_POINT, {0, 0, 5}, {}, 0, 1, 0, 0)},
       7, 1, 0, true},
      {"directional and point, no specular",
       {Light(D3DLIGHT_DIRECTIONAL, {}, {0.6f, -0.8f, 0}, 0, 1, 0, 0), Light(D3DLIGHT_POINT, {1, 2, 2}, {}, 1e10f, 1, 0, 0)},
       20, 1, 0.1f, false},
      {"high power, half alpha, saturating, one light without highlights",
       {Light(D3DLIGHT_POINT, {0, 3, 2}, {}, 10, 1, 0, 0), Light(D3DLIGHT_POINT, {3, 0, 2}, {}, 10, 1, 0.5f, 0, false)},
       150, 0.5f, 0.8f, true},
      {"power that is not whole", {Light(D3DLIGHT_POINT, {0, 3, 2}, {}, 10, 1, 0, 0)}, 2.5f, 1, 0, true},
  };
  // Points in front of the camera with unit normals, some at a light or with a zero normal.
  std::mt19937 random(7);
  // mt19937 yields the same numbers everywhere, while the standard distributions may differ
  // between libraries, so the scaling is done by hand: the remainder 0 to 10000 maps onto low to
  // high, both ends included.
  auto uniform = [&](float low, float high) { return low + (high - low) * static_cast<float>(random() % 10001) / 10000.0f; };
  std::vector<Vec3> points, normals;
  // 37 is nine groups of four and one vertex over, so the tail after the last full group is
  // compared too.
  for (int i = 0; i < 37; ++i) {
    points.push_back({uniform(-3, 3), uniform(-3, 3), uniform(1, 6)});
    normals.push_back(gfx::UnitVector({uniform(-1, 1), uniform(-1, 1), uniform(-1, 0.2f)}));
  }
  // The same place as the first light of the first case, so the distance to it is zero.
  points[5] = {-2, 1, 3};
  normals[9] = {0, 0, 0};

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gfx::LightingSetup setup;
    setup.material.dcvDiffuse = {0.9f, 0.8f, 0.7f, c.diffuseAlpha};
    setup.material.dcvAmbient = {0.5f, 0.5f, 0.5f, 1};
    setup.material.dcvSpecular = {1, 0.9f, 0.8f, 1};
    setup.material.dcvEmissive = {c.emissive, 0, c.emissive / 2, 0};
    setup.material.dvPower = c.power;
    setup.ambient = {0.2f, 0.1f, 0.05f, 0};
    setup.specular = c.specular;
    setup.lights = c.lights;
    gfx::PrepareLighting(&setup);
    std::vector<D3DCOLOR> diffuse(points.size()), specular(points.size());
    gfx::LightVertices(points.data(), normals.data(), points.size(), setup, diffuse.data(), specular.data());
    for (std::size_t i = 0; i < points.size(); ++i) {
      D3DCOLOR d = 0, s = 0;
      gfx::LightVertex(points[i], normals[i], setup, &d, &s);
      // Packed colours are compared exactly, so a difference of one step in one channel fails.
      EXPECT_EQ(diffuse[i], d) << i;
      EXPECT_EQ(specular[i], s) << i;
    }
  }
}

}  // namespace
