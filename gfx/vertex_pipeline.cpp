/*
 * Lights vertices on the CPU, works out fog and clip codes, and builds the matrices that lead to
 * OpenGL clip space. Lighting goes in stages: ToCameraLight brings a light into camera space,
 * PrepareLighting folds the material into the setup and its lights, and LightVertex reads the
 * result for each vertex. PrepareLighting must run again when the material, the ambient light, the
 * specular switch or the lights change, since LightVertex works from the stored products.
 * ClipCode, ClipToGl and ClipToScreen share one reading of the viewport's clip volume and have to
 * change together.
 */
#include "gfx/vertex_pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gfx {
namespace {

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Normalized(const Vec3& v) {
  const float length = std::sqrt(Dot(v, v));
  // Written as a negated test so that a NaN length also gives the zero vector.
  if (!(length > 0)) return Vec3{0, 0, 0};
  const float inverse = 1 / length;
  return Vec3{v.x * inverse, v.y * inverse, v.z * inverse};
}

inline std::uint32_t Channel8(float v) {
  // Clamping first keeps the result within 0 to 255, and adding 0.5 makes the truncating cast
  // round: 0.5 becomes 127.5 + 0.5 = 128.
  return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// x to the power n for a whole n >= 0 by repeated squaring: the specular powers a material
// gives are nearly always whole, and this is several times cheaper than std::pow per
// vertex and light.
inline float WholePower(float x, int n) {
  // For n = 10 (binary 1010) the loop multiplies in x^2 and x^8. For n = 0 it does not run and the
  // result is 1.
  float result = 1;
  for (; n > 0; n >>= 1, x *= x)
    if (n & 1) result *= x;
  return result;
}

inline D3DCOLOR Pack(float a, float r, float g, float b) {
  // No channel exceeds 255, so the shifted bytes cannot overlap: a = 1, r = 1, g = 0.5, b = 0
  // packs to 0xFFFF8000.
  return (Channel8(a) << 24) | (Channel8(r) << 16) | (Channel8(g) << 8) | Channel8(b);
}

}  // namespace

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  // The elements are copied into arrays so they can be indexed by row and column. The product is
  // built apart from both inputs, so the result may be assigned to either of them.
  float x[4][4], y[4][4], o[4][4];
  std::memcpy(x, &a, sizeof x);
  std::memcpy(y, &b, sizeof y);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) o[i][j] = x[i][0] * y[0][j] + x[i][1] * y[1][j] + x[i][2] * y[2][j] + x[i][3] * y[3][j];
  D3DMATRIX out;
  std::memcpy(&out, o, sizeof out);
  return out;
}

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1;
  return m;
}

// Normals need this matrix to stay perpendicular to a surface that is scaled unevenly. A scale of
// (2, 1, 1) gives det = 2 and a diagonal of (0.5, 1, 1). Lengths are not kept, so a transformed
// normal must be made unit length before LightVertex gets it.
D3DMATRIX NormalMatrix(const D3DMATRIX& m) {
  const float a = m._11, b = m._12, c = m._13, d = m._21, e = m._22, f = m._23, g = m._31, h = m._32, i = m._33;
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  D3DMATRIX out = Identity();
  // A singular matrix has no inverse; its normals are passed through unchanged.
  if (det == 0) return out;
  const float s = 1.0f / det;
  // Inverse transpose = cofactor matrix / det.
  out._11 = (e * i - f * h) * s;
  out._12 = -(d * i - f * g) * s;
  out._13 = (d * h - e * g) * s;
  out._21 = -(b * i - c * h) * s;
  out._22 = (a * i - c * g) * s;
  out._23 = -(a * h - b * g) * s;
  out._31 = (b * f - c * e) * s;
  out._32 = -(a * f - c * d) * s;
  out._33 = (a * e - b * d) * s;
  return out;
}

CameraLight ToCameraLight(const D3DLIGHT2& light, const D3DMATRIX& view) {
  CameraLight out;
  out.type = light.dltType;
  out.color = light.dcvColor;
  out.position = TransformPoint3(Vec3{light.dvPosition.x, light.dvPosition.y, light.dvPosition.z}, view);
  // The direction is turned without the view's translation and then made unit length, because
  // LightVertex uses its dot products as cosines.
  out.direction = Normalized(TransformVector3(Vec3{light.dvDirection.x, light.dvDirection.y, light.dvDirection.z}, view));
  out.range = light.dvRange;
  out.falloff = light.dvFalloff;
  out.attenuation[0] = light.dvAttenuation0;
  out.attenuation[1] = light.dvAttenuation1;
  out.attenuation[2] = light.dvAttenuation2;
  // The angles are those of the full cones, hence the halves. Keeping cosines lets LightVertex
  // compare a dot product directly, with no arc cosine per vertex.
  out.cosHalfTheta = std::cos(light.dvTheta / 2);
  out.cosHalfPhi = std::cos(light.dvPhi / 2);
  out.specular = !(light.dwFlags & D3DLIGHT_NO_SPECULAR);
  return out;
}

