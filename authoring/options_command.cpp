// "Output Options": the settings edited in the options dialog, saved when it ends with OK.
#include "base/trace.h"
#include "authoring/output_settings.h"
#include "authoring/plugin_state.h"
#include "authoring/vxq_main.h"
#include "authoring/window_part.h"
#include "platform/message_box.h"
#include "vxq/bus_status.h"

int CVXQmain::OnOptions() {
  LoadSettings();
  // A batch run has nobody to ask.
  if (g_vorlex.batch) {
    TraceMessage("OnOptions: no dialog in a batch run\n");
    return BUS_E_EMPTY;
  }
  AuthoringWindows* windows = Windows();
  const std::intptr_t answer = windows ? windows->RunOptionsDialog() : -1;
  if (answer == -1) TraceMessage("OnOptions: the options dialog could not be shown\n");
  if (answer != IDOK) return BUS_E_EMPTY;
  SaveSettings();
  return 0;
}
