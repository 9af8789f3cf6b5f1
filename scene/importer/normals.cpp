// Face planes and smoothing-group vertex normals of an object.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include <immintrin.h>

#include "platform/avx2.h"
#include "platform/heap.h"
#include "scene/importer/node_records.h"
#include "scene/importer/texture_import.h"
#include "scene/importer/vertex_register.h"

namespace {

// Vertex normals are numbered by u16 and 0xFFFF means none.
constexpr std::uint32_t kMaxVertexNormals = 65534;
// The group of a face without smoothing: it shares its normal with no other face.
constexpr int kUnsmoothed = 32;
// The group slot of a face without smoothing.
constexpr std::uint8_t kUnsmoothedSlot = kUnsmoothed;
// A vertex and group met by a face, its vertex normal not numbered yet.
constexpr std::uint16_t kMet = 0xFFFF;

// The number of the lowest set bit of the smoothing word, or kUnsmoothed for none.
int SmoothingGroup(const face& f) {
  const std::uint32_t word = f.smoothing;
  return word == 0 ? kUnsmoothed : std::countr_zero(word);
}

float Dot(const vector3& a, const vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Unit length when the vector is not zero; a zero vector stays zero. The product of two
// floats is exact in any wider type, so scaling in float gives the bits vector3::Scale
// gives, without its call.
vector3 Normalised(const vector3& v) {
  // Zero (of either sign) in every component: no bit set but the signs.
  const std::uint32_t magnitudes =
      std::bit_cast<std::uint32_t>(v.x) | std::bit_cast<std::uint32_t>(v.y) | std::bit_cast<std::uint32_t>(v.z);
  if ((magnitudes << 1) == 0) return v;
  const float s = 1.0f / std::sqrt(Dot(v, v));
  return {v.x * s, v.y * s, v.z * s};
}

// Four vectors, one component per register and one vector per lane.
struct FourVectors {
  __m128 x, y, z;
};

// All ones in the lanes holding an infinite or NaN float.
__m128i NonFinite(__m128 v) {
  const __m128i exponent = _mm_set1_epi32(0x7F800000);
  return _mm_cmpeq_epi32(_mm_and_si128(_mm_castps_si128(v), exponent), exponent);
}

// Normalised in each lane: the same float operations in the same order, so every bit is
// the same for finite components.
FourVectors UnitLength(const FourVectors& v) {
  const __m128 dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(v.x, v.x), _mm_mul_ps(v.y, v.y)), _mm_mul_ps(v.z, v.z));
  const __m128 s = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(dot));
  // Lanes whose components are all zero (of either sign) keep them.
  const __m128i magnitudes = _mm_slli_epi32(
      _mm_or_si128(_mm_or_si128(_mm_castps_si128(v.x), _mm_castps_si128(v.y)), _mm_castps_si128(v.z)), 1);
  const __m128 zero = _mm_castsi128_ps(_mm_cmpeq_epi32(magnitudes, _mm_setzero_si128()));
  const auto scaled = [&](__m128 u) { return _mm_or_ps(_mm_and_ps(zero, u), _mm_andnot_ps(zero, _mm_mul_ps(u, s))); };
  return {scaled(v.x), scaled(v.y), scaled(v.z)};
}

// The plane of a face: n = (a - c) x (b - c), unit length, and d = n . c; a zero plane
// for a face naming a vertex beyond the object's vertices. Kept out of line, so that
// both paths below make the same NaN from NaN components: which operand's NaN an
// operation keeps follows the operand order the compiler picks for each copy.
[[gnu::noinline]] facenorm Plane(const face& f, std::span<const vector3> vertices) {
  if (f.vertex[0] >= vertices.size() || f.vertex[1] >= vertices.size() || f.vertex[2] >= vertices.size())
    return {0.0f, 0.0f, 0.0f, 0.0f, kNoIndex};
  const vector3& c = vertices[f.vertex[2]];
  const vector3 n = Normalised((vertices[f.vertex[0]] - c).Cross(vertices[f.vertex[1]] - c));
  return {n.x, n.y, n.z, Dot(n, c), kNoIndex};
}