void PrepareLighting(LightingSetup* setup) {
  const D3DMATERIAL& m = setup->material;
  setup->base = D3DCOLORVALUE{m.dcvEmissive.r + setup->ambient.r * m.dcvAmbient.r,
                              m.dcvEmissive.g + setup->ambient.g * m.dcvAmbient.g,
                              m.dcvEmissive.b + setup->ambient.b * m.dcvAmbient.b, 0};
  // The upper limit also keeps a huge power from overflowing the conversion to int below.
  setup->power = std::min(m.dvPower, 200.0f);
  setup->withSpecular = setup->specular && setup->power > 0;
  // A power of 20 gives 20; 20.5 gives -1, which sends LightVertex to std::pow.
  setup->wholePower = setup->power == std::floor(setup->power) ? static_cast<int>(setup->power) : -1;
  // Without specular the power is never used, so one that is not whole does not matter then.
  setup->inFours = !setup->withSpecular || setup->wholePower >= 0;
  for (CameraLight& light : setup->lights) {
    // A single spot light sends all vertices of the setup through LightVertex one by one.
    if (light.type == D3DLIGHT_SPOT) setup->inFours = false;
    // Computed afresh from light.color, so preparing the same setup twice does not multiply the
    // material in twice.
    light.diffuse = D3DCOLORVALUE{light.color.r * m.dcvDiffuse.r, light.color.g * m.dcvDiffuse.g,
                                  light.color.b * m.dcvDiffuse.b, 0};
    light.specularColor = D3DCOLORVALUE{light.color.r * m.dcvSpecular.r, light.color.g * m.dcvSpecular.g,
                                        light.color.b * m.dcvSpecular.b, 0};
  }
}

// LightFour repeats this arithmetic operation by operation, so a change to a formula, a test or
// the order of the sums here has to be made there too.
void LightVertex(const Vec3& p, const Vec3& n, const LightingSetup& setup, D3DCOLOR* diffuse, D3DCOLOR* specular) {
  float dr = setup.base.r, dg = setup.base.g, db = setup.base.b;
  float sr = 0, sg = 0, sb = 0;
  const bool withSpecular = setup.withSpecular;
  const Vec3 toEye = withSpecular ? UnitVector(Vec3{-p.x, -p.y, -p.z}) : Vec3{0, 0, 0};
  for (const CameraLight& light : setup.lights) {
    Vec3 toLight;
    float strength = 1;
    if (light.type == D3DLIGHT_DIRECTIONAL) {
      toLight = Vec3{-light.direction.x, -light.direction.y, -light.direction.z};
    } else {
      const Vec3 offset = Sub(light.position, p);
      // The distance exactly, as the range and the attenuation compare it.
      const float distance = std::sqrt(Dot(offset, offset));
      if (distance > light.range) continue;
      // A vertex exactly at the light gets a zero toLight, so its lambert is 0 and the light is
      // skipped.
      const float inverse = distance > 0 ? 1 / distance : 0;
      toLight = Vec3{offset.x * inverse, offset.y * inverse, offset.z * inverse};
      // Attenuation on the normalized distance into the range: 1 at the light, 0 at the range.
      const float d = light.range > 0 ? (light.range - distance) / light.range : 0;
      strength = std::clamp(light.attenuation[0] + light.attenuation[1] * d + light.attenuation[2] * d * d, 0.0f, 1.0f);
      if (light.type == D3DLIGHT_SPOT) {
        // The cosine of the angle between the light's axis and the line to the vertex: 1 on the
        // axis, smaller further out. A smaller cosine therefore means further outside the cone.
        const float rho = -Dot(toLight, light.direction);
        if (rho <= light.cosHalfPhi) continue;
        if (rho < light.cosHalfTheta) {
          // Between the cones t runs from 0 at the outer to 1 at the inner. With cosines 0.5 and
          // 0.9, rho = 0.7 gives t = 0.5, and a falloff of 2 makes it 0.25. The two tests above
          // ensure the divisor is positive.
          const float t = (rho - light.cosHalfPhi) / (light.cosHalfTheta - light.cosHalfPhi);
          strength *= light.falloff == 1 ? t : std::pow(t, light.falloff);
        }
      }
    }
    if (strength <= 0) continue;
    const float lambert = Dot(n, toLight);
    // A surface turned away from the light gets no highlight either, since this skips the specular
    // part as well.
    if (lambert <= 0) continue;
    const float k = lambert * strength;
    dr += k * light.diffuse.r;
    dg += k * light.diffuse.g;
    db += k * light.diffuse.b;
    if (withSpecular && light.specular) {
      const Vec3 half = UnitVector(Vec3{toLight.x + toEye.x, toLight.y + toEye.y, toLight.z + toEye.z});
      const float nh = Dot(n, half);
      if (nh > 0) {
        const float s =
            (setup.wholePower >= 0 ? WholePower(nh, setup.wholePower) : std::pow(nh, setup.power)) * strength;
        sr += s * light.specularColor.r;
        sg += s * light.specularColor.g;
        sb += s * light.specularColor.b;
      }
    }
  }
  *diffuse = Pack(setup.material.dcvDiffuse.a, dr, dg, db);
  *specular = Pack(1, sr, sg, sb);
}

