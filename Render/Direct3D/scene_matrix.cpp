#include "Render/Direct3D/scene_matrix.h"

#include <cmath>
#include <cstring>

void MultiplyMatrix(D3DMATRIX& out, const D3DMATRIX& a, const D3DMATRIX& b) {
  // Working on copies keeps the inputs whole while the product is written back.
  float ra[4][4], rb[4][4], result[4][4];
  std::memcpy(ra, &a, sizeof ra);
  std::memcpy(rb, &b, sizeof rb);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      long double sum = 0;
      // b stands on the left, so a row vector meets b first and a second.
      for (int k = 0; k < 4; ++k) sum += static_cast<long double>(rb[i][k]) * ra[k][j];
      result[i][j] = static_cast<float>(sum);
    }
  }
  std::memcpy(&out, result, sizeof result);
}

HRESULT TransformPoint(float* out, const float* p, const D3DMATRIX& m) {
  const float w = p[0] * m._14 + p[1] * m._24 + p[2] * m._34 + m._44;
  if (std::fabs(w) < 0.00001f) return E_INVALIDARG;
  // out must not overlap p, because p[0] is still needed after out[0] is written.
  out[0] = (p[0] * m._11 + p[1] * m._21 + p[2] * m._31 + m._41) / w;
  out[1] = (p[0] * m._12 + p[1] * m._22 + p[2] * m._32 + m._42) / w;
  out[2] = (p[0] * m._13 + p[1] * m._23 + p[2] * m._33 + m._43) / w;
  return 0;
}

HRESULT TransformPointAndNext(float* out, const float* v, const D3DMATRIX& m) {
  // When only the second point fails, the first three floats of out are already written.
  const HRESULT r = TransformPoint(out, v, m);
  return r != 0 ? r : TransformPoint(out + 3, v + 3, m);
}
