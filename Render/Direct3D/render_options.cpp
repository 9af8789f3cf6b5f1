// The render options for the host: the sheet (the Devices page alone or all four pages)
// runs on a copy of the engine's choices; OK re-initialises the engine for a changed
// device or mode of the display state in use, else applies the settings records.
#include "Render/Direct3D/d3d_render.h"
#include "Render/Direct3D/device_selection.h"
#include "Render/Direct3D/render_step.h"
#include "platform/message_box.h"

namespace {

RenderOptionsRunner g_optionsRunner = nullptr;

}  // namespace

void SetRenderOptionsRunner(RenderOptionsRunner runner) { g_optionsRunner = runner; }

long ID3DRender::CallSetup() { return ShowRenderOptions(1); }

long ID3DRender::CallProperties() { return ShowRenderOptions(0); }

long ID3DRender::ShowRenderOptions(int pages) {
  DeviceSelection selection{fullscreenChoice_, fullscreenChoice_, windowedChoice_, windowedChoice_};
  const std::intptr_t answer = g_optionsRunner ? g_optionsRunner(selection, pages, mainWindow_) : -1;
  // Without the plug-in's windows or a display the sheet cannot be shown.
  if (answer == -1) return Report(CD3DResult(static_cast<std::int32_t>(kRenderNotSupported)));
  if (answer != IDOK) return Report(CD3DResult());

  fullscreenChoice_ = selection.fullscreen;
  windowedChoice_ = selection.windowed;
  // Without a device (its creation failed) the choices wait for the next creation.
  if (!device_) return Report(CD3DResult());

  const RenderChoice& full = selection.fullscreen;
  const RenderChoice& fullBefore = selection.fullscreenAtOpening;
  const RenderChoice& windowed = selection.windowed;
  if (current_.fullscreen) {
    if (full.driver != fullBefore.driver)
      return Report(ChangeDriver(full.driver ? full.driver->GetGuid() : nullptr, full.device, full.mode, 1));
    if (full.device != fullBefore.device)
      return Report(ChangeDevice(full.device ? &full.device->guid : nullptr, full.mode, 1));
    if (full.mode != fullBefore.mode && full.mode) {
      DWORD width = 0, height = 0, bits = 0, refresh = 0;
      full.mode->GetInfo(width, height, bits, refresh);
      return Report(ChangeMode(width, height, bits, refresh, 1));
    }
  } else if (windowed.device != selection.windowedAtOpening.device) {
    return Report(ChangeDevice(windowed.device ? &windowed.device->guid : nullptr, windowed.mode, 0));
  }
  return Report(ApplyStates());
}
