// Scene tables for the render content tests: entries of given records or bytes added to
// a table, and the material slot filled with CMtl records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"

namespace content_test {

// Adds an entry of `count` elements of `size` bytes, filled from `bytes` when given.
inline std::uint16_t AddEntry(CDskTbl& table, std::uint32_t count, std::uint32_t size, std::uint16_t type,
                              const void* bytes = nullptr) {
  const std::uint16_t index = table.Add(count, size, type);
  EXPECT_NE(index, kNoIndex);
  if (bytes && index != kNoIndex) std::memcpy(table.Entry(index)->data, bytes, std::size_t{count} * size);
  return index;
}

template <typename T>
std::uint16_t AddRecords(CDskTbl& table, const std::vector<T>& records, std::uint16_t type) {
  return AddEntry(table, static_cast<std::uint32_t>(records.size()), sizeof(T), type, records.data());
}

// A textured material of a w x h image with `frames` frames, `bits` per pixel, whose pixels
// are in entry `pixels`.
inline CMtl TexturedMaterial(const char* name, int w, int h, int bits, std::uint16_t pixels, int frames = 1) {
  CMtl m{};
  std::strncpy(m.name, name, sizeof m.name);
  m.flags = mtlflag::textured;
  m.bitsPerPixel = static_cast<std::uint8_t>(bits);
  m.width = static_cast<std::uint16_t>(w);
  m.height = static_cast<std::uint16_t>(h);
  m.frames = static_cast<std::uint16_t>(frames);
  m.pixelEntry = pixels;
  m.paletteEntry = -1;
  m.mapEntry = kNoIndex;
  return m;
}

// A table with room for a few entries. Entry 0 is taken by a tag entry, as in a loaded
// scene, so that every entry a test adds has an index that records can name.
inline void InitTable(CDskTbl& table) {
  ASSERT_EQ(table.Init(16, 16), 1);
  ASSERT_EQ(table.Add(1, 4, kEntryTagTable), 0);
}

}  // namespace content_test
