// Bounded reading of one scene record's payload: little-endian values taken in order,
// with the bus's rules past the end (numbers read 0, strings read empty).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "vxq/vector3.h"

class PayloadReader {
 public:
  explicit PayloadReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Remaining() const { return bytes_.size() - pos_; }
  // Whether `count` items of `itemBytes` each (a count from the record itself) fit in
  // what is left; false for a negative count.
  bool Holds(std::int64_t count, std::size_t itemBytes) const {
    return count >= 0 && static_cast<std::uint64_t>(count) * itemBytes <= Remaining();
  }

  std::uint8_t U8() { return Take<std::uint8_t>(); }
  std::int16_t I16() { return Take<std::int16_t>(); }
  std::uint16_t U16() { return Take<std::uint16_t>(); }
  std::int32_t I32() { return Take<std::int32_t>(); }
  float F32() { return Take<float>(); }
  vector3 Vec3() {
    const float x = F32();
    const float y = F32();
    return {x, y, F32()};
  }
  // A u8 length and that many characters; "" (and the rest consumed) when they are not
  // all there. The view lives as long as the payload.
  std::string_view Str() {
    const std::size_t n = U8();
    if (n > Remaining()) {
      pos_ = bytes_.size();
      return std::string_view("");  // never a null pointer: callers copy from it
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return text;
  }
  // Copies n bytes; false (nothing copied, the rest consumed) when they are not all there.
  bool Raw(void* dest, std::size_t n) {
    if (n > Remaining()) {
      pos_ = bytes_.size();
      return false;
    }
    std::memcpy(dest, bytes_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  // The next n bytes without copying (n must fit: check with Holds first).
  std::span<const std::uint8_t> Bytes(std::size_t n) {
    const auto out = bytes_.subspan(pos_, n);
    pos_ += n;
    return out;
  }

 private:
  template <typename T>
  T Take() {
    T value{};
    if (sizeof(T) > Remaining()) {
      pos_ = bytes_.size();
      return value;
    }
    std::memcpy(&value, bytes_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return value;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};
