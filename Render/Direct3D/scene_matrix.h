// Small helpers on the device's 4 x 4 matrices (row vectors: a point p becomes p x M).
#pragma once

#include "gfx/d3d.h"

// out = b x a, accumulated in extended precision; out may be a or b.
void MultiplyMatrix(D3DMATRIX& out, const D3DMATRIX& a, const D3DMATRIX& b);
// out := the point (x, y, z, 1) x M divided by its w. E_INVALIDARG (out unchanged) when
// |w| < 0.00001, else 0.
HRESULT TransformPoint(float* out, const float* point, const D3DMATRIX& m);
// TransformPoint of the three floats at v, and when that succeeds of the next three.
HRESULT TransformPointAndNext(float* out, const float* v, const D3DMATRIX& m);
