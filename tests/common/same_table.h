// Whether two scene tables hold the same scene: the slots, view, environment and entry
// count, and at every index the same descriptor (index, count, bytes, type, flags) and
// the same data bytes. What a round trip is allowed to change is named in a
// TableComparison; the first difference found is reported with its index and offset.
//
//   EXPECT_TRUE(SameTable(saved, loaded, {.skipData = {saved.nodeStateEntry}}));
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"

struct TableComparison {
  std::set<std::uint16_t> skipEntries{}; // indices not compared at all (descriptor nor data)
  std::set<std::uint16_t> skipData{};   // indices whose descriptor is compared but not their data
  std::set<int> skipSlots{};            // DskSlot values not compared
  bool skipFogAmbient = false;          // the fog record's ambient colour
  bool facesAsSets = false;             // faces of one material may come back in another order
  // Pixel entries compared per byte within a tolerance (lossy images): index -> largest
  // allowed difference of one byte. Their sizes must still match.
  std::map<std::uint16_t, int> pixelTolerance{};
};

namespace same_table_detail {

// A record's bytes with the bytes [from, from + n) of every element left out.
inline std::vector<std::uint8_t> WithoutField(const std::uint8_t* data, std::uint32_t bytes, std::uint32_t size,
                                              std::uint32_t from, std::uint32_t n) {
  std::vector<std::uint8_t> out(data, data + bytes);
  for (std::uint32_t at = 0; at + size <= bytes; at += size) std::memset(out.data() + at + from, 0, n);
  return out;
}

// Faces as sorted byte strings, each prefixed with its material so only the order within
// one material is ignored.
inline std::vector<std::string> FaceSet(const std::uint8_t* data, std::uint32_t bytes) {
  std::vector<std::string> faces;
  for (std::uint32_t at = 0; at + sizeof(face) <= bytes; at += sizeof(face))
    faces.emplace_back(reinterpret_cast<const char*>(data + at), sizeof(face));
  std::stable_sort(faces.begin(), faces.end(), [](const std::string& a, const std::string& b) {
    const auto ma = std::uint8_t(a[offsetof(face, material)]), mb = std::uint8_t(b[offsetof(face, material)]);
    return ma != mb ? ma < mb : a < b;
  });
  return faces;
}

inline std::string FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t bytes, int tolerance) {
  for (std::uint32_t i = 0; i < bytes; ++i) {
    if (std::abs(int(a[i]) - int(b[i])) > tolerance) {
      std::ostringstream text;
      text << "byte " << i << ": " << int(a[i]) << " vs " << int(b[i]);
      return text.str();
    }
  }
  return {};
}

}  // namespace same_table_detail

inline ::testing::AssertionResult SameTable(const CDskTbl& expected, const CDskTbl& actual,
                                            const TableComparison& how = {}) {
  using namespace same_table_detail;
  for (int s = 0; s < kDskSlotCount; ++s) {
    if (how.skipSlots.count(s)) continue;
    if (expected.GetSlot(DskSlot(s)) != actual.GetSlot(DskSlot(s)))
      return ::testing::AssertionFailure() << "slot " << s << ": " << expected.GetSlot(DskSlot(s)) << " vs "
                                           << actual.GetSlot(DskSlot(s));
  }
  if (std::memcmp(&expected.view, &actual.view, sizeof(CDskView)) != 0)
    return ::testing::AssertionFailure() << "view state differs";
  if (std::memcmp(&expected.env, &actual.env, sizeof(CDskEnv)) != 0)
    return ::testing::AssertionFailure() << "environment differs";
  if (expected.count != actual.count)
    return ::testing::AssertionFailure() << "entry count " << expected.count << " vs " << actual.count;

  for (std::uint16_t i = 0; i < expected.count; ++i) {
    if (how.skipEntries.count(i)) continue;
    const CDskEntry& e = *expected.Entry(i);
    const CDskEntry& g = *actual.Entry(i);
    if (e.index != g.index || e.count != g.count || e.bytes != g.bytes || e.type != g.type || e.flags != g.flags)
      return ::testing::AssertionFailure()
             << "entry " << i << " descriptor: count " << e.count << "/" << g.count << ", bytes " << e.bytes << "/"
             << g.bytes << ", type " << e.type << "/" << g.type << ", flags " << e.flags << "/" << g.flags;
    if (how.skipData.count(i) || e.bytes == 0) continue;
    if (!e.data || !g.data) return ::testing::AssertionFailure() << "entry " << i << " has no data block";
    const auto* a = static_cast<const std::uint8_t*>(e.data);
    const auto* b = static_cast<const std::uint8_t*>(g.data);
    std::string difference;
    if ((e.type & 0xFF) == kEntryTerrains) {
      // The heights field holds an address that differs in every table.
      const auto ta = WithoutField(a, e.bytes, sizeof(terrain), offsetof(terrain, heights), sizeof(void*));
      const auto tb = WithoutField(b, g.bytes, sizeof(terrain), offsetof(terrain, heights), sizeof(void*));
      difference = FirstDifference(ta.data(), tb.data(), e.bytes, 0);
    } else if ((e.type & 0xFF) == kEntryFog && how.skipFogAmbient) {
      const auto fa = WithoutField(a, e.bytes, sizeof(fog), offsetof(fog, ambient), sizeof(color));
      const auto fb = WithoutField(b, g.bytes, sizeof(fog), offsetof(fog, ambient), sizeof(color));
      difference = FirstDifference(fa.data(), fb.data(), e.bytes, 0);
    } else if ((e.type & 0xFF) == kEntryFaces && how.facesAsSets) {
      if (FaceSet(a, e.bytes) != FaceSet(b, g.bytes)) difference = "faces differ as sets";
    } else {
      const auto tolerance = how.pixelTolerance.find(i);
      difference = FirstDifference(a, b, e.bytes, tolerance == how.pixelTolerance.end() ? 0 : tolerance->second);
    }
    if (!difference.empty())
      return ::testing::AssertionFailure() << "entry " << i << " (type " << e.type << ") data: " << difference;
  }
  return ::testing::AssertionSuccess();
}
