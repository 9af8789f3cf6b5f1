// Devices of configured graphics worlds for the render tests.
#pragma once

#include <string>

#include "gfx/gfx_world.h"

namespace render_test {

constexpr GUID kRampGuid = {0xF2086B20, 0x259F, 0x11CF, {0xA3, 0x1A, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};

// A device that lists as `name` and renders the pixel depths `depths` (DDBD_*).
inline gfx::DeviceConfig Device(const GUID& guid, const char* name, bool hardware, DWORD depths) {
  gfx::DeviceConfig device;
  device.guid = guid;
  device.description = std::string(name) + " description";
  device.name = name;
  device.hardware = hardware;
  device.renderDepths = depths;
  return device;
}

}  // namespace render_test
