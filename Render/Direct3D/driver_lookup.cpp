// The lookups over the driver, mode and device lists. Each walk also works out what the
// caller may take instead of an exact match.
#include "Render/Direct3D/driver_manager.h"

// A null GUID is matched by the primary driver through HasGuid. With neither a start element nor a
// driver in the catalogue, both the result and the fallback are null.
CDriverInfo* FindDriver(const GUID* guid, CDriverInfo** fallback, CDriverInfo* start) {
  CDriverInfo* first = start ? start : g_drvMgr.drivers.first;
  CDriverInfo* instead = first;
  CDriverInfo* found = nullptr;
  for (CDriverInfo* driver = first; driver; driver = driver->next) {
    if (driver->HasGuid(guid)) {
      found = driver;
      break;
    }
    // Each primary driver overwrites the previous one. The walk stops at a match, so after a hit
    // the fallback reflects only the drivers before it.
    if (driver->IsPrimary()) instead = driver;
  }
  if (fallback) *fallback = instead;
  return found;
}

CDriverInfo* GetDriver(const GUID* guid, CDriverInfo* start) {
  CDriverInfo* fallback = nullptr;
  CDriverInfo* found = FindDriver(guid, &fallback, start);
  return found ? found : fallback;
}

CModeInfo* FindMode(CDriverInfo* driver, DWORD width, DWORD height, DWORD bitsPerPixel, CModeInfo** fallback,
                    CModeInfo* start) {
  CModeInfo* first = start ? start : (driver ? driver->modes.first : nullptr);
  CModeInfo* instead = first;
  CModeInfo* found = nullptr;
  for (CModeInfo* mode = first; mode; mode = mode->next) {
    if (mode->Matches(width, height, bitsPerPixel)) {
      found = mode;
      break;
    }
    // Reached only by modes that are not the wanted one; when the caller asks for 640 x 480 x 8
    // itself, the first such mode is returned as the match.
    if (mode->Matches(640, 480, 8)) instead = mode;
  }
  if (fallback) *fallback = instead;
  return found;
}

CModeInfo* FindModeForDevice(CDriverInfo* driver, DWORD width, DWORD height, DWORD bitsPerPixel,
                             const CDeviceInfo* device, CModeInfo** fallback, CModeInfo* start) {
  // Cleared up front so that the early return for a missing device does not leave the caller's old
  // pointer in place.
  if (fallback) *fallback = nullptr;
  if (!device) return nullptr;
  CModeInfo* first = start ? start : (driver ? driver->modes.first : nullptr);
  // The first mode counts only if the device can render it, so the fallback is never an
  // incompatible mode.
  CModeInfo* instead = first && first->IsCompatible(device) ? first : nullptr;
  CModeInfo* found = nullptr;
  for (CModeInfo* mode = first; mode; mode = mode->next) {
    const bool compatible = mode->IsCompatible(device);
    // A mode with the right values but an unsupported depth is neither match nor fallback, and the
    // walk goes on. Example: 1024 x 768 x 32 is wanted on a device that renders only 16 bits, from
    // 640 x 480 x 16, 800 x 600 x 16 and 1024 x 768 x 32. Nothing is found and the fallback is 800
    // x 600 x 16.
    if (mode->Matches(width, height, bitsPerPixel)) {
      if (compatible) {
        found = mode;
        break;
      }
    } else if (compatible) {
      instead = mode;
    }
  }
  if (fallback) *fallback = instead;
  return found;
}

CModeInfo* GetMode(CDriverInfo* driver, DWORD width, DWORD height, DWORD bitsPerPixel, const CDeviceInfo* device,
                   CModeInfo* start) {
  CModeInfo* fallback = nullptr;
  // FindModeForDevice yields nothing without a device, so that case needs the unfiltered search.
  CModeInfo* found = device ? FindModeForDevice(driver, width, height, bitsPerPixel, device, &fallback, start)
                            : FindMode(driver, width, height, bitsPerPixel, &fallback, start);
  return found ? found : fallback;
}

CDeviceInfo* FindDevice(CDriverInfo* driver, const GUID* guid, CDeviceInfo** fallback, CDeviceInfo* start) {
  CDeviceInfo* first = start ? start : (driver ? driver->devices.first : nullptr);
  CDeviceInfo* hardware = nullptr;
  CDeviceInfo* rgb = nullptr;
  CDeviceInfo* mmx = nullptr;
  CDeviceInfo* found = nullptr;
  // A null GUID matches no device, so the whole list is walked and the fallback becomes the real
  // answer.
  for (CDeviceInfo* device = first; device; device = device->next) {
    if (device->HasGuid(guid)) {
      found = device;
      break;
    }
    if (!hardware && device->IsHardware()) hardware = device;
    if (!rgb && device->guid == IID_IDirect3DRGBDevice) rgb = device;
    if (!mmx && device->guid == IID_IDirect3DMMXDevice) mmx = device;
  }
  // Kind outranks position: in a list of RGB, MMX and hardware the hardware device is taken
  // although it comes last.
  if (fallback) *fallback = hardware ? hardware : rgb ? rgb : mmx ? mmx : first;
  return found;
}

CDeviceInfo* FindDeviceForMode(CDriverInfo* driver, const GUID* guid, const CModeInfo* mode, CDeviceInfo** fallback,
                               CDeviceInfo* start) {
  if (fallback) *fallback = nullptr;
  if (!mode) return nullptr;
  // The walk follows the prev links, so a start element limits it to that element and those before
  // it.
  CDeviceInfo* last = start ? start : (driver ? driver->devices.last : nullptr);
  CDeviceInfo* instead = last && mode->IsCompatible(last) ? last : nullptr;
  CDeviceInfo* found = nullptr;
  for (CDeviceInfo* device = last; device; device = device->prev) {
    const bool compatible = mode->IsCompatible(device);
    if (device->HasGuid(guid)) {
      if (compatible) {
        found = device;
        break;
      }
    } else if (compatible) {
      // Overwritten on the way to the front, so the frontmost compatible device remains. For RGB,
      // hardware A and hardware B, all compatible, an unknown GUID falls back to RGB, while a null
      // GUID stops at hardware B at once.
      instead = device;
      if (!guid && device->IsHardware()) {
        found = device;
        break;
      }
    }
  }
  if (fallback) *fallback = instead;
  return found;
}

CDeviceInfo* GetDevice(CDriverInfo* driver, const GUID* guid, const CModeInfo* mode, CDeviceInfo* start) {
  CDeviceInfo* fallback = nullptr;
  // FindDeviceForMode yields nothing without a mode, so a null mode takes the search that ignores
  // render depths.
  CDeviceInfo* found = mode ? FindDeviceForMode(driver, guid, mode, &fallback, start)
                            : FindDevice(driver, guid, &fallback, start);
  return found ? found : fallback;
}
