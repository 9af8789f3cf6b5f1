// The view following its window: moves, size changes, activation, the hand-over of the
// screen to the window system in full screen, and the paint that draws a frame.
#include "app/main_window/main_wnd.h"
#include "app/ports/port.h"
#include "app/view/view_wnd.h"
#include "base/settings.h"
#include "base/trace.h"
#include "ui/dc.h"
#include "ui/input_state.h"
#include "ui/wnd.h"

namespace {

// Size changes below this in either direction are ignored.
constexpr int kSmallestViewSide = 64;
// A COLORREF holds red in its lowest byte, then green, then blue, so this is red plus green.
constexpr COLORREF kYellow = 0x00FFFF;

// ShowCursor moves a counter by one and returns the new value, hence the loop. At least one call
// is made, so a counter already high enough still rises by one.
void ShowCursorAtLeast(int count) {
  while (ShowCursor(true) < count) {
  }
}

// The cursor disappears only when the counter is below zero.
void HideCursor() {
  while (ShowCursor(false) >= 0) {
  }
}

}  // namespace

void CViewWnd::OnMove(int, int) {
  if (!RenderValid() || render->IsFullscreen() || previewing) return;
  if (const long moved = render->OnMove(); moved != 0) TraceRenderFailure(moved);
}

void CViewWnd::OnSize(unsigned type, int cx, int cy) {
  if (previewing || type == SIZE_MINIMIZED || IsIconic() || cx < kSmallestViewSide || cy < kSmallestViewSide ||
      !RenderValid())
    return;
  // The main window and the ports follow the size in full screen too; only the renderer's own
  // steps below are for a window.
  if (g_mainWnd) g_mainWnd->PostViewSize();
  for (CPort* port : ports) {
    if (port) port->UpdateLayout();
  }
  TraceMessage("CView::On%s\n", "Size");
  if (render->IsFullscreen()) return;
  if (const long moved = render->OnMove(); moved != 0) TraceRenderFailure(moved);
  if (const long resized = render->OnResize(); resized != 0) TraceRenderFailure(resized);
}

void CViewWnd::OnActivateView(bool activate, CView* activated, CView* deactivated) {
  CView::OnActivateView(activate, activated, deactivated);
  if (!RenderValid()) return;
  if (activate) {
    active = 1;
    // Takes back one level only: a depth of 2 becomes 1, and the screen stays with the window
    // system.
    if (gdiDepth != 0) SetGdiMode(0);
    if (const long realized = render->RealizePalette(); realized != 0) TraceRenderFailure(realized);
    return;
  }
  if (activated) return;  // another view of the framework takes over
  // This stops drawing in full screen only; CanDraw lets an inactive view in a window go on.
  active = 0;
  if (gdiDepth == 0) SetGdiMode(1);
}

// Calls nest through gdiDepth, and only the outermost pair flips the screen: on, on, off, off
// gives depths 1, 2, 1, 0 with flips at the first and the last.
void CViewWnd::SetGdiMode(std::int32_t on) {
  if (!RenderValid()) return;
  if (!mouseVisib) {
    // With the mouse set invisible, the cursor is hidden only when the last level is being left.
    if (on == 0 && gdiDepth <= 1)
      HideCursor();
    else
      ShowCursorAtLeast(2);
  }
  if (on == 1) {
    ShowCursorAtLeast(2);
    if (++gdiDepth == 1 && render->IsFullscreen()) {
      if (const long flipped = render->FlipToGDI(1); flipped != 0) {
        TraceRenderFailure(flipped);
        return;
      }
    }
    if (g_mainWnd) {
      g_mainWnd->Invalidate();
      g_mainWnd->UpdateWindow();
    }
    return;
  }
  // A switch back without a matching switch on is ignored; the unsigned depth would otherwise wrap
  // round.
  if (gdiDepth == 0) return;
  if (gdiDepth == 1 && render->IsFullscreen()) {
    if (const long flipped = render->FlipToGDI(0); flipped != 0) {
      TraceRenderFailure(flipped);
      return;
    }
  }
  // Lowered only after the flip succeeded, so after a failure the next call with 0 tries again.
  --gdiDepth;
}

void CViewWnd::OnDraw(CDC* dc) {
  if (g_traceLevel > 2) TraceMessage("OnDraw\n");
  // DrawFrame clears this mark; when the view cannot draw it stays, and a frame remains wanted.
  Redraw();
  if (CanDraw()) {
    const CResult drawn = DrawFrame();
    if (drawn.code != 0) TraceMessage("%s\n", drawn.text.c_str());
    return;
  }
  if (!dc) return;
  dc->FillSolidRect(GetClientRect(), 0x000000);
  dc->SetBkMode(TRANSPARENT);
  dc->TextOut(2, 1, "PAUSED");
  const COLORREF before = dc->SetTextColor(kYellow);
  dc->TextOut(1, 0, "PAUSED");
  dc->SetTextColor(before);
}

bool CViewWnd::CanDraw() { return RenderValid() && !IsIconic() && (!render->IsFullscreen() || active); }
