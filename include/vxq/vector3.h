// Three f32 components: positions, scale factors and Euler angles in degrees.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct vector3 {
  float x;
  float y;
  float z;

  // abs(x) + abs(y) + abs(z): a measure of change.
  float SumAbs() const;
  // sqrt(x x + y y + z z).
  float Length() const;
  // Each component brought into [-a, a] by whole turns of 2a; a = 0 leaves it unchanged.
  vector3 Wrap(float a) const;
  vector3 Negate() const;
  // this x b, each component's products and difference in extended precision. Inline:
  // face planes take one per face.
  vector3 Cross(const vector3& b) const {
    using ext = long double;
    const ext ax = x, ay = y, az = z;
    return {static_cast<float>(ay * b.z - az * b.y), static_cast<float>(az * b.x - ax * b.z),
            static_cast<float>(ax * b.y - ay * b.x)};
  }
  vector3 Scale(float s) const;
  // Each component times 1 / s.
  vector3 Divide(float s) const;
  // (1 / x, 1 / y, 1 / z), used to remove a scale found with matrix::GetScale. A zero
  // component (a collapsed column) gives 1, so the column stays as it is instead of
  // becoming NaN.
  vector3 Reciprocal() const;
  // (x v.x, y v.y, z v.z), stored in place and returned.
  vector3 MulComponents(const vector3& v);
  // Each component replaced by its equivalent angle nearest to the reference's; returns
  // a copy.
  vector3 NearestAngles(const vector3& reference);

  friend vector3 operator+(const vector3& a, const vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend vector3 operator-(const vector3& a, const vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
};
#pragma pack(pop)
static_assert(sizeof(vector3) == 12);

// The angle equivalent to `a` (modulo 360 degrees) nearest to `reference`.
float NearestAngle(float a, float reference);
