// The payload of the message being delivered, read from its start as the live edits read
// it, noting whether every f32 read is a number: an edit with an infinite or NaN value is
// refused. Knowing how much is left, a vector is taken in one read.
#pragma once

#include <cmath>
#include <cstdint>

#include "vxq/bus_manager.h"
#include "vxq/vector3.h"

class PayloadValues {
 public:
  explicit PayloadValues(IVXQManager& bus) : bus_(bus), left_(bus.getSize()) {}

  // Past the end: 0.
  float Float() {
    const float value = bus_.getFloat();
    left_ -= static_cast<std::int32_t>(sizeof value);
    finite_ = finite_ && std::isfinite(value);
    return value;
  }
  // A vector of three f32: absent (false) when its first component cannot be read; the
  // components read replace those of `value` one by one, the others keep theirs.
  bool Vector(vector3& value) {
    const int taken = left_ >= 12 ? 3 : left_ > 0 ? left_ / 4 : 0;
    if (taken == 0) return false;
    float parts[3] = {value.x, value.y, value.z};
    if (bus_.read(parts, static_cast<std::uint32_t>(taken * sizeof(float))) != 0) {
      left_ = 0;
      return false;
    }
    left_ -= taken * static_cast<std::int32_t>(sizeof(float));
    for (int i = 0; i < taken; ++i) finite_ = finite_ && std::isfinite(parts[i]);
    value = vector3{parts[0], parts[1], parts[2]};
    return true;
  }
  // Whether every f32 read so far is a number.
  bool Finite() const { return finite_; }

 private:
  IVXQManager& bus_;
  std::int32_t left_;  // payload bytes not yet read
  bool finite_ = true;
};
