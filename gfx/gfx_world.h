// The enumerated world of the graphics layer: display drivers, their modes, devices,
// texture and Z formats and video memory, plus the faults tests can inject. Production
// code runs on DefaultWorld(); tests replace it with SetWorld before creating objects.
#pragma once

#include <string>
#include <vector>

#include "gfx/d3d.h"

namespace gfx {

struct DisplayModeConfig {
  DWORD width = 0;
  DWORD height = 0;
  DWORD bits = 0;  // 8, 16 or 32
  // What EnumDisplayModes reports as the description's size field (a driver may be wrong).
  DWORD sizeField = DDSURFACEDESC2_SIZE;
  // SetDisplayMode answers DDERR_INVALIDMODE for a refused mode.
  bool refused = false;
};

struct DeviceConfig {
  GUID guid{};
  std::string description;
  std::string name;
  bool hardware = false;        // non-zero colour model in the hardware description
  DWORD renderDepths = DDBD_16 | DDBD_32;
  DWORD zDepths = DDBD_16 | DDBD_24;
  DWORD maxVertexCount = 65535;
  DWORD maxTextureWidth = 2048;
  DWORD maxTextureHeight = 2048;
  DWORD textureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA;  // plus POW2, SQUAREONLY
};

struct DriverConfig {
  bool primary = true;  // the primary display driver is enumerated with a null GUID
  GUID guid{};
  std::string description;
  std::string name;
  std::vector<DisplayModeConfig> modes;
  DisplayModeConfig desktop;  // the mode in use in a window; also one of modes
  std::vector<DeviceConfig> devices;
  DWORD videoMemory = 64u << 20;  // bytes; surfaces with DDSCAPS_VIDEOMEMORY use it up
  DWORD nonLocalVideoMemory = 0;  // bytes of system memory the card reaches (never used up)
  bool paletteTextures = false;   // offer P8 among the texture formats
};

// Faults injected into the next calls; each count is used up by the calls it fails.
struct Faults {
  bool noDirectDraw4 = false;         // QueryInterface(IID_IDirectDraw4) fails
  bool getCapsFails = false;          // IDirectDraw4::GetCaps answers DDERR_GENERIC
  bool restoreWrongMode = false;      // Restore answers DDERR_WRONGMODE
  int busyBlits = 0;                  // Blt and Flip answer DDERR_WASSTILLDRAWING
  int failedSurfaceCreations = 0;     // CreateSurface answers createSurfaceError
  HRESULT createSurfaceError = DDERR_OUTOFMEMORY;
};

// The filling of memory a restored surface gets, so tests see it was lost.
constexpr BYTE kRestoredSurfaceMarker = 0xA5;

struct World {
  std::vector<DriverConfig> drivers;
  Faults faults;
};

// One primary driver with 640x480, 800x600, 1024x768 (the desktop) and 1280x1024 at 16 and
// 32 bits, a hardware-like device and the software RGB device.
World DefaultWorld();
void SetWorld(const World& world);
World& CurrentWorld();

// Marks every existing surface in video memory lost, the primary among them, as a mode
// switch by another program would; surfaces in system memory are never lost.
void LoseAllSurfaces();

// The texture formats a device offers, in enumeration order.
std::vector<DDPIXELFORMAT> TextureFormats(const DriverConfig& driver);
// Pixel formats of 8-, 16- (5:6:5) and 32-bit (X8R8G8B8) surfaces.
DDPIXELFORMAT RgbFormat(DWORD bits);
DDPIXELFORMAT ZFormat(DWORD bits);

}  // namespace gfx
