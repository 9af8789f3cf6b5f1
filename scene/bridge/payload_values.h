// The payload of the message being delivered, read as the live edits read it, noting
// whether every f32 read is a number: an edit with an infinite or NaN value is refused.
#pragma once

#include <cmath>

#include "vxq/bus_manager.h"
#include "vxq/vector3.h"

class PayloadValues {
 public:
  explicit PayloadValues(IVXQManager& bus) : bus_(bus) {}

  float Float() {
    const float value = bus_.getFloat();
    finite_ = finite_ && std::isfinite(value);
    return value;
  }
  // A vector of three f32: absent (false) when its first component cannot be read; the
  // components read replace those of `value` one by one, the others keep theirs.
  bool Vector(vector3& value) {
    float parts[3] = {value.x, value.y, value.z};
    int taken = 0;
    for (; taken < 3; ++taken) {
      float component = 0.0f;
      if (bus_.read(&component, sizeof component) != 0) break;
      finite_ = finite_ && std::isfinite(component);
      parts[taken] = component;
    }
    if (taken == 0) return false;
    value = vector3{parts[0], parts[1], parts[2]};
    return true;
  }
  // Whether every f32 read so far is a number.
  bool Finite() const { return finite_; }

 private:
  IVXQManager& bus_;
  bool finite_ = true;
};
