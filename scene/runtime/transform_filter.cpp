/*
 * Edits a matrix in place, clearing masked translation first, then rotation angles, then column
 * lengths.
 */
#include "scene/runtime/transform_filter.h"

namespace {

constexpr unsigned kAllAxes = 7;

}  // namespace

void FilterTransform(matrix& m, unsigned positionMask, unsigned rotationMask, unsigned scaleMask) {
  for (int axis = 0; axis < 3; ++axis)
    if (positionMask & (1u << axis)) m.m[axis][3] = 0.0f;
  if ((rotationMask & kAllAxes) == kAllAxes && (scaleMask & kAllAxes) == kAllAxes) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) m.m[r][c] = r == c ? 1.0f : 0.0f;
    return;
  }
  if (rotationMask & kAllAxes) {
    const vector3 scale = m.GetScale();
    // Scale is divided out so that the angles are read from a plain rotation, and is multiplied
    // back after the rebuild.
    m.Scale(scale.Reciprocal());
    vector3 angles = m.GetEuler();
    if (rotationMask & 1) angles.x = 0;
    if (rotationMask & 2) angles.y = 0;
    if (rotationMask & 4) angles.z = 0;
    m.SetEuler(angles.x, angles.y, angles.z);
    m.Scale(scale);
  }
  for (int c = 0; c < 3; ++c) {
    if (!(scaleMask & (1u << c))) continue;
    const vector3 column = m.GetColumn(c);
    const float length = column.Length();
    // A zero column has no direction to keep, so it stays zero instead of being divided by 0.
    if (length != 0) m.SetColumn(c, column.Divide(length));
  }
}
