// The "Render Options" sheet: OK and Cancel in the places of Cancel and Apply, Apply
// hidden, and the page that was active at the last OK opened again.
#pragma once

#include "ui/property_sheet.h"

class CRenderOptionsSheet : public CPropertySheet {
 public:
  explicit CRenderOptionsSheet(CWnd* owner) : CPropertySheet("Render Options", owner) {}

  bool OnCommand(WPARAM wParam, LPARAM lParam) override;

  // The index of the page active when a sheet last closed with OK; 0 at load.
  static int rememberedPage;

 protected:
  bool OnInitDialog() override;
};
