// Whole numbers from real values read from files. A damaged or hostile file can hold a
// value that is no number or lies far outside int's range, and converting such a value
// is undefined; it counts as 0 instead.
#pragma once

#include <climits>

inline int IntOrZero(double value) {
  return value >= static_cast<double>(INT_MIN) && value <= static_cast<double>(INT_MAX) ? static_cast<int>(value) : 0;
}
