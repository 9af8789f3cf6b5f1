// Commands whose first step is the image chooser. Until the plug-in has its chooser
// nothing is chosen: each ends as if cancelled, having changed nothing.
#include "base/trace.h"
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
