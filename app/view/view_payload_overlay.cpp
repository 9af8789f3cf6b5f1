#include "app/view/payload_lines.h"
#include "app/view/overlay_text.h"
#include "app/view/view_wnd.h"

namespace {

constexpr COLORREF kInspectorColour = 0x00FFFF;  // yellow

}  // namespace

void CViewWnd::DrawInspector(std::int32_t width, std::int32_t height) {
  (void)width;  // the lines start at the left edge whatever the width
  if (!RenderValid() || !inspectorNode) return;
  Redraw();  // the inspector keeps the view drawing
  HDC dc = nullptr;
  if (const long got = render->GetDC(dc); got != 0) {
    TraceRenderFailure(got);
    return;
  }
  for (const MonitorLine& line : MonitorLines(*inspectorNode, height))
    WriteOverlayText(dc, line.text, line.x, line.y, kInspectorColour);
  render->ReleaseDC();
}
