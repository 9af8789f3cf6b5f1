// Switching driver, device or display mode; a failed switch brings the old choice back.
#include "Render/Direct3D/d3d_render.h"
#include "Render/Direct3D/render_settings.h"
#include "Render/Direct3D/render_step.h"
#include "base/trace.h"

// Rebuilds everything below the DirectX interfaces from current_, stopping at the first step that
// fails. The old render and primary surfaces must be released already; the rollbacks below put
// current_ back and then call it.
CD3DResult ID3DRender::ReinitDisplay() {
  CD3DResult result = SetDisplayMode();
  if (!Failed(result)) result = InitPrimary(nullptr);
  if (!Failed(result)) result = InitRender();
  return result;
}

// Driver, mode and device are resolved into locals first, so a refusal up to there leaves the
// running engine untouched; only then is the old set released and the new one built.
CD3DResult ID3DRender::ChangeDriver(const GUID* driverGuid, CDeviceInfo* device, CModeInfo* mode, int fullscreen) {
  CDriverInfo* driver = GetDriver(driverGuid);
  if (!driver) return Own("Invalid Driver GUID");
  const GUID* deviceGuid = device ? &device->guid : current_.device ? &current_.device->guid : nullptr;
  std::uint32_t width = 640, height = 480, bits = 16, refresh = 0;
  if (mode) mode->GetInfo(width, height, bits, refresh);

  CModeInfo* newMode = nullptr;
  CDeviceInfo* newDevice = nullptr;
  if (!fullscreen && ChooseWindowedDefaults(driver, width, height, bits, deviceGuid, &newMode, &newDevice) != 0) {
    TraceMessage("Couldn't find a valid Desktop mode and/or device\n");
    fullscreen = 1;
  }
  if (fullscreen && ChooseFullscreenDefaults(driver, width, height, bits, deviceGuid, &newMode, &newDevice) != 0)
    return Own("Couldn't find a valid Fullscreen mode and/or device");

  const RenderChoice old = current_;
  const bool driverChanges = !old.driver || !old.driver->HasGuid(driver->GetGuid());
  const bool modeChanges = !old.mode || !old.mode->IsSameMode(newMode);
  ReleaseRender();
  ReleasePrimary();
  // The interfaces belong to one driver, so they are remade only when the driver changes;
  // otherwise ReinitDisplay works on the existing ones.
  if (driverChanges) ReleaseInterfaces();

  current_ = RenderChoice{driver, newDevice, newMode, fullscreen};
  // Read by InitRender and cleared after it whatever the outcome: the texture format is kept only
  // if neither driver nor mode changes.
  keepTextureFormat_ = !driverChanges && !modeChanges ? 1 : 0;
  CD3DResult result;
  if (driverChanges) result = InitInterfaces();
  if (!Failed(result)) result = ReinitDisplay();
  keepTextureFormat_ = 0;
  if (Failed(result)) {
    Warn(result, "Can't Init Render engine with new Driver");
    // ReleaseAll must run while current_ still holds the new choice, since it looks at
    // current_.fullscreen to decide on restoring the display mode. The result returned is the
    // rollback's, not the failed switch's.
    ReleaseAll();
    current_ = old;
    return InitAll();
  }
  ChoiceOf(current_.fullscreen) = current_;
  return CD3DResult();
}

