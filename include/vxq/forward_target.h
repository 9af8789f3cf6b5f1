// The outside frame receiver: a library "Forward.dll" beside the program that takes every
// finished frame of a window. It exports GetForwardDesc, whose descriptor hands out the
// target in its fourth operation. Slot order is part of the interface.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

class ForwardTarget {
 public:
  // The pixel format of the frames to come; non-zero refuses them.
  virtual std::int32_t Open(std::uint32_t bitsPerPixel, std::uint32_t redMask, std::uint32_t greenMask,
                            std::uint32_t blueMask, std::uint32_t alphaMask, std::uint32_t reserved) = 0;
  virtual void Close() = 0;
  // One frame: the top-left pixel of the viewport, its size, the part that changed and the
  // distance in bytes between rows; non-zero is a failure.
  virtual std::int32_t Send(const void* pixels, std::int32_t width, std::int32_t height, RECT dirty,
                            std::int32_t pitch, std::uint32_t reserved) = 0;

 protected:
  ~ForwardTarget() = default;
};

// The descriptor; only its fourth operation is used by the engine.
class ForwardDesc {
 public:
  virtual const char* GetName() = 0;
  virtual const char* GetDescription() = 0;
  virtual std::uint16_t GetVersion() = 0;
  virtual ForwardTarget* GetTarget() = 0;

 protected:
  ~ForwardDesc() = default;
};

using GetForwardDescFunction = ForwardDesc* (*)();
inline constexpr char kGetForwardDescExport[] = "GetForwardDesc";
inline constexpr char kForwardLibraryName[] = "Forward.dll";
