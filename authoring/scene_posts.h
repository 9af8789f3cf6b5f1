// Posting scene records on the bus value by value: a message path, then its payload in
// the bus encodings (little-endian numbers, u8-length strings, raw vectors).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "vxq/bus_manager.h"
#include "vxq/vector3.h"

class ScenePoster {
 public:
  explicit ScenePoster(IVXQManager& bus) : bus_(bus) {}

  ScenePoster& Path(const std::string& path) {
    bus_.writePath(path.c_str());
    return *this;
  }
  ScenePoster& Str(const std::string& text) {
    bus_.putString(text.c_str());
    return *this;
  }
  ScenePoster& U8(int value) {
    bus_.putByte(static_cast<std::uint8_t>(value));
    return *this;
  }
  ScenePoster& U16(int value) {
    bus_.putShort(static_cast<std::uint16_t>(value));
    return *this;
  }
  ScenePoster& I16(int value) { return U16(value); }
  ScenePoster& I32(std::int64_t value) {
    bus_.putInt(static_cast<std::uint32_t>(value));
    return *this;
  }
  ScenePoster& F32(float value) {
    bus_.putFloat(value);
    return *this;
  }
  template <typename T>
  ScenePoster& Raw(const T& value) {
    bus_.write(&value, sizeof value);
    return *this;
  }
  // A scaled vertex list ("SVERT"): the count, the scale and each coordinate divided by
  // it as i16. The scale is 1.0 unless a coordinate lies beyond the i16 range, so large
  // coordinates are kept (in coarser steps) instead of wrapping.
  template <typename List>
  ScenePoster& Vertices(const List& vertices) {
    float largest = 0.0f;
    std::int64_t count = 0;
    for (const vector3& v : vertices) {
      largest = std::max({largest, std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
      ++count;
    }
    const float scale = largest > 32767.0f ? largest / 32767.0f : 1.0f;
    I32(count).F32(scale);
    for (const vector3& v : vertices) {
      I16(static_cast<int>(v.x / scale)).I16(static_cast<int>(v.y / scale)).I16(static_cast<int>(v.z / scale));
    }
    return *this;
  }
  ScenePoster& Vertices(std::initializer_list<vector3> vertices) { return Vertices<std::initializer_list<vector3>>(vertices); }

 private:
  IVXQManager& bus_;
};
