// Whole numbers from real values read from files. A damaged or hostile file can hold a
// value that is no number or lies far outside the wanted type's range, and converting
// such a value is undefined; here it is held at the range's nearer end instead.
#pragma once

#include <limits>
#include <type_traits>

// `value` cut toward zero and held within T's range; NaN gives 0.
template <typename T>
constexpr T SaturatingInt(double value) {
  static_assert(std::is_integral_v<T>);
  constexpr T kLowest = std::numeric_limits<T>::min();
  constexpr T kHighest = std::numeric_limits<T>::max();
  if (value != value) return 0;
  if (value <= static_cast<double>(kLowest)) return kLowest;
  // The highest value as a double may lie just above it (2^63 for int64): not taken.
  if (value >= static_cast<double>(kHighest)) return kHighest;
  return static_cast<T>(value);
}
