/*
 * Builds the catalogue of display drivers in g_drvMgr and picks a matching driver, mode and device
 * from it. InitDrvMgr runs the DirectDraw enumeration, whose callback appends a record for each
 * driver that can be set up, and sets the initialised bit only once that has succeeded.
 * ChooseDriverDefaults makes sure the catalogue exists, then tries a windowed set-up and turns to
 * full screen when there is none. The pointers it hands out refer to records owned by the
 * catalogue and dangle once DestroyDrivers has run.
 */
#include "Render/Direct3D/driver_manager.h"

#include <new>

#include "base/trace.h"
#include "gfx/gdi.h"
#include "gfx/offscreen_windows.h"
#include "vxq/render.h"

DrvMgrState g_drvMgr;

namespace {


// Counts what one enumeration appended, so that LoadDrivers can compare it with the length of the
// list.
struct DriverEnumContext {
  std::uint32_t added = 0;
};

// Returns 1 on every path, which tells DirectDraw to continue, so a driver that cannot be set up
// is skipped without ending the enumeration. After Append the list owns the record.
BOOL AddDriverCallback(GUID* guid, char* description, char* name, void* context) {
  auto* enumeration = static_cast<DriverEnumContext*>(context);
  if (!enumeration) return 1;
  auto* driver = new (std::nothrow) CDriverInfo;
  if (!driver) return 1;
  if (FAILED(driver->Create(guid, name, description))) {
    delete driver;
    return 1;
  }
  g_drvMgr.drivers.Append(driver);
  ++enumeration->added;
  return 1;
}

struct DesktopMode {
  DWORD width = 0;
  DWORD height = 0;
  DWORD bitsPerPixel = 0;
};

// All three values stay 0 when no device context can be had.
DesktopMode ReadDesktopMode() {
  DesktopMode desktop;
  HWND window = GetDesktopWindow();
  HDC dc = GetDC(window);
  if (!dc) return desktop;
  desktop.width = static_cast<DWORD>(GetDeviceCaps(dc, HORZRES));
  desktop.height = static_cast<DWORD>(GetDeviceCaps(dc, VERTRES));
  // Colour depth is bits per plane times planes: 32 x 1 gives 32, and 1 x 4 gives 4.
  desktop.bitsPerPixel = static_cast<DWORD>(GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES));
  ReleaseDC(window, dc);
  return desktop;
}

}  // namespace

HRESULT LoadDrivers() {
  DriverEnumContext context;
  const HRESULT enumerated = DirectDrawEnumerateA(AddDriverCallback, &context);
  if (FAILED(enumerated)) return enumerated;
  // The second test holds only if the list was empty before the enumeration, so records must be
  // cleared before loading, as InitDrvMgr does.
  if (context.added == 0 || context.added != g_drvMgr.drivers.count) return kRenderGenericError;
  return S_OK;
}

void DestroyDrivers() { g_drvMgr.drivers.Clear(); }

HRESULT InitDrvMgr() {
  if (g_drvMgr.IsInitialized()) return S_OK;
  // Nothing of an earlier failed attempt is kept.
  DestroyDrivers();
  TraceMessage("Init DrvMgr\n");
  const HRESULT loaded = LoadDrivers();
  if (FAILED(loaded)) {
    // A failure can leave some drivers appended; freeing them keeps an uninitialised manager
    // empty.
    DestroyDrivers();
    return loaded;
  }
  g_drvMgr.flags |= 1u;
  return S_OK;
}

HRESULT FiniDrvMgr() {
  if (!g_drvMgr.IsInitialized()) return S_OK;
  DestroyDrivers();
  g_drvMgr.flags &= ~1u;
  TraceMessage("Fini DrvMgr\n");
  return S_OK;
}