CD3DResult ID3DRender::ChangeDevice(const GUID* deviceGuid, CModeInfo* mode, int fullscreen) {
  if (!deviceGuid) return Own("Invalid D3D GUID");
  CDeviceInfo* device = FindDevice(current_.driver, deviceGuid, nullptr);
  if (!device) return Own("Requested Device not found");
  CModeInfo* newMode = mode ? mode : current_.mode;
  // A mode the new device cannot use is replaced by the one the search returns, or else by its
  // fallback; with neither, the call ends before anything is released.
  if (!newMode || !newMode->IsCompatible(device)) {
    CModeInfo* fallback = nullptr;
    CModeInfo* found =
        newMode ? FindModeForDevice(current_.driver, newMode->GetWidth(), newMode->GetHeight(),
                                    newMode->GetBitDepth(), device, &fallback)
                : nullptr;
    newMode = found ? found : fallback;
    if (!newMode) return Own("No compatible mode found");
  }
  // Modes are compared by pointer here. With no display change the primary surface stays and only
  // the render half is rebuilt.
  const bool displayChanges = newMode != current_.mode || fullscreen != current_.fullscreen;

  const RenderChoice old = current_;
  ReleaseRender();
  if (displayChanges) {
    ReleasePrimary();
    current_.mode = newMode;
  }
  current_.fullscreen = fullscreen;
  current_.device = device;

  CD3DResult result;
  if (displayChanges) {
    result = SetDisplayMode();
    if (Failed(result)) {
      Warn(result, "Can't Set Display mode with new Device");
      current_ = old;
      return ReinitDisplay();
    }
    result = InitPrimary(nullptr);
    if (Failed(result)) {
      Warn(result, "Can't InitPrimary with new Device");
      ReleasePrimary();
      current_ = old;
      return ReinitDisplay();
    }
  }
  const bool oldHardware = old.device && old.device->IsHardware();
  // The limits are applied only on the step from hardware to software; going from software to
  // software keeps the present texture settings.
  if (!device->IsHardware() && oldHardware) LimitTexturesForSoftware();
  keepTextureFormat_ = !displayChanges && device->IsHardware() == oldHardware ? 1 : 0;
  result = InitRender();
  keepTextureFormat_ = 0;
  if (Failed(result)) {
    Warn(result, "Can't InitRender new Device");
    ReleaseRender();
    current_ = old;
    // The primary surface has to be remade only if this call replaced it; otherwise it still
    // stands and InitRender alone restores the old device.
    if (displayChanges) {
      ReleasePrimary();
      result = SetDisplayMode();
      if (!Failed(result)) result = InitPrimary(nullptr);
      if (Failed(result)) return result;
    }
    return InitRender();
  }
  ChoiceOf(current_.fullscreen) = current_;
  return CD3DResult();
}

CD3DResult ID3DRender::ChangeMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                                  std::uint32_t /*refreshRate*/, int fullscreen) {
  CModeInfo* mode = FindMode(current_.driver, width, height, bitsPerPixel, nullptr);
  if (!mode) return Own("Invalid Mode parameters");
  CDeviceInfo* device = nullptr;
  // The local device stays null while the current one fits the mode, and current_.device is then
  // left alone below.
  if (!mode->IsCompatible(current_.device)) {
    CDeviceInfo* fallback = nullptr;
    device = FindDeviceForMode(current_.driver, current_.device ? &current_.device->guid : nullptr, mode, &fallback);
    if (!device) device = fallback;
    if (!device) return Own("No D3D device is compatible with this new mode");
  }

  const RenderChoice old = current_;
  ReleaseRender();
  ReleasePrimary();
  current_.mode = mode;
  if (device) current_.device = device;
  current_.fullscreen = fullscreen;

  CD3DResult result = SetDisplayMode();
  if (Failed(result)) {
    Warn(result, "Can't init ScreenMode");
    current_ = old;
    return ReinitDisplay();
  }
  result = InitPrimary(nullptr);
  if (Failed(result)) {
    Warn(result, "Can't init Primary");
    ReleasePrimary();
    current_ = old;
    return ReinitDisplay();
  }
  result = InitRender();
  if (Failed(result)) {
    Warn(result, "Can't init Render");
    // Both halves go before current_ is put back, because ReinitDisplay creates its surfaces into
    // the same members.
    ReleaseRender();
    ReleasePrimary();
    current_ = old;
    return ReinitDisplay();
  }
  ChoiceOf(current_.fullscreen) = current_;
  return CD3DResult();
}
