/*
 * Keeps one process-wide World together with a count of video memory in use per driver, both
 * starting from the default world on first access. Replacing the world resets the counts as well,
 * so the two stay matched by driver index. The remaining functions build pixel format descriptions
 * from bit depths and driver settings.
 */
#include "gfx/gfx_world.h"

#include "gfx/direct_draw.h"

namespace gfx {
namespace {

struct WorldState {
  // Must stay declared before videoInUse, whose initializer reads the number of drivers from it.
  World world = DefaultWorld();
  std::vector<size_t> videoInUse = std::vector<size_t>(world.drivers.size(), 0);
};

WorldState& State() {
  static WorldState state;
  return state;
}

// The leading 32 is the structure's size, and the 0 after the flags is the FourCC code, which RGB
// formats do not use.
DDPIXELFORMAT Rgb(DWORD flags, DWORD bits, DWORD r, DWORD g, DWORD b, DWORD a) {
  return DDPIXELFORMAT{32, flags, 0, bits, r, g, b, a};
}

DeviceConfig Device(const GUID& guid, const char* description, const char* name, bool hardware) {
  DeviceConfig device;
  device.guid = guid;
  device.description = description;
  device.name = name;
  device.hardware = hardware;
  return device;
}

}  // namespace

World DefaultWorld() {
  DriverConfig driver;
  driver.description = "Primary Display Driver";
  driver.name = "display";
  for (DWORD bits : {16u, 32u})
    for (auto [w, h] : {std::pair{640u, 480u}, {800u, 600u}, {1024u, 768u}, {1280u, 1024u}})
      driver.modes.push_back(DisplayModeConfig{w, h, bits});
  // Must match an entry of modes; the loop above added 1024x768 at 32 bits.
  driver.desktop = DisplayModeConfig{1024, 768, 32};
  driver.devices.push_back(Device(IID_IDirect3DHALDevice, "Direct3D HAL", "Direct3D HAL", true));
  driver.devices.push_back(Device(IID_IDirect3DRGBDevice, "RGB Emulation", "RGB Emulation", false));
  World world;
  world.drivers.push_back(driver);
  return world;
}

// Usage counted so far is forgotten, and references into the old driver list may dangle. The World
// object itself stays in place.
void SetWorld(const World& world) {
  State().world = world;
  State().videoInUse.assign(world.drivers.size(), 0);
}

World& CurrentWorld() { return State().world; }

// Grows the counts for an index beyond them, with new entries at zero. That can move the storage,
// so a reference from an earlier call must not be kept across this one.
size_t& VideoMemoryInUse(size_t driverIndex) {
  std::vector<size_t>& inUse = State().videoInUse;
  if (driverIndex >= inUse.size()) inUse.resize(driverIndex + 1, 0);
  return inUse[driverIndex];
}

DDPIXELFORMAT RgbFormat(DWORD bits) {
  switch (bits) {
    case 8: return DDPIXELFORMAT{32, DDPF_RGB | DDPF_PALETTEINDEXED8, 0, 8, 0, 0, 0, 0};
    case 16: return Rgb(DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0);
    // Depths other than 8 and 16 end up here and give a 32-bit format.
    default: return Rgb(DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  }
}

DDPIXELFORMAT ZFormat(DWORD bits) {
  // Depth 16 uses all its bits; other depths, 24 and 32 alike, get a 24-bit mask. In a Z format
  // the mask sits where an RGB format has its green mask.
  const DWORD mask = bits == 16 ? 0xFFFFu : 0xFFFFFFu;
  return DDPIXELFORMAT{32, DDPF_ZBUFFER, 0, bits, 0, mask, 0, 0};
}

std::vector<DDPIXELFORMAT> TextureFormats(const DriverConfig& driver) {
  std::vector<DDPIXELFORMAT> formats = {
      Rgb(DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0),                               // R5G6B5
      Rgb(DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F, 0),                               // X1R5G5B5
      Rgb(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000),       // A1R5G5B5
      Rgb(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000),       // A4R4G4B4
      Rgb(DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0),                               // X8R8G8B8
      Rgb(DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u),  // A8R8G8B8
  };
  if (driver.paletteTextures) formats.push_back(RgbFormat(8));
  return formats;
}

}  // namespace gfx
