// The window layer's side of the graphics layer's window seam: its windows answer the
// window queries of the render plug-in, and a windowed blit to the primary surface
// through a clipper bound to one of them is drawn into it with the window blit of dc.h.
// Registered while this library is loaded.
#include "gfx/window_backend.h"
#include "ui/dc.h"
#include "ui/display.h"
#include "ui/wnd.h"

namespace {

bool ClientOnScreen(HWND hwnd, RECT* out) {
  CWnd* window = CWnd::FromHandle(hwnd);
  if (!window || !window->GetSafeHwnd()) return false;
  const RECT client = window->GetClientRect();
  const POINT origin = window->ClientToScreen(POINT{0, 0});
  *out = RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
  return true;
}

HWND Foreground() {
  if (!GuiStarted()) return nullptr;
  CWnd* window = CWnd::GetForegroundWindow();
  return window ? window->GetSafeHwnd() : nullptr;
}

struct Registration {
  Registration() {
    gfx::WindowBackend backend;
    backend.clientOnScreen = ClientOnScreen;
    backend.blit = BlitDibToWindow;
    backend.foreground = Foreground;
    gfx::RegisterWindowBackend(backend);
  }
  ~Registration() { gfx::RegisterWindowBackend(gfx::WindowBackend{}); }
};

const Registration registration;

}  // namespace
