// The plug-in's "Render Options" sheet built from its resource file and run modally.
#include "Render/Direct3D/device_selection.h"
#include "Render/Direct3D/devices_page.h"
#include "Render/Direct3D/render_options_sheet.h"
#include "Render/Direct3D/render_resources.h"
#include "Render/Direct3D/settings_pages.h"
#include "ui/resources.h"
#include "ui/win_app.h"

// Returns -1 when the resource file is missing, else the result of DoModal. The Devices page works
// on the caller's selection, the other three on the global settings records.
std::intptr_t RunRenderOptionsSheet(DeviceSelection& selection, int pages, HWND owner) {
  CResourceFile* resources = RenderResources();
  if (!resources) return -1;
  const ResourceScope scope(resources);

  // The pages are declared before the sheet, which receives their addresses, so they outlive it.
  CDevicesPage devicesPage(&selection);
  CRenderPage renderPage(&g_renderSettings);
  CTexturePage texturePage(&g_textureSettings);
  CEnvironmentPage environmentPage(&g_environmentSettings);
  CWnd* ownerWindow = CWnd::FromHandle(owner);
  CRenderOptionsSheet sheet(ownerWindow ? ownerWindow : AfxGetMainWnd());
  // Values 1 to 4 show a single page; any other, such as the 0 from CallProperties, shows all
  // four.
  switch (pages) {
    case 1: sheet.AddPage(&devicesPage); break;
    case 2: sheet.AddPage(&renderPage); break;
    case 3: sheet.AddPage(&texturePage); break;
    case 4: sheet.AddPage(&environmentPage); break;
    default:
      sheet.AddPage(&devicesPage);
      sheet.AddPage(&renderPage);
      sheet.AddPage(&texturePage);
      sheet.AddPage(&environmentPage);
  }
  return sheet.DoModal();
}