// Four (x, y, z, _) registers turned into one register per component.
FourVectors Components(__m128 v0, __m128 v1, __m128 v2, __m128 v3) {
  const __m128 xy01 = _mm_unpacklo_ps(v0, v1);
  const __m128 xy23 = _mm_unpacklo_ps(v2, v3);
  const __m128 z01 = _mm_unpackhi_ps(v0, v1);
  const __m128 z23 = _mm_unpackhi_ps(v2, v3);
  return {_mm_movelh_ps(xy01, xy23), _mm_movehl_ps(xy23, xy01), _mm_movelh_ps(z01, z23)};
}

// Normalised for a sum of four floats (x, y, z and a lane not read). Kept out of line,
// as Plane, for the same NaN on both paths.
[[gnu::noinline]] vector3 NormalisedSum(const float* sum) { return Normalised({sum[0], sum[1], sum[2]}); }

// Normalised applied to four sums, written as four vector3. Sums with an infinite or NaN
// component take the single path: which NaN comes out of two NaN operands depends on the
// operand order the compiler picks.
void NormaliseFour(const float* sums, vector3* v) {
  const __m128 s0 = _mm_loadu_ps(sums);
  const __m128 s1 = _mm_loadu_ps(sums + 4);
  const __m128 s2 = _mm_loadu_ps(sums + 8);
  const __m128 s3 = _mm_loadu_ps(sums + 12);
  const FourVectors sum = Components(s0, s1, s2, s3);
  if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(NonFinite(sum.x), NonFinite(sum.y)), NonFinite(sum.z))) != 0) {
    for (int i = 0; i < 4; ++i) v[i] = NormalisedSum(sums + 4 * i);
    return;
  }
  const FourVectors n = UnitLength(sum);
  // Twelve floats in three registers: x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3.
  float* const f = &v->x;
  _mm_storeu_ps(f, _mm_shuffle_ps(_mm_unpacklo_ps(n.x, n.y), _mm_shuffle_ps(n.z, n.x, _MM_SHUFFLE(1, 1, 0, 0)),
                                  _MM_SHUFFLE(2, 0, 1, 0)));
  _mm_storeu_ps(f + 4, _mm_shuffle_ps(_mm_shuffle_ps(n.y, n.z, _MM_SHUFFLE(1, 1, 1, 1)), _mm_unpackhi_ps(n.x, n.y),
                                      _MM_SHUFFLE(1, 0, 2, 0)));
  _mm_storeu_ps(f + 8, _mm_shuffle_ps(_mm_shuffle_ps(n.z, n.x, _MM_SHUFFLE(3, 3, 2, 2)),
                                      _mm_shuffle_ps(n.y, n.z, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0)));
}

