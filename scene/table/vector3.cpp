/*
 * Does component arithmetic on three floats in long double, rounding when the result is stored,
 * and brings angles or periodic values into a wanted range. Wrap centres values on zero, while
 * NearestAngles picks the equivalents closest to a reference.
 */
#include "vxq/vector3.h"

#include <cmath>

namespace {

using ext = long double;

// Removes whole periods of 2a, then shifts once if still outside -a to a. With a = 180, 190
// becomes -170, while 180 and -180 both stay as they are. The division needs a nonzero a, which
// Wrap ensures.
ext WrapComponent(ext v, ext a) {
  const ext c = 2 * a;
  v -= c * std::trunc(v / c);
  if (v > a) v -= c;
  else if (v < -a) v += c;
  return v;
}

}  // namespace

float vector3::SumAbs() const {
  return static_cast<float>(std::fabs(static_cast<ext>(x)) + std::fabs(static_cast<ext>(y)) +
                            std::fabs(static_cast<ext>(z)));
}

float vector3::Length() const {
  const ext vx = x, vy = y, vz = z;
  return static_cast<float>(std::sqrt(vx * vx + vy * vy + vz * vz));
}

vector3 vector3::Wrap(float a) const {
  if (a == 0.0f) return *this;
  return {static_cast<float>(WrapComponent(x, a)), static_cast<float>(WrapComponent(y, a)),
          static_cast<float>(WrapComponent(z, a))};
}

vector3 vector3::Negate() const { return {-x, -y, -z}; }

vector3 vector3::Scale(float s) const {
  return {static_cast<float>(static_cast<ext>(s) * x), static_cast<float>(static_cast<ext>(s) * y),
          static_cast<float>(static_cast<ext>(s) * z)};
}

// Expects a nonzero s; only Reciprocal replaces a zero, component by component, with 1.
vector3 vector3::Divide(float s) const {
  const ext r = 1 / static_cast<ext>(s);
  return {static_cast<float>(r * x), static_cast<float>(r * y), static_cast<float>(r * z)};
}

vector3 vector3::Reciprocal() const {
  const auto inverse = [](float v) { return v != 0 ? static_cast<float>(1 / static_cast<ext>(v)) : 1.0f; };
  return {inverse(x), inverse(y), inverse(z)};
}

vector3 vector3::MulComponents(const vector3& v) {
  x = static_cast<float>(static_cast<ext>(x) * v.x);
  y = static_cast<float>(static_cast<ext>(y) * v.y);
  z = static_cast<float>(static_cast<ext>(z) * v.z);
  return *this;
}

vector3 vector3::NearestAngles(const vector3& reference) {
  x = NearestAngle(x, reference.x);
  y = NearestAngle(y, reference.y);
  z = NearestAngle(z, reference.z);
  return *this;
}

// Returns the angle equal to `a` modulo 360 that is closest to the reference. For 350 against 10
// the candidates are -10, 350 and 710, and -10 wins at distance 20. The strict comparison keeps
// the lower candidate on a tie, so 180 against 0 gives -180.
float NearestAngle(float a, float reference) {
  // The three candidates one turn below, at and above the turn that holds the reference
  // (floored, so negative references get the turn below zero) cover every equivalent
  // within a half turn, once `a` itself lies within one turn [0, 360).
  const ext turn = 360;
  const ext angle = a - turn * std::floor(static_cast<ext>(a) / turn);
  const ext n = std::floor(std::trunc(static_cast<ext>(reference)) / turn);
  ext best = (n - 1) * turn + angle;
  ext bestDistance = std::fabs(best - reference);
  for (int i = 1; i < 3; ++i) {
    const ext candidate = (n - 1 + i) * turn + angle;
    const ext distance = std::fabs(candidate - reference);
    if (distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return static_cast<float>(best);
}
