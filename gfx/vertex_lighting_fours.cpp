// LightVertex four vertices at a time: every operation of the one-vertex version in the
// same order on four lanes (no fused multiply-adds, the same inverse square root
// estimate), the skipped lights of a vertex masked out, so each lane gives what
// LightVertex gives for its vertex.
#include <cstdint>

#include "gfx/vertex_pipeline.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gfx {
namespace {

#if defined(__SSE2__)

struct Vec4 {
  __m128 x, y, z;
};

// Reads v[0] to v[3], so four vectors must be there. _mm_setr_ps puts its first argument in lane
// 0, which keeps vertex i in lane i up to the stores in LightFour.
Vec4 Gather(const Vec3* v) {
  return {_mm_setr_ps(v[0].x, v[1].x, v[2].x, v[3].x), _mm_setr_ps(v[0].y, v[1].y, v[2].y, v[3].y),
          _mm_setr_ps(v[0].z, v[1].z, v[2].z, v[3].z)};
}

Vec4 Broadcast(const Vec3& v) { return {_mm_set1_ps(v.x), _mm_set1_ps(v.y), _mm_set1_ps(v.z)}; }

// Adds x and y first and z last, as the scalar sum does. Float addition is not associative, so
// another grouping could change the last bit of a result.
__m128 Dot(const Vec4& a, const Vec4& b) {
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)), _mm_mul_ps(a.z, b.z));
}

Vec4 Scaled(const Vec4& v, __m128 s) { return {_mm_mul_ps(v.x, s), _mm_mul_ps(v.y, s), _mm_mul_ps(v.z, s)}; }

// Where mask is set a, else b.
__m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }

// UnitVector of each lane.
Vec4 Unit(const Vec4& v) {
  const __m128 lengthSquared = Dot(v, v);
  const __m128 estimate = _mm_rsqrt_ps(lengthSquared);
  // One Newton step, grouped as in UnitVector. For a squared length of 4 and an estimate of 0.5 it
  // gives 0.5 * (1.5 - 0.5 * 4 * 0.5 * 0.5) = 0.5.
  const __m128 inverse = _mm_mul_ps(
      estimate, _mm_sub_ps(_mm_set1_ps(1.5f),
                           _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.5f), lengthSquared), estimate), estimate)));
  // A zero vector has an infinite estimate and its Newton step gives a NaN. The mask turns that
  // inverse into 0, so the lane comes out as the zero vector.
  const __m128 positive = _mm_cmpgt_ps(lengthSquared, _mm_setzero_ps());
  return Scaled(v, _mm_and_ps(positive, inverse));
}

// std::clamp(v, 0, 1) of each lane (a NaN stays).
__m128 ClampUnit(__m128 v) {
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
  // Both comparisons are false for a NaN, so the two Selects hand v through unchanged.
  return Select(_mm_cmplt_ps(v, zero), zero, Select(_mm_cmplt_ps(one, v), one, v));
}