// One component of four cross products, p q - r s, in double for lanes 0, 1 and 2, 3,
// rounded to float; `unsure` gains all ones in the lanes whose float could differ from
// the one vector3::Cross gives. The products of floats are exact in double as in long
// double; the difference, rounded once to double and then to float, gives the float of
// rounding it to long double and then to float unless it lies exactly halfway between
// two floats (with the low 29 of its 52 fraction bits 1 << 28), or below the smallest
// normal float, where floats are further apart. A nonzero difference of products of
// floats is at least 2^-298, so its high word is then between 1 and that of 2^-126.
__m128 CrossComponent(__m128 p, __m128 q, __m128 r, __m128 s, __m128i& unsure) {
  const auto low = [](__m128 x) { return _mm_cvtps_pd(x); };
  const auto high = [](__m128 x) { return _mm_cvtps_pd(_mm_movehl_ps(x, x)); };
  const __m128d lanes01 = _mm_sub_pd(_mm_mul_pd(low(p), low(q)), _mm_mul_pd(low(r), low(s)));
  const __m128d lanes23 = _mm_sub_pd(_mm_mul_pd(high(p), high(q)), _mm_mul_pd(high(r), high(s)));
  // The low and the high words of the four doubles.
  const __m128 words01 = _mm_castpd_ps(lanes01);
  const __m128 words23 = _mm_castpd_ps(lanes23);
  const __m128i lowWords = _mm_castps_si128(_mm_shuffle_ps(words01, words23, _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128i highWords = _mm_castps_si128(_mm_shuffle_ps(words01, words23, _MM_SHUFFLE(3, 1, 3, 1)));
  const __m128i halfway =
      _mm_cmpeq_epi32(_mm_and_si128(lowWords, _mm_set1_epi32(0x1FFFFFFF)), _mm_set1_epi32(1 << 28));
  // High words without the sign, 1 .. 0x380FFFFF moved to the bottom of the signed range.
  const __m128i tiny =
      _mm_cmpgt_epi32(_mm_set1_epi32(INT32_MIN + 0x380FFFFF),
                      _mm_add_epi32(_mm_and_si128(highWords, _mm_set1_epi32(INT32_MAX)), _mm_set1_epi32(INT32_MAX)));
  unsure = _mm_or_si128(unsure, _mm_or_si128(halfway, tiny));
  return _mm_movelh_ps(_mm_cvtpd_ps(lanes01), _mm_cvtpd_ps(lanes23));
}

// The planes of four faces whose vertices all exist, each as Plane gives it except in the
// lanes of the returned mask (bit k for face k), which could differ and are left for
// the single path. Lanes are independent, so a NaN in one touches no other.
int FourPlanes(const face* f, std::span<const vector3> vertices, facenorm* planes) {
  __m128 a[4], b[4], c[4];
  for (int k = 0; k < 4; ++k) {
    c[k] = VertexInRegister(vertices[f[k].vertex[2]]);
    a[k] = _mm_sub_ps(VertexInRegister(vertices[f[k].vertex[0]]), c[k]);
    b[k] = _mm_sub_ps(VertexInRegister(vertices[f[k].vertex[1]]), c[k]);
  }
  const FourVectors u = Components(a[0], a[1], a[2], a[3]);
  const FourVectors v = Components(b[0], b[1], b[2], b[3]);
  __m128i unsure = _mm_setzero_si128();
  const FourVectors normal{CrossComponent(u.y, v.z, u.z, v.y, unsure), CrossComponent(u.z, v.x, u.x, v.z, unsure),
                           CrossComponent(u.x, v.y, u.y, v.x, unsure)};
  // Lanes with a non-finite component take the single path: which NaN comes out of two
  // NaN operands differs between long double and packed double. This also catches a
  // non-finite a - c or b - c, as each of their components enters two of the product.
  const __m128i nonFinite = _mm_or_si128(_mm_or_si128(NonFinite(normal.x), NonFinite(normal.y)), NonFinite(normal.z));
  const FourVectors n = UnitLength(normal);
  const FourVectors at = Components(c[0], c[1], c[2], c[3]);
  const __m128 d = _mm_add_ps(_mm_add_ps(_mm_mul_ps(n.x, at.x), _mm_mul_ps(n.y, at.y)), _mm_mul_ps(n.z, at.z));
  // Back to one register per plane: nx, ny, nz, d.
  const __m128 xy01 = _mm_unpacklo_ps(n.x, n.y);
  const __m128 xy23 = _mm_unpackhi_ps(n.x, n.y);
  const __m128 zd01 = _mm_unpacklo_ps(n.z, d);
  const __m128 zd23 = _mm_unpackhi_ps(n.z, d);
  const __m128 plane[4] = {_mm_movelh_ps(xy01, zd01), _mm_movehl_ps(zd01, xy01), _mm_movelh_ps(xy23, zd23),
                           _mm_movehl_ps(zd23, xy23)};
  for (int k = 0; k < 4; ++k) {
    _mm_storeu_ps(reinterpret_cast<float*>(planes + k), plane[k]);
    planes[k].spare = kNoIndex;
  }
  return _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(unsure, nonFinite)));
}

// The same computations with AVX2 where the processor has it, eight lanes to a register
// of floats and four to one of doubles: the same float operations in the same order,
// so every bit is the same (multiply and add stay apart).

// Eight vectors, one component per register and one vector per lane.
struct EightVectors {
  __m256 x, y, z;
};

VXQ_AVX2 inline __m256i NonFinite(__m256 v) {
  const __m256i exponent = _mm256_set1_epi32(0x7F800000);
  return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_castps_si256(v), exponent), exponent);
}

VXQ_AVX2 inline EightVectors UnitLength(const EightVectors& v) {
  const __m256 dot =
      _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(v.x, v.x), _mm256_mul_ps(v.y, v.y)), _mm256_mul_ps(v.z, v.z));
  const __m256 s = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_sqrt_ps(dot));
  const __m256i magnitudes = _mm256_slli_epi32(
      _mm256_or_si256(_mm256_or_si256(_mm256_castps_si256(v.x), _mm256_castps_si256(v.y)), _mm256_castps_si256(v.z)),
      1);
  const __m256 zero = _mm256_castsi256_ps(_mm256_cmpeq_epi32(magnitudes, _mm256_setzero_si256()));
  return {_mm256_blendv_ps(_mm256_mul_ps(v.x, s), v.x, zero), _mm256_blendv_ps(_mm256_mul_ps(v.y, s), v.y, zero),
          _mm256_blendv_ps(_mm256_mul_ps(v.z, s), v.z, zero)};
}

