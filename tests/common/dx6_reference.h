// A plain CPU reference of the DirectX 6 rules the graphics layer follows, for pixel tests:
// vertex lighting in world space, vertex fog, clip codes, the viewport's screen mapping and
// colours inside a triangle by barycentric weights. Written for clarity, in double precision.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace dx6ref {

struct Vec {
  double x = 0, y = 0, z = 0;
};
struct Color {
  double r = 0, g = 0, b = 0, a = 0;
};

inline Vec Minus(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec Unit(Vec v) {
  const double n = std::sqrt(Dot(v, v));
  return n > 0 ? Vec{v.x / n, v.y / n, v.z / n} : v;
}

enum class LightType { Point = 1, Spot = 2, Directional = 3 };

struct Light {
  LightType type = LightType::Point;
  Color color;
  Vec position;
  Vec direction;
  double range = 1e30;
  double falloff = 1;
  double attenuation0 = 1, attenuation1 = 0, attenuation2 = 0;
  double theta = 0, phi = 0;  // full cone angles in radians
};

struct Material {
  Color diffuse, ambient, specular, emissive;
  double power = 0;
};

struct LitColor {
  Color diffuse;
  Color specular;
};

// DirectX 6 vertex lighting: emissive + ambient x material ambient + for each light within
// its range: attenuation (a0 + a1 d + a2 d^2 with d = (range - distance) / range, clamped
// to 0..1) x spot factor x (N.L) x light colour x material diffuse; specular with the
// half vector towards the eye, power capped at 200. Colours clamped to 0..1.
inline LitColor LightVertex(Vec position, Vec normal, Vec eye, const Material& m, Color ambient,
                            const std::vector<Light>& lights, bool specularOn) {
  Color d{m.emissive.r + ambient.r * m.ambient.r, m.emissive.g + ambient.g * m.ambient.g,
          m.emissive.b + ambient.b * m.ambient.b, m.diffuse.a};
  Color s{0, 0, 0, 1};
  const Vec n = Unit(normal);
  const Vec toEye = Unit(Minus(eye, position));
  for (const Light& light : lights) {
    Vec toLight;
    double k = 1;
    if (light.type == LightType::Directional) {
      toLight = Unit(Vec{-light.direction.x, -light.direction.y, -light.direction.z});
    } else {
      const Vec offset = Minus(light.position, position);
      const double distance = std::sqrt(Dot(offset, offset));
      if (distance > light.range) continue;
      toLight = Unit(offset);
      const double dn = (light.range - distance) / light.range;
      k = std::clamp(light.attenuation0 + light.attenuation1 * dn + light.attenuation2 * dn * dn, 0.0, 1.0);
      if (light.type == LightType::Spot) {
        const double rho = -Dot(toLight, Unit(light.direction));
        const double inner = std::cos(light.theta / 2), outer = std::cos(light.phi / 2);
        if (rho <= outer) continue;
        if (rho < inner) k *= std::pow((rho - outer) / (inner - outer), light.falloff);
      }
    }
    const double lambert = Dot(n, toLight);
    if (lambert <= 0 || k <= 0) continue;
    d.r += k * lambert * light.color.r * m.diffuse.r;
    d.g += k * lambert * light.color.g * m.diffuse.g;
    d.b += k * lambert * light.color.b * m.diffuse.b;
    if (specularOn && m.power > 0) {
      const Vec half = Unit(Vec{toLight.x + toEye.x, toLight.y + toEye.y, toLight.z + toEye.z});
      const double nh = Dot(n, half);
      if (nh > 0) {
        const double p = std::pow(nh, std::min(m.power, 200.0)) * k;
        s.r += p * light.color.r * m.specular.r;
        s.g += p * light.color.g * m.specular.g;
        s.b += p * light.color.b * m.specular.b;
      }
    }
  }
  auto clamp = [](Color c) { return Color{std::clamp(c.r, 0.0, 1.0), std::clamp(c.g, 0.0, 1.0), std::clamp(c.b, 0.0, 1.0), std::clamp(c.a, 0.0, 1.0)}; };
  return {clamp(d), clamp(s)};
}

// Vertex fog: the fraction of the colour kept at camera depth (1: no fog).
inline double FogKept(int mode, double start, double end, double density, double depth) {
  switch (mode) {
    case 3: return std::clamp((end - depth) / (end - start), 0.0, 1.0);  // linear
    case 1: return std::exp(-density * depth);                            // exp
    case 2: return std::exp(-(density * depth) * (density * depth));      // exp2
    default: return 1;
  }
}

// The viewport clip volume: ClipX .. ClipX + ClipWidth across, ClipY (top) down to
// ClipY - ClipHeight, MinZ .. MaxZ in depth, mapped onto a screen rectangle.
struct Viewport {
  double x = 0, y = 0, width = 0, height = 0;
  double clipX = -1, clipY = 1, clipWidth = 2, clipHeight = 2, minZ = 0, maxZ = 1;
};

// Clip codes: left 1, right 2, top 4, bottom 8, front 16, back 32.
inline unsigned ClipCode(const std::array<double, 4>& c, const Viewport& v) {
  const double x = c[0], y = c[1], z = c[2], w = c[3];
  unsigned code = 0;
  if (x < v.clipX * w) code |= 1;
  if (x > (v.clipX + v.clipWidth) * w) code |= 2;
  if (y > v.clipY * w) code |= 4;
  if (y < (v.clipY - v.clipHeight) * w) code |= 8;
  if (z < v.minZ * w) code |= 16;
  if (z > v.maxZ * w) code |= 32;
  return code;
}

// The projection of the render engine: cot(fov / 2) on x and y, depth near..far onto 0..1.
inline std::array<double, 4> Project(Vec p, double fov, double nearZ, double farZ) {
  const double c = std::cos(fov / 2) / std::sin(fov / 2);
  const double q = 1 / (1 - nearZ / farZ);
  return {c * p.x, c * p.y, q * p.z - q * nearZ, p.z};
}

inline std::array<double, 2> ToScreen(const std::array<double, 4>& c, const Viewport& v) {
  return {v.x + (c[0] / c[3] - v.clipX) / v.clipWidth * v.width, v.y + (v.clipY - c[1] / c[3]) / v.clipHeight * v.height};
}

// Weights of a point against a screen triangle (they sum to 1; all >= 0 inside).
inline std::array<double, 3> Barycentric(std::array<double, 2> p, std::array<double, 2> a, std::array<double, 2> b,
                                         std::array<double, 2> c) {
  const double area = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
  const double wa = ((b[0] - p[0]) * (c[1] - p[1]) - (c[0] - p[0]) * (b[1] - p[1])) / area;
  const double wb = ((c[0] - p[0]) * (a[1] - p[1]) - (a[0] - p[0]) * (c[1] - p[1])) / area;
  return {wa, wb, 1 - wa - wb};
}

inline Color Mix(const std::array<double, 3>& w, Color a, Color b, Color c) {
  return {w[0] * a.r + w[1] * b.r + w[2] * c.r, w[0] * a.g + w[1] * b.g + w[2] * c.g,
          w[0] * a.b + w[1] * b.b + w[2] * c.b, w[0] * a.a + w[1] * b.a + w[2] * c.a};
}

}  // namespace dx6ref
