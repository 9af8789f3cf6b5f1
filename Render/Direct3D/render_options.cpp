// The render options sheet run for the host: the Devices page alone or all four pages;
// OK re-initialises the engine for a changed device or mode of the display state in use,
// else applies the settings records.
#include "Render/Direct3D/d3d_render.h"
#include "Render/Direct3D/devices_page.h"
#include "Render/Direct3D/render_options_sheet.h"
#include "Render/Direct3D/render_resources.h"
#include "Render/Direct3D/render_step.h"
#include "Render/Direct3D/settings_pages.h"
#include "platform/message_box.h"
#include "ui/resources.h"
#include "ui/win_app.h"

long ID3DRender::CallSetup() { return ShowRenderOptions(1); }

long ID3DRender::CallProperties() { return ShowRenderOptions(0); }

long ID3DRender::ShowRenderOptions(int pages) {
  CResourceFile* resources = RenderResources();
  if (!resources) return Report(Own("Can't read the render options"));
  const ResourceScope scope(resources);

  DeviceSelection selection{fullscreenChoice_, fullscreenChoice_, windowedChoice_, windowedChoice_};
  CDevicesPage devicesPage(&selection);
  CRenderPage renderPage(&g_renderSettings);
  CTexturePage texturePage(&g_textureSettings);
  CEnvironmentPage environmentPage(&g_environmentSettings);
  CWnd* owner = CWnd::FromHandle(mainWindow_);
  CRenderOptionsSheet sheet(owner ? owner : AfxGetMainWnd());
  switch (pages) {
    case 1: sheet.AddPage(&devicesPage); break;
    case 2: sheet.AddPage(&renderPage); break;
    case 3: sheet.AddPage(&texturePage); break;
    case 4: sheet.AddPage(&environmentPage); break;
    default:
      for (CPropertyPage* page : {static_cast<CPropertyPage*>(&devicesPage), static_cast<CPropertyPage*>(&renderPage),
                                  static_cast<CPropertyPage*>(&texturePage),
                                  static_cast<CPropertyPage*>(&environmentPage)})
        sheet.AddPage(page);
  }
  const std::intptr_t answer = sheet.DoModal();
  if (answer == -1) return Report(Own("Can't show the render options"));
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
