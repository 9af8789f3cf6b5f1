// What the tests' frame receiver saw, read by the tests through its export ForwardTestLogOf.
#pragma once

#include <cstdint>

#include "vxq/forward_target.h"

struct ForwardTestLog {
  int opens = 0;
  int closes = 0;
  int sends = 0;
  std::int32_t openResult = 0;
  std::uint32_t openArguments[6] = {};
  std::int32_t width = 0;
  std::int32_t height = 0;
  RECT dirty{};
  std::int32_t pitch = 0;
  std::uint32_t firstPixel = 0;
};

using ForwardTestLogFunction = ForwardTestLog* (*)();
