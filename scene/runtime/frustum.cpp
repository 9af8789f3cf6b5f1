// The bounding-sphere test against the four side planes of the view cone.
#include <cmath>

#include "scene/runtime/scene_runtime.h"

bool SphereInFrustum(int cullMode, const matrix& m, const vector3& centre, float radius) {
  if (cullMode != -1) return true;
  const float* r0 = m.m[0];
  const float* r1 = m.m[1];
  const float* r2 = m.m[2];
  // Left, bottom, right and top: r1 + r0, r2 + r1, r1 - r0, r1 - r2. No near or far plane.
  const float sign[4][3] = {{1, 1, 0}, {0, 1, 1}, {-1, 1, 0}, {0, 1, -1}};
  for (const auto& w : sign) {
    double plane[4];
    for (int c = 0; c < 4; ++c)
      plane[c] = static_cast<double>(w[0]) * r0[c] + static_cast<double>(w[1]) * r1[c] + static_cast<double>(w[2]) * r2[c];
    const double length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    if (length == 0) continue;  // a collapsed matrix gives no plane to be outside of
    const double distance = (plane[0] * centre.x + plane[1] * centre.y + plane[2] * centre.z + plane[3]) / length;
    if (distance + radius < 0) return false;
  }
  return true;
}
