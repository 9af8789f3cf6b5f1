// The payload of one scene record being written, in the little-endian encodings the
// importer reads.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "vxq/scene_records.h"

class RecordPayload {
 public:
  RecordPayload& u8(std::uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  RecordPayload& u16(std::uint16_t v) { return u8(std::uint8_t(v)).u8(std::uint8_t(v >> 8)); }
  RecordPayload& u32(std::uint32_t v) { return u16(std::uint16_t(v)).u16(std::uint16_t(v >> 16)); }
  RecordPayload& f32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return u32(bits);
  }
  RecordPayload& vec3(const vector3& v) { return f32(v.x).f32(v.y).f32(v.z); }
  RecordPayload& colour(const color& c) { return u32(std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b); }
  // A u8 length and the characters; the callers' texts are names of at most 40
  // characters, and longer ones are cut so that the length byte never wraps.
  RecordPayload& str(std::string_view text) {
    const std::size_t n = text.size() < 255 ? text.size() : 255;
    u8(std::uint8_t(n));
    bytes.insert(bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    return *this;
  }

  std::vector<std::uint8_t> bytes;
};