// Four registers holding (x, y, z, _) of vector k in the low half and of vector k + 4 in
// the high half, turned into one register per component.
VXQ_AVX2 inline EightVectors Components(__m256 v0, __m256 v1, __m256 v2, __m256 v3) {
  const __m256d xy01 = _mm256_castps_pd(_mm256_unpacklo_ps(v0, v1));
  const __m256d xy23 = _mm256_castps_pd(_mm256_unpacklo_ps(v2, v3));
  const __m256d z01 = _mm256_castps_pd(_mm256_unpackhi_ps(v0, v1));
  const __m256d z23 = _mm256_castps_pd(_mm256_unpackhi_ps(v2, v3));
  return {_mm256_castpd_ps(_mm256_unpacklo_pd(xy01, xy23)), _mm256_castpd_ps(_mm256_unpackhi_pd(xy01, xy23)),
          _mm256_castpd_ps(_mm256_unpacklo_pd(z01, z23))};
}

// NormaliseFour for eight sums.
VXQ_AVX2 void NormaliseEight(const float* sums, vector3* v) {
  // Sum k in the low half, sum k + 4 in the high half.
  const EightVectors sum = Components(_mm256_loadu2_m128(sums + 16, sums), _mm256_loadu2_m128(sums + 20, sums + 4),
                                      _mm256_loadu2_m128(sums + 24, sums + 8), _mm256_loadu2_m128(sums + 28, sums + 12));
  if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(NonFinite(sum.x), NonFinite(sum.y)), NonFinite(sum.z))) !=
      0) {
    for (int i = 0; i < 8; ++i) v[i] = NormalisedSum(sums + 4 * i);
    return;
  }
  const EightVectors n = UnitLength(sum);
  // Twelve floats of the low four normals in the low halves, of the high four in the high.
  const __m256 first = _mm256_shuffle_ps(_mm256_unpacklo_ps(n.x, n.y),
                                         _mm256_shuffle_ps(n.z, n.x, _MM_SHUFFLE(1, 1, 0, 0)), _MM_SHUFFLE(2, 0, 1, 0));
  const __m256 second = _mm256_shuffle_ps(_mm256_shuffle_ps(n.y, n.z, _MM_SHUFFLE(1, 1, 1, 1)),
                                          _mm256_unpackhi_ps(n.x, n.y), _MM_SHUFFLE(1, 0, 2, 0));
  const __m256 third = _mm256_shuffle_ps(_mm256_shuffle_ps(n.z, n.x, _MM_SHUFFLE(3, 3, 2, 2)),
                                         _mm256_shuffle_ps(n.y, n.z, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
  float* const f = &v->x;
  _mm256_storeu2_m128(f + 12, f, first);
  _mm256_storeu2_m128(f + 16, f + 4, second);
  _mm256_storeu2_m128(f + 20, f + 8, third);
}

// CrossComponent with the four lanes in one register of doubles: the same difference,
// and the same checks on the whole 64 bits of each double, made only where the
// difference is inexact. An exact difference lies in long double as in double, so both
// round the same value to float once; that spares the single path the faces of round
// coordinates, whose differences are often exact and halfway between two floats. An
// inexact difference is not zero (a difference of doubles rounding to zero is exact), so
// below the smallest normal float is all the second check asks. Whether x - y rounded
// to d is exact: the error of a sum of two doubles, the larger first, is exact (as in
// the two-sum of Dekker), so d is exact just when x - d gives y and d + y gives x.
VXQ_AVX2 inline __m128 CrossComponent(__m256d p, __m256d q, __m256d r, __m256d s, __m256i& unsure) {
  const __m256d pq = _mm256_mul_pd(p, q);
  const __m256d rs = _mm256_mul_pd(r, s);
  const __m256d difference = _mm256_sub_pd(pq, rs);
  const __m256d inexact = _mm256_or_pd(_mm256_cmp_pd(_mm256_sub_pd(pq, difference), rs, _CMP_NEQ_UQ),
                                       _mm256_cmp_pd(_mm256_add_pd(difference, rs), pq, _CMP_NEQ_UQ));
  const __m256i bits = _mm256_castpd_si256(difference);
  const __m256i halfway =
      _mm256_cmpeq_epi64(_mm256_and_si256(bits, _mm256_set1_epi64x(0x1FFFFFFF)), _mm256_set1_epi64x(1 << 28));
  const __m256i tiny = _mm256_cmpgt_epi64(_mm256_set1_epi64x(0x3810000000000000),  // 2^-126
                                          _mm256_and_si256(bits, _mm256_set1_epi64x(INT64_MAX)));
  unsure = _mm256_or_si256(unsure, _mm256_and_si256(_mm256_castpd_si256(inexact), _mm256_or_si256(halfway, tiny)));
  return _mm256_cvtpd_ps(difference);
}

// The doubles of the low and of the high four floats.
VXQ_AVX2 inline __m256d LowDoubles(__m256 x) { return _mm256_cvtps_pd(_mm256_castps256_ps128(x)); }
VXQ_AVX2 inline __m256d HighDoubles(__m256 x) { return _mm256_cvtps_pd(_mm256_extractf128_ps(x, 1)); }

// CrossComponent for eight lanes, `unsure` holding the low four and the high four.
VXQ_AVX2 inline __m256 CrossComponent(__m256 p, __m256 q, __m256 r, __m256 s, __m256i (&unsure)[2]) {
  return _mm256_set_m128(CrossComponent(HighDoubles(p), HighDoubles(q), HighDoubles(r), HighDoubles(s), unsure[1]),
                         CrossComponent(LowDoubles(p), LowDoubles(q), LowDoubles(r), LowDoubles(s), unsure[0]));
}

// Two vertices in a register, x, y, z and 0 each, reading no byte beyond them: a masked
// load touches no memory in the lane it leaves out.
VXQ_AVX2 inline __m256 Load(const vector3& low, const vector3& high) {
  const __m128i xyz = _mm_setr_epi32(-1, -1, -1, 0);
  return _mm256_set_m128(_mm_maskload_ps(reinterpret_cast<const float*>(&high), xyz),
                         _mm_maskload_ps(reinterpret_cast<const float*>(&low), xyz));
}

// FourPlanes for eight faces.
VXQ_AVX2 int EightPlanes(const face* f, std::span<const vector3> vertices, facenorm* planes) {
  __m256 a[4], b[4], c[4];
  for (int k = 0; k < 4; ++k) {
    const face& low = f[k];
    const face& high = f[k + 4];
    c[k] = Load(vertices[low.vertex[2]], vertices[high.vertex[2]]);
    a[k] = _mm256_sub_ps(Load(vertices[low.vertex[0]], vertices[high.vertex[0]]), c[k]);
    b[k] = _mm256_sub_ps(Load(vertices[low.vertex[1]], vertices[high.vertex[1]]), c[k]);
  }
  const EightVectors u = Components(a[0], a[1], a[2], a[3]);
  const EightVectors v = Components(b[0], b[1], b[2], b[3]);
  __m256i unsure[2] = {_mm256_setzero_si256(), _mm256_setzero_si256()};
  const EightVectors normal{CrossComponent(u.y, v.z, u.z, v.y, unsure), CrossComponent(u.z, v.x, u.x, v.z, unsure),
                            CrossComponent(u.x, v.y, u.y, v.x, unsure)};
  const __m256i nonFinite =
      _mm256_or_si256(_mm256_or_si256(NonFinite(normal.x), NonFinite(normal.y)), NonFinite(normal.z));
  const EightVectors n = UnitLength(normal);
  const EightVectors at = Components(c[0], c[1], c[2], c[3]);
  const __m256 d =
      _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(n.x, at.x), _mm256_mul_ps(n.y, at.y)), _mm256_mul_ps(n.z, at.z));
  // One register per two planes, k and k + 4: nx, ny, nz, d.
  const __m256d xy01 = _mm256_castps_pd(_mm256_unpacklo_ps(n.x, n.y));
  const __m256d xy23 = _mm256_castps_pd(_mm256_unpackhi_ps(n.x, n.y));
  const __m256d zd01 = _mm256_castps_pd(_mm256_unpacklo_ps(n.z, d));
  const __m256d zd23 = _mm256_castps_pd(_mm256_unpackhi_ps(n.z, d));
  const __m256d plane[4] = {_mm256_unpacklo_pd(xy01, zd01), _mm256_unpackhi_pd(xy01, zd01),
                            _mm256_unpacklo_pd(xy23, zd23), _mm256_unpackhi_pd(xy23, zd23)};
  for (int k = 0; k < 4; ++k) {
    _mm256_storeu2_m128(reinterpret_cast<float*>(planes + k + 4), reinterpret_cast<float*>(planes + k),
                        _mm256_castpd_ps(plane[k]));
    planes[k].spare = kNoIndex;
    planes[k + 4].spare = kNoIndex;
  }
  return _mm256_movemask_pd(_mm256_castsi256_pd(unsure[0])) |
         _mm256_movemask_pd(_mm256_castsi256_pd(unsure[1])) << 4 | _mm256_movemask_ps(_mm256_castsi256_ps(nonFinite));
}

