/*
 * Builds, combines and takes apart matrices of three rows and four columns: the left 3x3 block
 * acts on column vectors and column 3 holds the translation. Sums run in long double and F rounds
 * each one once on storing. SetEuler, GetEuler and LookAt share one rotation layout, with angles
 * in degrees. SetEuler and Scale leave the translation alone, while Identity and Diagonal clear
 * it. Methods that change the matrix return a copy, so a further call chained on the result
 * changes only that copy.
 */
#include "vxq/matrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "scene/table/angles.h"

namespace {

using ext = long double;
using angles::Cos;
using angles::kDegToRad;
using angles::kRadToDeg;
using angles::Sin;

float F(ext v) { return static_cast<float>(v); }

}  // namespace

void matrix::Copy(const matrix& source) { std::memcpy(m, source.m, sizeof m); }

void matrix::Identity(float s) {
  std::memset(m, 0, sizeof m);
  m[0][0] = m[1][1] = m[2][2] = s;
}

void matrix::Diagonal(float x, float y, float z) {
  std::memset(m, 0, sizeof m);
  m[0][0] = x;
  m[1][1] = y;
  m[2][2] = z;
}

// The product applies b first, then a. The absent fourth row counts as 0 0 0 1, which is why a's
// translation joins in column 3 only. Building in r lets MulRight pass *this as an operand and
// assign over it.
matrix matrix::Mul(const matrix& a, const matrix& b) {
  matrix r;
  for (int row = 0; row < 3; ++row) {
    for (int c = 0; c < 4; ++c) {
      ext sum = 0;
      for (int k = 0; k < 3; ++k) sum += static_cast<ext>(a.m[row][k]) * b.m[k][c];
      if (c == 3) sum += a.m[row][3];
      r.m[row][c] = F(sum);
    }
  }
  return r;
}

matrix matrix::MulRight(const matrix& b) {
  *this = Mul(*this, b);
  return *this;
}

vector3 matrix::TransformPoint(const vector3& v) const {
  ext r[3];
  for (int row = 0; row < 3; ++row)
    r[row] = static_cast<ext>(m[row][0]) * v.x + static_cast<ext>(m[row][1]) * v.y +
             static_cast<ext>(m[row][2]) * v.z + m[row][3];
  return {F(r[0]), F(r[1]), F(r[2])};
}

// Multiplies columns, not rows, so a point is scaled along its own axes before the existing
// rotation turns it.
matrix matrix::Scale(const vector3& s) {
  const ext f[3] = {s.x, s.y, s.z};
  for (int row = 0; row < 3; ++row)
    for (int c = 0; c < 3; ++c) m[row][c] = F(m[row][c] * f[c]);
  return *this;
}

// Lengths carry no sign: a column scaled by -2 reads back as 2.
vector3 matrix::GetScale() const { return {GetColumn(0).Length(), GetColumn(1).Length(), GetColumn(2).Length()}; }

vector3 matrix::GetRow(int i) const { return {m[i][0], m[i][1], m[i][2]}; }

vector3 matrix::GetColumn(int i) const { return {m[0][i], m[1][i], m[2][i]}; }

matrix matrix::SetColumn(int i, const vector3& v) {
  m[0][i] = v.x;
  m[1][i] = v.y;
  m[2][i] = v.z;
  return *this;
}

matrix matrix::SetTranslation(const vector3& v) { return SetColumn(3, v); }

// Equals the turn about y applied first, then x, then z.
matrix matrix::SetEuler(float x, float y, float z) {
  const ext ax = x * kDegToRad, ay = y * kDegToRad, az = z * kDegToRad;
  const ext sx = Sin(ax), cx = Cos(ax);
  const ext sy = Sin(ay), cy = Cos(ay);
  const ext sz = Sin(az), cz = Cos(az);
  m[0][0] = F(cy * cz - sx * sy * sz);
  m[0][1] = F(-cx * sz);
  m[0][2] = F(sy * cz + cy * sx * sz);
  m[1][0] = F(cy * sz + sx * sy * cz);
  m[1][1] = F(cx * cz);
  m[1][2] = F(sy * sz - cy * cz * sx);
  m[2][0] = F(-cx * sy);
  m[2][1] = F(sx);
  m[2][2] = F(cx * cy);
  return *this;
}

