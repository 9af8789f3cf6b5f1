// Small helpers that fill scene tables for the tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "vxq/dsk_table.h"

// Adds an entry of u32 values and returns its index.
inline std::uint16_t AddValues(CDskTbl& table, std::initializer_list<std::uint32_t> values,
                               std::uint16_t type = 0x14) {
  const std::uint16_t index = table.Add(static_cast<std::uint32_t>(values.size()), 4, type);
  if (index != kNoIndex) std::memcpy(table.Entry(index)->data, values.begin(), values.size() * 4);
  return index;
}

// The u32 values held by an entry.
inline std::vector<std::uint32_t> Values(const CDskTbl& table, std::uint16_t index) {
  const auto span = table.Records<std::uint32_t>(index);
  return {span.begin(), span.end()};
}
