// The driver manager: the catalogue of display drivers with their full-screen modes and
// Direct3D devices, built once when the engine is first created and freed when it is
// destroyed, and the rules by which the engine and the options pages pick a driver, a
// device and a mode. Records handed out stay valid until FiniDrvMgr.
//
// The lookups never fail: they return the match or null, and put what the caller may use
// instead into the optional fallback output. A start element, when given, replaces the
// list's first element (for FindDeviceForMode its last).
#pragma once

#include <cstdint>

#include "Render/Direct3D/driver_records.h"

// The manager's state: its flags (bit 0 initialised) and the drivers that could be set up.
struct DrvMgrState {
  std::uint32_t flags = 0;
  RecordList<CDriverInfo> drivers;

  bool IsInitialized() const { return (flags & 1u) != 0; }
};
extern DrvMgrState g_drvMgr;

// Enumerates the drivers unless already done; 0, or the enumeration's failure, or
// kRenderGenericError when no driver could be set up (the manager then stays
// uninitialised).
HRESULT InitDrvMgr();
// Frees every driver; 0.
HRESULT FiniDrvMgr();
// Appends every display driver whose set-up succeeds to the list.
HRESULT LoadDrivers();
void DestroyDrivers();

// The driver holding the GUID (null: the primary display driver). Fallback: the last
// primary driver passed on the way, else the start element.
CDriverInfo* FindDriver(const GUID* guid, CDriverInfo** fallback, CDriverInfo* start = nullptr);
// FindDriver's match, else its fallback.
CDriverInfo* GetDriver(const GUID* guid, CDriverInfo* start = nullptr);

// The driver's mode with exactly these values. Fallback: the last 640 x 480 x 8 mode, else
// the first mode.
CModeInfo* FindMode(CDriverInfo* driver, DWORD width, DWORD height, DWORD bitsPerPixel, CModeInfo** fallback,
                    CModeInfo* start = nullptr);
// The exact mode when the device can render it. Fallback: the last compatible mode (the
// first when it is compatible and no other is), else none.
CModeInfo* FindModeForDevice(CDriverInfo* driver, DWORD width, DWORD height, DWORD bitsPerPixel,
                             const CDeviceInfo* device, CModeInfo** fallback, CModeInfo* start = nullptr);
// FindModeForDevice when a device is given, else FindMode; the match or the fallback.
CModeInfo* GetMode(CDriverInfo* driver, DWORD width, DWORD height, DWORD bitsPerPixel, const CDeviceInfo* device,
                   CModeInfo* start = nullptr);

// The first valid device with the GUID (null matches nothing). Fallback: the first
// hardware device, else the RGB device, else the MMX device, else the first device.
CDeviceInfo* FindDevice(CDriverInfo* driver, const GUID* guid, CDeviceInfo** fallback, CDeviceInfo* start = nullptr);
// Walking back from the last device: the device with the GUID when it can render the
// mode; with no GUID the compatible hardware device nearest the end. Fallback: the
// compatible device nearest the front, else none.
CDeviceInfo* FindDeviceForMode(CDriverInfo* driver, const GUID* guid, const CModeInfo* mode, CDeviceInfo** fallback,
                               CDeviceInfo* start = nullptr);
// FindDeviceForMode when a mode is given, else FindDevice; the match or the fallback.
CDeviceInfo* GetDevice(CDriverInfo* driver, const GUID* guid, const CModeInfo* mode, CDeviceInfo* start = nullptr);

// A driver, mode and device for the engine. Width, height or depth 0 take the display
// state's default (the desktop in a window, 800 x 600 x 16 in full screen). When no
// windowed set-up exists, full screen is chosen and *fullscreen set to 1.
// kRenderInvalidParameters for a missing output or no driver, kRenderGenericError when
// nothing fits.
HRESULT ChooseDriverDefaults(const GUID* driverGuid, DWORD width, DWORD height, DWORD bitsPerPixel,
                             const GUID* deviceGuid, int* fullscreen, CDriverInfo** driver, CModeInfo** mode,
                             CDeviceInfo** device);
// The exact desktop-sized mode (no fallback) and a device that can render it;
// kRenderGenericError when either is missing.
HRESULT ChooseWindowedDefaults(CDriverInfo* driver, DWORD width, DWORD height, DWORD bitsPerPixel,
                               const GUID* deviceGuid, CModeInfo** mode, CDeviceInfo** device);
// The device (or its fallback) and a mode it can render (or the fallback);
// kRenderGenericError when no mode is left.
HRESULT ChooseFullscreenDefaults(CDriverInfo* driver, DWORD width, DWORD height, DWORD bitsPerPixel,
                                 const GUID* deviceGuid, CModeInfo** mode, CDeviceInfo** device);
