// The per-vertex work the layer does on the CPU before OpenGL rasterizes: transforms,
// DirectX 6 lighting, vertex fog and clip codes. Internal.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "gfx/d3d.h"

namespace gfx {

// a x b in the row-vector convention (a point goes through a first).
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b);
D3DMATRIX Identity();
// The inverse transpose of the upper 3x3 of m (normals), as a 4x4 with no translation.
D3DMATRIX NormalMatrix(const D3DMATRIX& m);

struct Vec3 {
  float x, y, z;
};
inline Vec3 TransformPoint3(const Vec3& p, const D3DMATRIX& m) {
  return {p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41, p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
          p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43};
}
// The unit vector along v, zero for a zero vector. The processor's estimate of the inverse
// square root refined by one Newton step is within a few units in the last place and costs
// a fraction of a square root and a division, of which lighting takes several per vertex.
inline Vec3 UnitVector(const Vec3& v) {
  const float lengthSquared = v.x * v.x + v.y * v.y + v.z * v.z;
  if (!(lengthSquared > 0)) return Vec3{0, 0, 0};
#if defined(__SSE__)
  const float estimate = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(lengthSquared)));
  const float inverse = estimate * (1.5f - 0.5f * lengthSquared * estimate * estimate);
#else
  const float inverse = 1 / std::sqrt(lengthSquared);
#endif
  return Vec3{v.x * inverse, v.y * inverse, v.z * inverse};
}
inline Vec3 TransformVector3(const Vec3& v, const D3DMATRIX& m) {
  return {v.x * m._11 + v.y * m._21 + v.z * m._31, v.x * m._12 + v.y * m._22 + v.z * m._32,
          v.x * m._13 + v.y * m._23 + v.z * m._33};
}

// A light in camera space with its cone cosines worked out.
struct CameraLight {
  DWORD type = D3DLIGHT_POINT;
  D3DCOLORVALUE color{};
  Vec3 position{};
  Vec3 direction{};  // unit vector the light shines along
  float range = 0;
  float falloff = 1;
  float attenuation[3] = {1, 0, 0};
  float cosHalfTheta = 1;
  float cosHalfPhi = 1;
  bool specular = true;
  // The light's colour times the material's diffuse and specular colours (PrepareLighting).
  D3DCOLORVALUE diffuse{};
  D3DCOLORVALUE specularColor{};
};

struct LightingSetup {
  D3DMATERIAL material{};
  D3DCOLORVALUE ambient{};  // the ambient light state
  bool specular = true;     // D3DRENDERSTATE_SPECULARENABLE
  std::vector<CameraLight> lights;
  // Worked out from the above by PrepareLighting, once per draw rather than per vertex.
  D3DCOLORVALUE base{};      // emissive + ambient x material ambient
  float power = 0;           // the specular power, at most 200
  int wholePower = -1;       // the power when it is whole, else -1
  bool withSpecular = false;
  bool inFours = false;      // LightVertices may light four vertices at a time
};

// Fills the worked-out parts of a setup whose material, ambient, specular switch and
// lights are set; LightVertex needs them.
void PrepareLighting(LightingSetup* setup);

// view: the view matrix that brings world-space lights into camera space.
CameraLight ToCameraLight(const D3DLIGHT2& light, const D3DMATRIX& view);

// Colours of a vertex at camera-space position p with unit normal n (camera at the origin
// looking along +z): emissive + ambient x material ambient + each light's diffuse part,
// and the specular sum; each clamped to 0..1 and packed as 0xAARRGGBB (diffuse alpha =
// material diffuse alpha, specular alpha 255).
void LightVertex(const Vec3& p, const Vec3& n, const LightingSetup& setup, D3DCOLOR* diffuse, D3DCOLOR* specular);

// LightVertex for count vertices, four at a time with the processor's vector operations
// where the setup allows (no spot light, a whole specular power), with the same results.
void LightVertices(const Vec3* p, const Vec3* n, std::size_t count, const LightingSetup& setup, D3DCOLOR* diffuse,
                   D3DCOLOR* specular);

// The fraction of the vertex colour kept by vertex fog (1: no fog) at camera depth.
float FogFactor(DWORD mode, float start, float end, float density, float depth);

// Clip codes of a position in the viewport's clip volume (D3DCLIP_* bits).
DWORD ClipCode(float x, float y, float z, float w, const D3DVIEWPORT2& viewport);

// The matrix that takes a position in the viewport's clip space into OpenGL clip space of
// a target surfaceWidth x surfaceHeight whose rows run top-down in memory (OpenGL's window
// origin, the bottom row, is the last row of memory).
D3DMATRIX ClipToGl(const D3DVIEWPORT2& viewport, DWORD surfaceWidth, DWORD surfaceHeight);

// Screen position of a clip-space position (w > 0) for the viewport.
void ClipToScreen(float x, float y, float z, float w, const D3DVIEWPORT2& viewport, float* sx, float* sy, float* sz);

}  // namespace gfx
