// A 3x4 f32 matrix: rotation rows with a translation column, acting on column vectors
// (p' = M p + t). Angles are in degrees.
#pragma once

#include "vxq/vector3.h"

#pragma pack(push, 1)
struct matrix {
  // Element (r, c) is float 4r + c; column 3 is the translation, the implied fourth row
  // is (0, 0, 0, 1).
  float m[3][4];

  void Copy(const matrix& source);
  // All zero, then m00 = m11 = m22 = s.
  void Identity(float s = 1.0f);
  void Diagonal(float x, float y, float z);
  // a b, the translation of a added to column 3.
  static matrix Mul(const matrix& a, const matrix& b);
  // M = M b; returns a copy.
  matrix MulRight(const matrix& b);
  // M v, with translation.
  vector3 TransformPoint(const vector3& v) const;
  // M = M diag(s): linear columns 0, 1, 2 times s.x, s.y, s.z; returns a copy.
  matrix Scale(const vector3& s);
  // Lengths of the linear columns 0, 1 and 2.
  vector3 GetScale() const;
  vector3 GetRow(int i) const;
  // Column 3 is the translation.
  vector3 GetColumn(int i) const;
  matrix SetColumn(int i, const vector3& v);
  matrix SetTranslation(const vector3& v);
  // Linear part := Rz(z) Rx(x) Ry(y) of angles in degrees; the translation stays.
  matrix SetEuler(float x, float y, float z);
  // Euler angles in degrees of the linear part; with a reference, the solution nearest
  // to it.
  vector3 GetEuler(const vector3* reference = nullptr) const;
  // Camera matrix at `eye` looking at `target` (+y ahead, +z up), rolled by `roll`
  // degrees about the viewing direction.
  void LookAt(const vector3& eye, const vector3& target, float roll);
  float Determinant() const;
  // M := its inverse, the identity when the linear part is singular; returns a copy.
  matrix Invert();
  // t <= 0: a; t >= 1: b; otherwise each float blended (no re-orthonormalisation).
  static matrix Lerp(float t, const matrix& a, const matrix& b);
};
#pragma pack(pop)
static_assert(sizeof(matrix) == 48);