// The loops below are inlined into the function of each path, so they take its
// instructions.
#define VXQ_INLINE [[gnu::always_inline]] inline

// The plane of every face, `N` at a time with `Group` where the vertices of a group's
// faces all exist; the lanes it leaves, the faces of a group naming a vertex beyond the
// object's vertices and the faces of an object with fewer than N take the single path.
// The last group ends at the last face, overlapping the one before: the planes it makes
// again come out the same.
template <int N, int (*Group)(const face*, std::span<const vector3>, facenorm*)>
VXQ_INLINE void PlanesWith(std::span<const face> faces, std::span<const vector3> vertices, facenorm* planes) {
  if (faces.size() < N) {
    for (std::size_t i = 0; i < faces.size(); ++i) planes[i] = Plane(faces[i], vertices);
    return;
  }
  for (std::size_t next = 0; next < faces.size(); next += N) {
    const std::size_t i = std::min(next, faces.size() - N);
    const face* const group = &faces[i];
    std::uint16_t highest = 0;
    for (int k = 0; k < N; ++k) highest = std::max({highest, group[k].vertex[0], group[k].vertex[1], group[k].vertex[2]});
    const int single = highest < vertices.size() ? Group(group, vertices, planes + i) : (1 << N) - 1;
    if (single == 0) continue;
    for (int k = 0; k < N; ++k) {
      if (single & (1 << k)) planes[i + k] = Plane(group[k], vertices);
    }
  }
}