HRESULT ChooseWindowedDefaults(CDriverInfo* driver, DWORD width, DWORD height, DWORD bitsPerPixel,
                               const GUID* deviceGuid, CModeInfo** mode, CDeviceInfo** device) {
  // A single zero discards all three values: 1024, 768, 0 takes the desktop's width and height as
  // well as its depth.
  if (width == 0 || height == 0 || bitsPerPixel == 0) {
    const DesktopMode desktop = ReadDesktopMode();
    width = desktop.width;
    height = desktop.height;
    bitsPerPixel = desktop.bitsPerPixel;
  }
  // A window shares the desktop's display mode, so another mode would be no substitute and no
  // fallback is requested.
  CModeInfo* chosenMode = FindMode(driver, width, height, bitsPerPixel, nullptr);
  if (!chosenMode) return kRenderGenericError;
  CDeviceInfo* chosenDevice = GetDevice(driver, deviceGuid, chosenMode);
  if (!chosenDevice) return kRenderGenericError;
  // The outputs are written only after both choices have succeeded.
  if (mode) *mode = chosenMode;
  if (device) *device = chosenDevice;
  return S_OK;
}

HRESULT ChooseFullscreenDefaults(CDriverInfo* driver, DWORD width, DWORD height, DWORD bitsPerPixel,
                                 const GUID* deviceGuid, CModeInfo** mode, CDeviceInfo** device) {
  // The device is chosen first, without regard to a mode, because the mode search below filters by
  // it. If the driver has no device, that search returns neither a match nor a fallback and the
  // call fails.
  CDeviceInfo* chosenDevice = GetDevice(driver, deviceGuid, nullptr);
  if (width == 0 || height == 0 || bitsPerPixel == 0) {
    width = 800;
    height = 600;
    bitsPerPixel = 16;
  }
  CModeInfo* fallback = nullptr;
  CModeInfo* chosenMode = FindModeForDevice(driver, width, height, bitsPerPixel, chosenDevice, &fallback);
  if (!chosenMode) chosenMode = fallback;
  if (!chosenMode) return kRenderGenericError;
  if (mode) *mode = chosenMode;
  if (device) *device = chosenDevice;
  return S_OK;
}

HRESULT ChooseDriverDefaults(const GUID* driverGuid, DWORD width, DWORD height, DWORD bitsPerPixel,
                             const GUID* deviceGuid, int* fullscreen, CDriverInfo** driver, CModeInfo** mode,
                             CDeviceInfo** device) {
  if (!driver || !mode || !device) return kRenderInvalidParameters;
  // The first call may enumerate the drivers here; later ones return at once while the manager is
  // initialised.
  const HRESULT initialized = InitDrvMgr();
  if (FAILED(initialized)) return initialized;
  CDriverInfo* chosenDriver = GetDriver(driverGuid);
  if (!chosenDriver) return kRenderInvalidParameters;
  // Choices are collected in locals, so the caller's three outputs stay untouched on failure.
  CModeInfo* chosenMode = nullptr;
  CDeviceInfo* chosenDevice = nullptr;
  // A null `fullscreen` counts as a request for a window; the switch to full screen then happens
  // without being reported.
  if (fullscreen && *fullscreen) {
    if (FAILED(ChooseFullscreenDefaults(chosenDriver, width, height, bitsPerPixel, deviceGuid, &chosenMode,
                                        &chosenDevice)))
      return kRenderGenericError;
  } else if (FAILED(ChooseWindowedDefaults(chosenDriver, width, height, bitsPerPixel, deviceGuid, &chosenMode,
                                           &chosenDevice))) {
    // No window can show this driver's output: the caller starts in full screen.
    if (FAILED(ChooseFullscreenDefaults(chosenDriver, width, height, bitsPerPixel, deviceGuid, &chosenMode,
                                        &chosenDevice)))
      return kRenderGenericError;
    if (fullscreen) *fullscreen = 1;
  }
  *driver = chosenDriver;
  *mode = chosenMode;
  *device = chosenDevice;
  return S_OK;
}