float FogFactor(DWORD mode, float start, float end, float density, float depth) {
  switch (mode) {
    case D3DFOG_LINEAR:
      // Equal ends would divide by zero, so the fog becomes a step: no fog before end, full fog
      // from end on.
      if (end == start) return depth < end ? 1.0f : 0.0f;
      // With start 10 and end 30, a depth of 15 keeps (30 - 15) / 20 = 0.75 of the colour.
      return std::clamp((end - depth) / (end - start), 0.0f, 1.0f);
    case D3DFOG_EXP: return std::clamp(std::exp(-density * depth), 0.0f, 1.0f);
    case D3DFOG_EXP2: return std::clamp(std::exp(-(density * depth) * (density * depth)), 0.0f, 1.0f);
    default: return 1.0f;
  }
}

DWORD ClipCode(float x, float y, float z, float w, const D3DVIEWPORT2& v) {
  DWORD code = 0;
  // The limits are multiplied by w instead of dividing the position by it, so a w of 0 needs no
  // special case. A position exactly on a limit gets no code.
  if (x < v.dvClipX * w) code |= D3DCLIP_LEFT;
  if (x > (v.dvClipX + v.dvClipWidth) * w) code |= D3DCLIP_RIGHT;
  // dvClipY is the top edge and the height extends downwards from it, so the bottom limit is
  // dvClipY - dvClipHeight.
  if (y > v.dvClipY * w) code |= D3DCLIP_TOP;
  if (y < (v.dvClipY - v.dvClipHeight) * w) code |= D3DCLIP_BOTTOM;
  if (z < v.dvMinZ * w) code |= D3DCLIP_FRONT;
  if (z > v.dvMaxZ * w) code |= D3DCLIP_BACK;
  return code;
}

D3DMATRIX ClipToGl(const D3DVIEWPORT2& v, DWORD surfaceWidth, DWORD surfaceHeight) {
  const float sw = static_cast<float>(surfaceWidth);
  const float sh = static_cast<float>(surfaceHeight);
  const float width = static_cast<float>(v.dwWidth);
  const float height = static_cast<float>(v.dwHeight);
  const float depth = v.dvMaxZ - v.dvMinZ;
  D3DMATRIX m{};
  // Screen x = X + (x/w - ClipX) / ClipWidth x width, then OpenGL's -1..1 across the surface.
  m._11 = 2 * width / (sw * v.dvClipWidth);
  // The fourth row is multiplied by w, so it becomes a constant offset after the divide. A
  // viewport at X = 320, 320 wide, on a 640 surface with ClipX = -1 and ClipWidth = 2 gives _11 =
  // 0.5 and _41 = 0.5: x/w from -1 to 1 lands on 0 to 1, the right half.
  m._41 = 2 / sw * (static_cast<float>(v.dwX) - v.dvClipX * width / v.dvClipWidth) - 1;
  // Screen y = Y + (ClipY - y/w) / ClipHeight x height; OpenGL's +1 is the first row (its
  // window origin is the bottom row, which the top-down memory puts last).
  m._22 = 2 * height / (sh * v.dvClipHeight);
  m._42 = 1 - 2 / sh * (static_cast<float>(v.dwY) + v.dvClipY * height / v.dvClipHeight);
  // Depth (z/w - MinZ) / (MaxZ - MinZ) onto OpenGL's -1..1.
  m._33 = 2 / depth;
  // For MinZ = 0 and MaxZ = 1 the scale is 2 and the offset -1, so depth 0 goes to -1 and depth 1
  // to 1.
  m._43 = -2 * v.dvMinZ / depth - 1;
  // w passes through unchanged, leaving the perspective divide to OpenGL.
  m._44 = 1;
  return m;
}

// The same mapping as ClipToGl, but with the divide by w done here and the result in pixels from
// the top left: with ClipX = -1, ClipWidth = 2 and a 640 wide viewport at X = 0, x/w = 0 gives
// 320.
void ClipToScreen(float x, float y, float z, float w, const D3DVIEWPORT2& v, float* sx, float* sy, float* sz) {
  *sx = static_cast<float>(v.dwX) + (x / w - v.dvClipX) / v.dvClipWidth * static_cast<float>(v.dwWidth);
  *sy = static_cast<float>(v.dwY) + (v.dvClipY - y / w) / v.dvClipHeight * static_cast<float>(v.dwHeight);
  *sz = (z / w - v.dvMinZ) / (v.dvMaxZ - v.dvMinZ);
}

}  // namespace gfx