// NormalisedSum applied to `count` sums, `N` at a time with `Group`, the last group
// overlapping the one before as above; written as vector3.
template <int N, void (*Group)(const float*, vector3*)>
VXQ_INLINE void NormaliseWith(const float* sums, std::uint32_t count, vector3* normals) {
  if (count < N) {
    for (std::uint32_t n = 0; n < count; ++n) normals[n] = NormalisedSum(sums + 4 * n);
    return;
  }
  for (std::uint32_t next = 0; next < count; next += N) {
    const std::uint32_t n = std::min(next, count - N);
    Group(sums + 4 * n, normals + n);
  }
}

// The AVX2 paths, four at a time where there are fewer than eight.
VXQ_AVX2 void PlanesAvx2(std::span<const face> faces, std::span<const vector3> vertices, facenorm* planes) {
  if (faces.size() < 8) {
    PlanesWith<4, FourPlanes>(faces, vertices, planes);
  } else {
    PlanesWith<8, EightPlanes>(faces, vertices, planes);
  }
}

VXQ_AVX2 void NormaliseAvx2(const float* sums, std::uint32_t count, vector3* normals) {
  if (count < 8) {
    NormaliseWith<4, NormaliseFour>(sums, count, normals);
  } else {
    NormaliseWith<8, NormaliseEight>(sums, count, normals);
  }
}

// The lowest vertex of a face: where the normal of an unsmoothed face is made.
std::uint16_t LowestVertex(const face& f) { return std::min({f.vertex[0], f.vertex[1], f.vertex[2]}); }

