// A bus or record payload written value by value, little-endian, as the bus encodes them:
// shared by the tests and the benchmarks that post scene records.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class Payload {
 public:
  Payload& u8(int v) { return raw(static_cast<std::uint8_t>(v)); }
  Payload& i16(int v) { return raw(static_cast<std::int16_t>(v)); }
  Payload& i32(std::int64_t v) { return raw(static_cast<std::int32_t>(v)); }
  Payload& f32(float v) { return raw(v); }
  Payload& vec3(float x, float y, float z) { return f32(x).f32(y).f32(z); }
  // A u8 length and the characters.
  Payload& str(const std::string& text) {
    u8(static_cast<int>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  // An i16 count and that many texts.
  Payload& names(std::initializer_list<const char*> list) {
    i16(static_cast<int>(list.size()));
    for (const char* name : list) str(name);
    return *this;
  }
  template <typename T>
  Payload& raw(const T& value) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
    return *this;
  }

  std::vector<std::uint8_t> bytes;
};
