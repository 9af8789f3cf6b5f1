/*
 * Answers movie, web page and preview requests with a warning box and writes nothing.
 */
#include "authoring/pending_exports.h"

#include "authoring/my_message_box.h"
#include "authoring/vxq_main.h"
#include "vxq/bus_status.h"

int WriteObjectMovie(const char* path, const std::uint8_t*, int, int, int, int, int, int, float) {
  MyMessageBox(BUS_E_WRITE, "WARNING", "Can't make file %s: QuickTime VR movies are not built yet", path);
  // ExportImages takes 0 as a failed write and returns BUS_E_READ.
  return 0;
}

int saveHTML(const char* path, int) {
  return MyMessageBox(BUS_E_WRITE, "WARNING", "Can't make the web page of %s: web pages are not built yet", path);
}

int CVXQmain::OnPreview() {
  return MyMessageBox(BUS_E_EMPTY, "WARNING", "Can't preview: web pages are not built yet");
}