vector3 matrix::GetEuler(const vector3* reference) const {
  // A scaled or blended matrix can hold a sine slightly beyond 1; clamp it so the angle
  // stays defined (+-90 degrees) instead of becoming NaN.
  const ext s = std::clamp<ext>(m[2][1], -1, 1);
  const ext k = std::sqrt(1 - s * s);
  vector3 result;
  // Here x lies within +-90 degrees and k is its cosine, so dividing by k leaves the sines and
  // cosines of y and z.
  if (k != 0) {
    result.x = F(std::atan2(s, k) * kRadToDeg);
    result.y = F(std::atan2(-m[2][0] / k, m[2][2] / k) * kRadToDeg);
    result.z = F(std::atan2(-m[0][1] / k, m[1][1] / k) * kRadToDeg);
  } else {
    // With x at +-90 only a combined angle survives: e is y + z when up and z - y when down. One
    // of the two must therefore be chosen, and z makes up the rest.
    const ext e = std::atan2(static_cast<ext>(m[1][0]), static_cast<ext>(m[0][0])) * kRadToDeg;
    const bool up = s > 0;
    result.x = up ? 90.0f : -90.0f;
    if (!reference) {
      result.y = 90.0f;
      result.z = F(up ? e + 270 : e + 90);
      return result;
    }
    result.y = reference->y;
    result.z = F(up ? e - reference->y : e + reference->y);
  }
  if (!reference || (result - *reference).SumAbs() < 180.0f) return result;

  vector3 first = result;
  // The same rotation written the other way: (10, 170, 170) equals (170, -10, -10). Both forms are
  // moved to the turns nearest the reference, and the closer one wins, with a tie going to this
  // one.
  vector3 second = {F(180 - static_cast<ext>(result.x)), F(static_cast<ext>(result.y) - 180),
                    F(static_cast<ext>(result.z) - 180)};
  first.NearestAngles(*reference);
  second.NearestAngles(*reference);
  if ((second - *reference).SumAbs() > (first - *reference).SumAbs()) return first;
  return second;
}

// Column 1 ends up pointing from eye to target. The block is what SetEuler would give for x =
// pitch, y = roll, z = heading; a target straight along +y with no roll gives the identity.
void matrix::LookAt(const vector3& eye, const vector3& target, float roll) {
  const ext dx = static_cast<ext>(target.x) - eye.x;
  const ext dy = static_cast<ext>(target.y) - eye.y;
  const ext dz = static_cast<ext>(target.z) - eye.z;
  const ext h2 = dx * dx + dy * dy;
  const ext d2 = h2 + dz * dz;
  // Cosine and sine of the pitch. With the target on the eye there is no direction: the
  // camera then looks level along +y instead of becoming NaN.
  const ext e = d2 != 0 ? std::sqrt(h2 / d2) : 1;
  // The root loses the sign, which dz restores here and dx restores for the heading. fabs keeps a
  // rounding excess over 1 from producing NaN.
  ext f = std::sqrt(std::fabs(1 - e * e));
  if (dz < 0) f = -f;
  // Cosine and sine of the heading.
  const ext mh = h2 != 0 ? dy / std::sqrt(h2) : 1;
  ext o = std::sqrt(std::fabs(1 - mh * mh));
  if (dx >= 0) o = -o;
  const ext r = roll * kDegToRad;
  const ext g = Sin(r), k = Cos(r);
  m[0][0] = F(mh * k - f * o * g);
  m[0][1] = F(-o * e);
  m[0][2] = F(k * f * o + mh * g);
  m[1][0] = F(g * f * mh + k * o);
  m[1][1] = F(mh * e);
  m[1][2] = F(g * o - k * f * mh);
  m[2][0] = F(-g * e);
  m[2][1] = F(f);
  m[2][2] = F(k * e);
  m[0][3] = eye.x;
  m[1][3] = eye.y;
  m[2][3] = eye.z;
}

float matrix::Determinant() const {
  const ext a = m[0][0], b = m[0][1], c = m[0][2];
  const ext d = m[1][0], e = m[1][1], f = m[1][2];
  const ext g = m[2][0], h = m[2][1], i = m[2][2];
  return F(a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g));
}

// A determinant of exactly zero yields the identity, translation included, so callers get no
// failure signal.
matrix matrix::Invert() {
  const ext det = Determinant();
  if (det == 0) {
    Identity(1.0f);
    return *this;
  }
  ext row[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) row[r][c] = m[r][c];
  // Column j of the inverse is row (j+1) x row (j+2) over the determinant.
  ext inv[3][3];
  for (int j = 0; j < 3; ++j) {
    const ext* p = row[(j + 1) % 3];
    const ext* q = row[(j + 2) % 3];
    inv[0][j] = (p[1] * q[2] - p[2] * q[1]) / det;
    inv[1][j] = (p[2] * q[0] - p[0] * q[2]) / det;
    inv[2][j] = (p[0] * q[1] - p[1] * q[0]) / det;
  }
  // The old translation is saved before column 3 is overwritten. Scale 2 with translation 6
  // inverts to scale 0.5 with translation -3.
  const ext t[3] = {m[0][3], m[1][3], m[2][3]};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m[r][c] = F(inv[r][c]);
    m[r][3] = F(-(inv[r][0] * t[0] + inv[r][1] * t[1] + inv[r][2] * t[2]));
  }
  return *this;
}

// Blends element by element, so halfway between two rotations is generally not a pure rotation: 0
// and 90 degrees about z give columns of length about 0.71.
matrix matrix::Lerp(float t, const matrix& a, const matrix& b) {
  if (t <= 0.0f) return a;
  if (t >= 1.0f) return b;
  matrix r;
  const ext u = t;
  for (int row = 0; row < 3; ++row)
    for (int c = 0; c < 4; ++c) r.m[row][c] = F((1 - u) * a.m[row][c] + u * b.m[row][c]);
  return r;
}
