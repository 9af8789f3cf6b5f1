// The driver manager's records: one per display driver, per full-screen display mode of a
// driver and per Direct3D device of a driver, each a copy of what DirectDraw and Direct3D
// reported, in doubly linked lists that own them. The queries here are pure bookkeeping;
// only Create, LoadModes and LoadDevices call into the graphics layer.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/d3d.h"

// A list that owns its elements: appended at the tail, walked through their prev and next
// links, freed together. Elements are allocated one by one with new.
template <class T>
struct RecordList {
  std::uint32_t count = 0;
  T* first = nullptr;
  T* last = nullptr;

  void Append(T* element) {
    element->prev = last;
    element->next = nullptr;
    if (last)
      last->next = element;
    else
      first = element;
    last = element;
    ++count;
  }
  // Deletes every element, first to last.
  void Clear() {
    for (T* element = first; element;) {
      T* next = element->next;
      delete element;
      element = next;
    }
    count = 0;
    first = last = nullptr;
  }
};

class CDeviceInfo;

// Bit-depth flag of a pixel depth (DDBD_*): 1, 2, 4, 8, 16, 24 and 32 bits have one, any
// other depth 0, which no device can render.
DWORD BitDepthToDDBD(DWORD bitsPerPixel);
// True when the format's flags hold a palette-indexed flag (1, 2, 4 or 8 bits); false for
// no format.
bool IsPalettizedFormat(const DDPIXELFORMAT* format);

// One full-screen display mode: the surface description exactly as enumerated.
class CModeInfo {
 public:
  // Width, height and depth read from the description; 0 where its flag is missing (the
  // depth also when the pixel format's size is not 32).
  DWORD GetWidth() const;
  DWORD GetHeight() const;
  DWORD GetBitDepth() const;
  // The device can render this mode's depth: its hardware description's render depths for
  // a hardware device, its emulation description's otherwise. False for no device.
  bool IsCompatible(const CDeviceInfo* device) const;
  // Exactly these three values, in a description of size 124.
  bool Matches(DWORD width, DWORD height, DWORD bitsPerPixel) const;
  // Same width, height and depth as `other`, this one of size 124.
  bool IsSameMode(const CModeInfo* other) const;
  // The three values and refresh rate 0 (the display's default); E_FAIL unless the size is
  // 124, width, height and pixel format are all flagged and the format's size is 32.
  HRESULT GetInfo(DWORD& width, DWORD& height, DWORD& bitsPerPixel, DWORD& refreshRate) const;

  DDSURFACEDESC2 desc{};
  CModeInfo* prev = nullptr;
  CModeInfo* next = nullptr;
};

constexpr std::uint32_t kDeviceValid = 0x1;

// One Direct3D device of a driver. `name` is the text lists show.
class CDeviceInfo {
 public:
  CDeviceInfo();
  CDeviceInfo(const CDeviceInfo&) = delete;
  CDeviceInfo& operator=(const CDeviceInfo&) = delete;

  // Copies what the enumeration reported ("UNKNOWN" for a missing text; a description
  // only when given) and marks the record valid. Without a GUID the record stays invalid:
  // kRenderInvalidParameters.
  HRESULT Create(const GUID* guid, const char* description, const char* name, const D3DDEVICEDESC* hardware,
                 const D3DDEVICEDESC* emulation);
  // The GUID is given, the record valid, and the GUIDs equal.
  bool HasGuid(const GUID* guid) const;
  // A non-zero colour model in the hardware description.
  bool IsHardware() const;

  std::uint32_t flags = 0;
  GUID guid{};
  std::string description;
  std::string name;
  D3DDEVICEDESC hardwareDesc{};
  D3DDEVICEDESC emulationDesc{};
  CDeviceInfo* prev = nullptr;
  CDeviceInfo* next = nullptr;
};

constexpr std::uint32_t kDriverValid = 0x1;
constexpr std::uint32_t kDriverPrimary = 0x2;  // reported without a GUID
constexpr std::uint32_t kDriverModesLoaded = 0x8;
constexpr std::uint32_t kDriverDevicesLoaded = 0x10;

// One display driver with its modes and devices in enumeration order.
class CDriverInfo {
 public:
  CDriverInfo();
  ~CDriverInfo() { Destroy(); }
  CDriverInfo(const CDriverInfo&) = delete;
  CDriverInfo& operator=(const CDriverInfo&) = delete;

  // Sets the record up from the driver's DirectDraw object: capabilities, modes and
  // devices. 0 when it is (or already was) valid. A failure of the capabilities, modes or
  // devices shows its box; no DirectX 6 interfaces gives kRenderOldDirectX without one. No
  // DirectX object outlives the call.
  HRESULT Create(const GUID* guid, const char* name, const char* description);
  // Frees the devices, then the modes and the texts; the record is no longer valid.
  void Destroy();
  // What DirectDrawCreate takes for this driver: null for the primary display driver.
  GUID* GetGuid();
  // Valid and, for a null GUID, the primary display driver, else the same GUID.
  bool HasGuid(const GUID* guid) const;
  bool IsPrimary() const { return (flags & kDriverPrimary) != 0; }
  bool IsValid() const { return (flags & kDriverValid) != 0; }

  // Enumerate the display modes (once; kRenderInvalidParameters without an interface). A
  // description of a size other than 124 ends the enumeration. kRenderGenericError unless
  // at least one mode was added and every one was kept.
  HRESULT LoadModes(IDirectDraw4* directDraw);
  // Enumerate the Direct3D devices, the same way.
  HRESULT LoadDevices(IDirect3D3* direct3D);
  void AddMode(CModeInfo* mode) { modes.Append(mode); }
  void AddDevice(CDeviceInfo* device) { devices.Append(device); }

  std::uint32_t flags = 0;
  GUID guid{};  // all zero for the primary display driver
  std::string name;
  std::string description;
  DDCAPS hardwareCaps{};
  DDCAPS emulationCaps{};
  RecordList<CModeInfo> modes;
  RecordList<CDeviceInfo> devices;
  CDriverInfo* prev = nullptr;
  CDriverInfo* next = nullptr;
};
