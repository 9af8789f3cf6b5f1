/*
 * Computes both functions through std::sin, taking and returning long double.
 */
#include "scene/table/angles.h"

#include <cmath>

namespace angles {

long double Sin(long double radians) { return std::sin(radians); }

long double Cos(long double radians) { return std::sin(kQuarterTurn - radians); }

}  // namespace angles
