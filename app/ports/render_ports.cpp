#include "app/ports/render_ports.h"

#include "vxq/render.h"

CResult RenderPorts(CWnd* parent) {
  (void)parent;
  return CResult(kRenderOwnError);
}
