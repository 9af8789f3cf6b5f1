// One frame of the view: restore, ports bottom to top, status lines and overlay, blit,
// frame timing.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/ports/port.h"
#include "app/ports/render_ports.h"
#include "app/view/overlay_text.h"
#include "app/view/view_wnd.h"
#include "base/trace.h"
#include "platform/clock.h"

namespace {

constexpr int kOverlayX = 10;
constexpr int kOverlayTop = 10;
constexpr int kOverlayLineStep = 15;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr std::int32_t kFrameTimeCount = 4;

// An unknown mode gives the empty string, which matters in DrawStatusLines: a port that adds
// nothing to it gets no line.
const char* StatusMode(std::int32_t overlayMode) {
  switch (overlayMode) {
    case kOverlayLocal:
      return "LOCAL";
    case kOverlayGlobal:
      return "GLOBAL";
    default:
      return "";
  }
}

}  // namespace

// A refused device context is traced and still answered as success, so a lost overlay line does
// not stop the frame. GetDC and ReleaseDC must stay paired, and the release has to come before
// DrawFrame reaches Blit.
CResult CViewWnd::DrawOverlayText(const std::string& text, std::int32_t x, std::int32_t y, COLORREF colour) {
  if (!RenderValid()) return CResult();
  HDC dc = nullptr;
  if (const long got = render->GetDC(dc); got != 0) {
    TraceRenderFailure(got);
    return CResult();
  }
  if (!text.empty()) WriteOverlayText(dc, text, x, y, colour);
  render->ReleaseDC();
  return CResult();
}

// Only ports with text use up a row. With three ports of which the middle one is silent, lines go
// to y = 10 and 25 and the answer is 40; with no text at all it is 10.
int CViewWnd::DrawStatusLines() {
  int y = kOverlayTop;
  for (CPort* port : ports) {
    if (!port) continue;  // an empty place has no line
    // The string carries the mode word into the port and is tested again after the call.
    std::string line = StatusMode(overlayMode);
    port->GetStatusText(line);
    if (line.empty()) continue;
    const CResult written = DrawOverlayText(line, kOverlayX, y, kWhite);
    if (written.code != 0) TraceMessage("%s\n", written.text.c_str());
    y += kOverlayLineStep;
  }
  return y;
}

// The time shown is that of the frames before this one, since DrawFrame updates minFrameTime only
// after the blit. snprintf cuts the text to the buffer if it should be longer.
void CViewWnd::DrawInfoLine(int y) {
  char line[128];
  const RECT client = GetClientRect();
  if (render->IsFullscreen()) {
    std::uint32_t width = 0, height = 0, bits = 0;
    render->GetModeInfo(width, height, bits);
    std::snprintf(line, sizeof line, "Mode: %ux%ux%u Time: %.2f ms", width, height, bits,
                  static_cast<double>(minFrameTime));
  } else {
    std::snprintf(line, sizeof line, "Window: %dx%d Time: %.2f ms", static_cast<int>(client.right - client.left),
                  static_cast<int>(client.bottom - client.top), static_cast<double>(minFrameTime));
  }
  const CResult written = DrawOverlayText(line, kOverlayX, y, kWhite);
  if (written.code != 0) TraceMessage("%s\n", written.text.c_str());
}

CResult CViewWnd::DrawFrame() {
  if (!CanDraw()) {
    // The reason is left in g_viewResult while the caller gets success, so a minimised window does
    // not fill the trace with errors.
    ViewResult(kRenderOwnError, "Bad View Window state for rendering!");
    return CResult();
  }
  if (g_traceLevel > 3) TraceMessage("CViewWnd::DrawFrame isChanged %d\n", isChanged);
  // Cleared before anything is drawn, so that a Redraw made during the frame, as DrawInspector
  // does, survives and asks for the next one.
  isChanged = 0;
  if (g_frameTimes.size == 0) {
    // The first frame has no predecessor: starting the clock here keeps its time from being
    // measured from zero.
    g_lastFrameTime = TimeMs();
    g_frameTimes.Resize(kFrameTimeCount);
  }
  // Only negative codes stop the frame here, whereas the clear and the blit treat every non-zero
  // code as a failure.
  if (const long restored = render->Restore(); restored < 0) {
    TraceRenderFailure(restored);
    return CResult();
  }

  int nextLine = kOverlayTop;
  // Ports are drawn only when the view has a child window; otherwise the surface is just cleared,
  // and nextLine stays at the top.
  if (GetWindow(GW_CHILD)) {
    const CResult drawn = RenderPorts(this);
    if (drawn.code != 0) return ViewResult(drawn.code, drawn.text);
    if (showInfo) nextLine = DrawStatusLines();
  } else if (const long cleared = render->ClearRender(); cleared != 0) {
    TraceMessage("Clear Render surface failed\n");
    TraceRenderFailure(cleared);
    return CResult();
  }

  if (!showInfo) {
    DrawOverlayText(" ", kOverlayX, kOverlayTop, kWhite);
  } else if (inspectorNode) {
    const RECT client = GetClientRect();
    DrawInspector(client.right - client.left, client.bottom - client.top);
  } else {
    DrawInfoLine(nextLine);
  }

  // A failed blit leaves before the timing below, so the next successful frame's time also covers
  // this one.
  if (const long blitted = render->Blit(); blitted != 0) {
    const CResult cause(static_cast<std::int32_t>(blitted));
    std::string text = std::string("Render Blit failed\n") + render->GetLastErrorText();
    if (!cause.text.empty()) text += "\n" + cause.text;
    return ViewResult(cause.code, text);
  }

  const std::uint32_t now = TimeMs();
  // Unsigned subtraction survives the wrap of the millisecond counter: from 0xFFFFFFF0 to 0x10
  // gives 32.
  const auto elapsed = static_cast<std::int32_t>(now - g_lastFrameTime);
  // Widened to 64 bits first, because the absolute value of the lowest 32-bit number does not fit
  // in 32 bits.
  g_frameTimes.Average(static_cast<float>(std::abs(static_cast<std::int64_t>(elapsed))));
  if (g_frameTimes.size > 0)
    minFrameTime = *std::min_element(g_frameTimes.items.get(), g_frameTimes.items.get() + g_frameTimes.size);
  g_lastFrameTime = now;
  return CResult();
}
