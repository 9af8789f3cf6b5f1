// Commands whose first step is a dialog of the window layer (the image chooser, the file
// prompt, the options dialog). Without that layer nothing is chosen: each ends as if
// cancelled, having changed nothing.
#include "base/trace.h"
#include "authoring/output_settings.h"
#include "authoring/vxq_main.h"
#include "vxq/bus_status.h"

int CVXQmain::OnPanorama() {
  TraceMessage("OnPanorama: no image chooser available\n");
  return BUS_E_EMPTY;
}

int CVXQmain::OnBackgrnd() {
  TraceMessage("OnBackgrnd: no image chooser available\n");
  return BUS_E_EMPTY;
}

int CVXQmain::OnOptions() {
  LoadSettings();
  TraceMessage("OnOptions: no options dialog available\n");
  return BUS_E_EMPTY;
}