// What the pass over the faces learns for the vertex normals. Each smoothing group the
// object uses gets a slot, numbered as first met, with one entry per vertex in `slots`
// (kMet where a face of the group meets the vertex); perVertex counts the normals made
// at each vertex: one per group met there and one per unsmoothed face whose lowest
// vertex it is.
struct NormalCount {
  NormalCount(NormalsScratch& scratch, std::uint32_t vertexCount, std::size_t faceCount)
      : groups(scratch.groups), slots(scratch.slots), perVertex(scratch.firstNormal), vertices(vertexCount) {
    slots.clear();
    perVertex.clear();
    slotOf.fill(kNone);
    slotOf[kUnsmoothed] = kUnsmoothedSlot;
    counting = TryResize(groups, faceCount) && TryResize(perVertex, vertexCount);
  }

  // Gives every face its face normal's number and no unused indices, resets its vertex
  // normals to none and counts its normals; false for a face naming a vertex at or beyond
  // the vertex count, after which no face's normals are counted or reset. What the loop
  // reads and writes most is held in locals: the byte stores of the group slots could
  // otherwise change any of it, as far as the compiler knows, and it would be read again
  // from memory for every face.
  bool CountFaces(std::span<face> faces) {
    std::uint8_t* const groupOf = groups.data();
    std::uint32_t* const tally = perVertex.data();
    std::uint16_t* met = slots.data();
    const std::uint32_t n = vertices;
    std::uint32_t groupsMet = groupCount;
    bool within = counting;
    for (std::size_t i = 0; i < faces.size(); ++i) {
      face& f = faces[i];
      for (int k = 0; k < 3; ++k) f.unusedIndex[k] = kNoIndex;
      f.faceNorm = static_cast<std::uint16_t>(i);
      if (!within) continue;
      for (int k = 0; k < 3; ++k) f.normal[k] = kNoIndex;
      if (f.vertex[0] >= n || f.vertex[1] >= n || f.vertex[2] >= n) {
        within = false;
        continue;
      }
      std::uint8_t& slot = slotOf[SmoothingGroup(f)];
      if (slot == kNone) {
        slot = static_cast<std::uint8_t>(groupsMet++);
        // A group's entries are made when it is first met.
        if (!TryResize(slots, std::size_t{groupsMet} * n)) {
          within = false;
          continue;
        }
        met = slots.data();
      }
      groupOf[i] = slot;
      if (slot == kUnsmoothedSlot) {
        ++tally[LowestVertex(f)];
        ++unsmoothed;
        continue;
      }
      std::uint16_t* const metInGroup = met + std::size_t{slot} * n;
      for (const std::uint16_t v : f.vertex) {
        if (metInGroup[v] == kMet) continue;
        metInGroup[v] = kMet;
        ++tally[v];
      }
    }
    groupCount = groupsMet;
    counting = within;
    return within;
  }

  static constexpr std::uint8_t kNone = 0xFF;
  std::vector<std::uint8_t>& groups;
  std::vector<std::uint16_t>& slots;
  std::vector<std::uint32_t>& perVertex;
  std::uint32_t vertices;
  std::array<std::uint8_t, kUnsmoothed + 1> slotOf;
  std::uint32_t groupCount = 0;
  std::uint32_t unsmoothed = 0;
  bool counting;
};

// The plane of every face: n = (a - c) x (b - c), unit length, and d = n . c. A face
// naming a vertex beyond the object's vertices keeps a zero plane. The faces are then
// counted for their vertex normals: false when they cannot all be.
bool BuildFaceNormals(CDskTbl& table, object& obj, std::span<face> faces, std::span<const vector3> vertices,
                      NormalCount& count, bool withAvx2) {
  // Every plane is written below, so the block is not cleared first.
  const std::uint16_t entry =
      table.AddUncleared(static_cast<std::uint32_t>(faces.size()), sizeof(facenorm), kEntryFaceNorms);
  if (entry == kNoIndex) return false;
  obj.faceNormEntry = entry;
  obj.faceNormCount = static_cast<std::uint16_t>(faces.size());
  const std::span<facenorm> planes = table.Records<facenorm>(entry);
  if (withAvx2) {
    PlanesAvx2(faces, vertices, planes.data());
  } else {
    PlanesWith<4, FourPlanes>(faces, vertices, planes.data());
  }
  // Counting in a pass of its own keeps the loop over the planes short, so the work of
  // several groups overlaps.
  return count.CountFaces(faces);
}