// Channel8 of each lane: a NaN gives 0 as the conversion of one value does.
__m128i Channel8(__m128 v) {
  const __m128 scaled = _mm_add_ps(_mm_mul_ps(ClampUnit(v), _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
  // The conversion gives 0x80000000 for a NaN. The ordered comparison is all zero bits in such a
  // lane and clears it before Pack can shift it into another channel.
  return _mm_and_si128(_mm_cvttps_epi32(scaled), _mm_castps_si128(_mm_cmpord_ps(scaled, scaled)));
}

__m128i Pack(std::uint32_t alphaBits, __m128 r, __m128 g, __m128 b) {
  __m128i v = _mm_set1_epi32(static_cast<int>(alphaBits));
  v = _mm_or_si128(v, _mm_slli_epi32(Channel8(r), 16));
  v = _mm_or_si128(v, _mm_slli_epi32(Channel8(g), 8));
  return _mm_or_si128(v, Channel8(b));
}

__m128 WholePower(__m128 x, int n) {
  // The exponent is shared by the four lanes, so the loop needs no mask. For n = 5 (binary 101) it
  // multiplies in x and then x^4.
  __m128 result = _mm_set1_ps(1.0f);
  for (; n > 0; n >>= 1, x = _mm_mul_ps(x, x))
    if (n & 1) result = _mm_mul_ps(result, x);
  return result;
}

// Reads four positions and normals and writes four colours of each kind. The setup must have been
// through PrepareLighting with inFours set: there is no cone test for spot lights here and no
// power that is not whole.
void LightFour(const Vec3* p, const Vec3* n, const LightingSetup& setup, D3DCOLOR* diffuse, D3DCOLOR* specular) {
  const Vec4 position = Gather(p), normal = Gather(n);
  __m128 dr = _mm_set1_ps(setup.base.r), dg = _mm_set1_ps(setup.base.g), db = _mm_set1_ps(setup.base.b);
  __m128 sr = _mm_setzero_ps(), sg = _mm_setzero_ps(), sb = _mm_setzero_ps();
  const bool withSpecular = setup.withSpecular;
  // Only the sign bit is set in -0.0f, so the xor negates just as the scalar minus does, zeros
  // included. Subtracting from 0 would turn a 0 into +0 instead of -0.
  const __m128 sign = _mm_set1_ps(-0.0f);
  const Vec4 toEye = withSpecular ? Unit(Vec4{_mm_xor_ps(position.x, sign), _mm_xor_ps(position.y, sign),
                                              _mm_xor_ps(position.z, sign)})
                                  : Vec4{_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
  for (const CameraLight& light : setup.lights) {
    Vec4 toLight;
    __m128 strength = _mm_set1_ps(1.0f);
    // Each lane starts lit, and the tests below clear the lanes for which LightVertex would go on
    // to the next light.
    __m128 lit = _mm_castsi128_ps(_mm_set1_epi32(-1));
    if (light.type == D3DLIGHT_DIRECTIONAL) {
      toLight = Broadcast(Vec3{-light.direction.x, -light.direction.y, -light.direction.z});
    } else {
      const Vec4 at = Broadcast(light.position);
      const Vec4 offset{_mm_sub_ps(at.x, position.x), _mm_sub_ps(at.y, position.y), _mm_sub_ps(at.z, position.z)};
      const __m128 distance = _mm_sqrt_ps(Dot(offset, offset));
      const __m128 range = _mm_set1_ps(light.range);
      // "Not greater than" is the exact opposite of the scalar skip test: a NaN distance stays lit
      // here because distance > range is false for it there.
      lit = _mm_cmpngt_ps(distance, range);
      // A vertex exactly at the light divides by zero. The mask replaces that infinity by 0, as
      // the scalar conditional does.
      const __m128 inverse =
          _mm_and_ps(_mm_cmpgt_ps(distance, _mm_setzero_ps()), _mm_div_ps(_mm_set1_ps(1.0f), distance));
      toLight = Scaled(offset, inverse);
      const __m128 d = light.range > 0 ? _mm_div_ps(_mm_sub_ps(range, distance), range) : _mm_setzero_ps();
      strength = ClampUnit(_mm_add_ps(_mm_add_ps(_mm_set1_ps(light.attenuation[0]),
                                                 _mm_mul_ps(_mm_set1_ps(light.attenuation[1]), d)),
                                      _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(light.attenuation[2]), d), d)));
      lit = _mm_and_ps(lit, _mm_cmpnle_ps(strength, _mm_setzero_ps()));
    }
    const __m128 lambert = Dot(normal, toLight);
    lit = _mm_and_ps(lit, _mm_cmpnle_ps(lambert, _mm_setzero_ps()));
    const __m128 k = _mm_mul_ps(lambert, strength);
    // The products are worked out for unlit lanes too, where k may be negative, so Select keeps
    // the old sum there.
    dr = Select(lit, _mm_add_ps(dr, _mm_mul_ps(k, _mm_set1_ps(light.diffuse.r))), dr);
    dg = Select(lit, _mm_add_ps(dg, _mm_mul_ps(k, _mm_set1_ps(light.diffuse.g))), dg);
    db = Select(lit, _mm_add_ps(db, _mm_mul_ps(k, _mm_set1_ps(light.diffuse.b))), db);
    if (withSpecular && light.specular) {
      const Vec4 half = Unit(Vec4{_mm_add_ps(toLight.x, toEye.x), _mm_add_ps(toLight.y, toEye.y),
                                  _mm_add_ps(toLight.z, toEye.z)});
      const __m128 nh = Dot(normal, half);
      // The power is computed in every lane, and an even power hides the sign: nh = -0.5 squared
      // is 0.25. This mask keeps such a lane from gaining a highlight.
      const __m128 shines = _mm_and_ps(lit, _mm_cmpgt_ps(nh, _mm_setzero_ps()));
      const __m128 s = _mm_mul_ps(WholePower(nh, setup.wholePower), strength);
      sr = Select(shines, _mm_add_ps(sr, _mm_mul_ps(s, _mm_set1_ps(light.specularColor.r))), sr);
      sg = Select(shines, _mm_add_ps(sg, _mm_mul_ps(s, _mm_set1_ps(light.specularColor.g))), sg);
      sb = Select(shines, _mm_add_ps(sb, _mm_mul_ps(s, _mm_set1_ps(light.specularColor.b))), sb);
    }
  }
  // The alpha is the same for the four vertices, so lane 0 alone is read and shifted to the top
  // byte.
  const std::uint32_t alphaBits =
      static_cast<std::uint32_t>(_mm_cvtsi128_si32(Channel8(_mm_set1_ps(setup.material.dcvDiffuse.a)))) << 24;
  // Unaligned stores, because LightVertices passes diffuse + i and specular + i, which need not
  // lie on 16-byte boundaries.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(diffuse), Pack(alphaBits, dr, dg, db));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(specular), Pack(0xFF000000u, sr, sg, sb));
}

#endif

}  // namespace

void LightVertices(const Vec3* p, const Vec3* n, std::size_t count, const LightingSetup& setup, D3DCOLOR* diffuse,
                   D3DCOLOR* specular) {
  // Both loops share i, so the second takes up where the first stops: of 10 vertices, 0 to 7 go in
  // two fours, 8 and 9 singly. Without SSE2 or inFours the second loop does them all.
  std::size_t i = 0;
#if defined(__SSE2__)
  if (setup.inFours)
    for (; i + 4 <= count; i += 4) LightFour(p + i, n + i, setup, diffuse + i, specular + i);
#endif
  for (; i < count; ++i) LightVertex(p[i], n[i], setup, diffuse + i, specular + i);
}

}  // namespace gfx
