// A vertex loaded into an SSE register for the importer's vector code.
#pragma once

#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "vxq/vector3.h"

// A vertex in a register: x, y, z and 0, reading no byte beyond it.
inline __m128 VertexInRegister(const vector3& v) {
  std::uint32_t z;
  std::memcpy(&z, &v.z, sizeof z);
  return _mm_castsi128_ps(
      _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v)), _mm_cvtsi32_si128(static_cast<int>(z))));
}