// Gives every face corner its vertex normal and sums the face normals into them, in one
// pass over the faces from the last to the first. The normals of vertex v are numbered
// from firstNormal[v] on in the order its faces are met, so the numbering and the order
// of every sum are those of walking each vertex's faces newest first, vertex by vertex.
void AssignVertexNormals(std::span<face> faces, std::span<const facenorm> planes, const std::uint8_t* groups,
                         std::uint32_t vertexCount, std::uint16_t* slots, std::uint32_t* firstNormal,
                         float* sums) {
  for (std::size_t i = faces.size(); i-- > 0;) {
    face& f = faces[i];
    // The plane's d rides along in the lane not read.
    const __m128 n = _mm_loadu_ps(&planes[i].nx);
    const std::uint8_t group = groups[i];
    if (group == kUnsmoothedSlot) {
      const std::uint32_t made = firstNormal[LowestVertex(f)]++;
      _mm_storeu_ps(sums + 4 * made, _mm_add_ps(_mm_setzero_ps(), n));
      f.normal[0] = f.normal[1] = f.normal[2] = static_cast<std::uint16_t>(made);
      continue;
    }
    std::uint16_t* normalAt = slots + std::size_t{group} * vertexCount;
    // Corners from the last: a corner at a vertex already met in this face adds nothing.
    for (int k = 2; k >= 0; --k) {
      const std::uint16_t v = f.vertex[k];
      std::uint16_t& normal = normalAt[v];
      if (normal == kMet) {
        normal = static_cast<std::uint16_t>(firstNormal[v]++);
        _mm_storeu_ps(sums + 4 * normal, _mm_add_ps(_mm_setzero_ps(), n));
      } else if (!(k < 2 && v == f.vertex[2]) && !(k == 0 && v == f.vertex[1])) {
        _mm_storeu_ps(sums + 4 * normal, _mm_add_ps(_mm_loadu_ps(sums + 4 * normal), n));
      }
      f.normal[k] = normal;
    }
  }
}

}  // namespace

int BuildNormals(NormalsScratch& scratch, CDskTbl& table, object& obj) {
  return BuildNormals(scratch, table, obj, ProcessorHasAvx2());
}

int BuildNormals(NormalsScratch& scratch, CDskTbl& table, object& obj, bool withAvx2) {
  const std::span<face> faces = FacesOf(table, obj);
  const std::span<const vector3> vertices = VerticesOf(table, obj);
  if (faces.empty() || vertices.empty()) return 1;
  const std::uint32_t vertexCount = obj.vertexCount;
  NormalCount count(scratch, vertexCount, faces.size());
  if (!BuildFaceNormals(table, obj, faces, vertices, count, withAvx2)) return 0;
  // The normals counted per vertex become where each vertex's normals start.
  std::uint32_t created = 0;
  for (std::uint32_t& n : scratch.firstNormal) created += std::exchange(n, created);
  // An unsmoothed face reserves a normal for each corner but makes one.
  const std::uint32_t needed = created + 2 * count.unsmoothed;
  // The sums grow only: every one used is written below, as is every normal, so neither
  // is cleared first.
  const std::size_t sumFloats = std::size_t{created} * 4;
  const bool fits = needed <= kMaxVertexNormals && (scratch.sums.size() >= sumFloats || TryResize(scratch.sums, sumFloats));
  const std::uint16_t entry = fits ? table.AddUncleared(needed, sizeof(vector3), kEntryNormals) : kNoIndex;
  if (entry == kNoIndex) {
    obj.normalCount = 0;
    obj.normalEntry = kNoIndex;
    return 0;
  }
  obj.normalCount = static_cast<std::uint16_t>(needed);
  obj.normalEntry = entry;
  const std::span<vector3> normals = table.Records<vector3>(entry);
  AssignVertexNormals(faces, table.Records<facenorm>(obj.faceNormEntry), scratch.groups.data(), vertexCount,
                      scratch.slots.data(), scratch.firstNormal.data(), scratch.sums.data());
  // A normal whose face normals cancel out has no direction and stays zero; the normals
  // counted but not made are zero.
  if (withAvx2) {
    NormaliseAvx2(scratch.sums.data(), created, normals.data());
  } else {
    NormaliseWith<4, NormaliseFour>(scratch.sums.data(), created, normals.data());
  }
  std::fill(normals.begin() + static_cast<std::ptrdiff_t>(created), normals.end(), vector3{0.0f, 0.0f, 0.0f});
  return 1;
}
