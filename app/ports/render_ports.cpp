/*
 * Walks back from the last sibling, so a higher port draws over a lower one, and recurses into
 * each port once it has drawn.
 */
#include "app/ports/render_ports.h"

#include "app/ports/port.h"
#include "ui/wnd.h"

CResult RenderPorts(CWnd* parent) {
  CWnd* topMost = parent ? parent->GetWindow(GW_CHILD) : nullptr;
  for (CWnd* child = topMost ? topMost->GetWindow(GW_HWNDLAST) : nullptr; child;
       child = child->GetWindow(GW_HWNDPREV)) {
    auto* port = dynamic_cast<CPort*>(child);
    if (!port) continue;
    CResult result = port->Render();
    if (result.code != 0) {
      std::string text = "Render Port " + port->name + " failed";
      if (!result.text.empty()) text += "\n" + result.text;
      result.text = text;
      return result;
    }
    // A failure from below already has its text, so it passes up unchanged.
    result = RenderPorts(port);
    if (result.code != 0) return result;
  }
  return CResult();
}
