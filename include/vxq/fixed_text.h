// Text kept in a fixed-size char field of a record: NUL-terminated when it fits, cut to
// fit (keeping the terminator) when it does not.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// Copies `text` into the field, cut to size - 1 characters, and zero-fills the rest.
template <std::size_t N>
void SetFixedText(char (&field)[N], std::string_view text) {
  static_assert(N > 0);
  const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
  if (n > 0) std::memcpy(field, text.data(), n);  // an empty view may hold a null pointer
  std::memset(field + n, 0, N - n);
}

// The text of a field, up to its first NUL or its whole width when it has none (a
// corrupt or full field never reads past its end).
template <std::size_t N>
std::string_view FixedText(const char (&field)[N]) {
  const void* end = std::memchr(field, 0, N);
  return std::string_view(field, end ? static_cast<const char*>(end) - field : N);
}
