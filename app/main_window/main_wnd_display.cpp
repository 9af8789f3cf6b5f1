// The main window and the display: its size and place, full screen, the renderer's
// dialogs and the choice of the render engine.
#include <algorithm>

#include "app/interactive/render_engine.h"
#include "app/dialogs/render_engine_dlg.h"
#include "app/interactive/startup_status.h"
#include "app/main_window/main_commands.h"
#include "app/main_window/main_wnd.h"
#include "app/view/view_wnd.h"
#include "base/result.h"
#include "base/trace.h"
#include "platform/app_identity.h"
#include "platform/message_box.h"
#include "platform/path_names.h"
#include "platform/profile.h"
#include "ui/display.h"

namespace {

// The display commands test this first, so with no working renderer they return without touching
// anything.
bool RendererValid() { return g_render && g_render->IsValid(); }

// g_lastError = `code` with its cause text.
void KeepResult(long code) {
  // The renderer's long result is narrowed to 32 bits and the cause text is rebuilt from it, so
  // callers can decide by g_lastError.code alone and use the text just for reporting.
  g_lastError = CResult(static_cast<std::int32_t>(code));
  g_lastError.Describe(g_lastError.text);
}

// [start, start + size) kept on a screen `screen` long: centred on `centre`, moved back
// onto the screen at its far end, never starting left of -1.
std::pair<int, int> PlaceSpan(int centre, int size, int screen) {
  // With a screen of 1024 and a size of 400, centre 900 gives 700..1100, which is pulled back to
  // 624..1024, while centre 100 gives -1..399. A size greater than the screen is cut: 800 on a
  // screen of 640 ends as -1..640.
  int start = std::max(centre - size / 2, -1);
  int end = start + size;
  if (end > screen) {
    start = std::max(screen - size, -1);
    end = screen;
  }
  return {start, end};
}

}  // namespace

// Works out the outer window rectangle that puts the active view's client area, or the window's
// own when there is no view, exactly over `rect`. The margins are measured from the window as it
// stands now. If the client area starts 8 pixels right of and 50 below the window's corner, a
// `rect` starting at 0,0 gives a window starting at -8,-50.
RECT CMainWnd::FrameRectForView(const RECT& rect) {
  const CWnd* client = GetActiveView() ? static_cast<const CWnd*>(GetActiveView()) : this;
  const RECT window = GetWindowRect();
  const RECT area = client->GetClientRect();
  const POINT origin = client->ClientToScreen({0, 0});
  return {rect.left - (origin.x - window.left), rect.top - (origin.y - window.top),
          rect.right + (window.right - (origin.x + area.right)), rect.bottom + (window.bottom - (origin.y + area.bottom))};
}

// Follows the mode the renderer reports at this moment, not the one that was asked for, so it must
// be called after a mode change. Windowed placement relies on windowedRect having been filled
// beforehand.
void CMainWnd::PlaceWindow() {
  if (!RendererValid() || !g_render->IsFullscreen()) {
    MoveWindow(windowedRect, true);
    return;
  }
  std::uint32_t width = 0, height = 0, bits = 0;
  g_render->GetModeInfo(width, height, bits);
  long x = 0, y = 0, unused = 0;
  // Without a second interface the origin stays 0,0.
  if (g_render2) g_render2->GetFullscreenOrigin(x, y, unused);
  const int left = static_cast<int>(x);
  const int top = static_cast<int>(y);
  MoveWindow(FrameRectForView({left, top, left + static_cast<int>(width), top + static_cast<int>(height)}), true);
}

void CMainWnd::OnToggleFullscreen() {
  if (!RendererValid()) return;
  const int fullscreen = g_render->IsFullscreen();
  if (fullscreen) {
    TraceMessage("Ready to enter Windowed...\n");
  } else {
    TraceMessage("Ready to enter Fullscreen...\n");
    // The rectangle has to be taken before the flip, because PlaceWindow later moves the window
    // back to it on the way to windowed mode.
    windowedRect = GetWindowRect();
  }
  // GDI mode is switched on around both the flip and the move, and off again whether or not the
  // flip succeeded.
  if (g_view) g_view->SetGdiMode(1);
  KeepResult(g_render->FlipToFullscreen(!fullscreen));
  PlaceWindow();
  if (g_view) g_view->SetGdiMode(0);
  if (g_lastError.code == 0) {
    TraceMessage("Switch succesfull!!!\n");
  } else if (g_render->IsFullscreen()) {
    TraceMessage("%s", g_lastError.text.c_str());
  } else {
    ShowErrorBox("");
  }
  // Cleared once reported, so the result of this switch is not taken for that of a later
  // operation.
  g_lastError = CResult();
}

void CMainWnd::OnEscape() {
  // Escape can leave full screen but never enters it, as the toggle is reached just when the
  // renderer is already there.
  if (RendererValid() && g_render->IsFullscreen()) OnToggleFullscreen();
}

void CMainWnd::OnWindowSize(unsigned id) {
  switch (id) {
    case ID_WINDOW_SIZE_400:
      SetWindowSize(400, 300);
      break;
    case ID_WINDOW_SIZE_640:
      SetWindowSize(640, 480);
      break;
    case ID_WINDOW_SIZE_800:
      SetWindowSize(800, 600);
      break;
    default:
      break;
  }
}

void CMainWnd::SetWindowSize(int width, int height) {
  const RECT current = GetWindowRect();
  const DisplayFacts screen = PrimaryDisplayFacts();
  // The window keeps its centre where the screen allows: one lying at 100..900 has centre 500, so
  // a width of 640 places it at 180..820.
  const auto [left, right] = PlaceSpan((current.left + current.right) / 2, width, screen.width);
  const auto [top, bottom] = PlaceSpan((current.top + current.bottom) / 2, height, screen.height);
  MoveWindow(RECT{left, top, right, bottom}, true);
}

void CMainWnd::OnRenderOptions() {
  if (!RendererValid()) return;
  KeepResult(g_render->CallProperties());
  if (g_lastError.code == 0) return;
  // The fallback line is used just when the failing code has no cause text.
  ShowErrorBox(g_lastError.text.empty() ? "SetRenderOptions: Memory problems..." : "");
}

void CMainWnd::OnScreenSettings() {
  if (!RendererValid()) return;
  std::uint32_t width = 0, height = 0, bits = 0;
  g_render->GetModeInfo(width, height, bits);
  KeepResult(g_render->CallSetup());
  std::uint32_t newWidth = 0, newHeight = 0;
  g_render->GetModeInfo(newWidth, newHeight, bits);
  // The mode is compared before and after the dialog, and the window moves just when width or
  // height changed; a new colour depth alone leaves it in place. This comes before the result
  // check, so a change of size is followed even when the call reports a failure.
  if (newWidth != width || newHeight != height) PlaceWindow();
  if (g_lastError.code == 0) return;
  ShowErrorBox(g_lastError.text.empty() ? "SetScreenOptions: Memory problems..." : "");
}

void CMainWnd::OnRenderEngine() {
  CRenderEngineDlg dialog(ProfileGetString("Settings", "RenderEngine", ""), 1, this);
  // Choosing the engine that is already stored ends here, so the renderer is not torn down for
  // nothing.
  if (dialog.DoModal() != IDOK || dialog.file == dialog.storedFile) return;
  LoadRenderEngine(dialog.file);
}

bool CMainWnd::CreateRenderer(IRender* render, IRender2* render2, const DisplayParameters& display) {
  // The device has to be named before Create, which sets the renderer up.
  if (render2) render2->SetDevice(display.device.c_str());
  KeepResult(render->Create(GetSafeHwnd(), g_view ? g_view->GetSafeHwnd() : nullptr, 0, display.width, display.height,
                            display.bitsPerPixel));
  // The status window is hidden for a full screen display whatever Create returned.
  if (display.fullscreen) HideStartupStatus();
  return g_lastError.code == 0;
}

void CMainWnd::InstallRenderer(IRender* render, IRender2* render2) {
  g_render = render;
  g_render2 = render2;
  if (g_view) g_view->SetRender(render, render2);
  TakeStripCallbacks(render);
}

// The old engine stays loaded until the new one works: its ports are finished on it
// while its code is there, and when the new renderer cannot be created the old one is
// created again with the display it had.
int CMainWnd::LoadRenderEngine(const std::string& file) {
  RenderEngineLibrary engine;
  // A file that cannot be loaded ends the call before the running renderer is touched.
  if (!LoadRenderEngineLibrary(file, engine)) {
    ShowMessageBox(GetSafeHwnd(), "Invalid Render Engine!", ApplicationTitle(), MB_OK | MB_ICONERROR);
    return 0;
  }
  OpenStartupStatus("Initializing Render Engine " + std::string(SplitPathName(file).name));

  DisplayParameters display = ProfileDisplayParameters();
  if (RendererValid()) {
    // A running renderer's own size, depth and mode replace the profile's values, and the
    // remaining fields go back to their defaults.
    display = DisplayParameters{};
    g_render->GetFullModeInfo(display.width, display.height, display.bitsPerPixel);
    display.fullscreen = g_render->IsFullscreen() != 0;
  }
  IRender* oldRender = g_render;
  IRender2* oldRender2 = g_render2;
  if (oldRender) {
    // The view lets go of the renderer before Destroy, so its ports can still end their set-up on
    // a live object.
    if (g_view) g_view->ReleaseRender();
    oldRender->Destroy();
    g_render = nullptr;
  }
  g_render2 = nullptr;

  if (!CreateRenderer(engine.render, engine.render2, display)) {
    // The failed renderer's text is read while it still exists; its Destroy comes after the box.
    // The cause is copied too, since creating the old renderer again overwrites g_lastError.
    const char* text = engine.render->GetLastErrorText();
    const std::string cause = g_lastError.text;
    g_lastError.text.clear();
    ShowErrorBox("Render Creation failed\n" + std::string(text ? text : "") + (cause.empty() ? "" : "\n" + cause));
    engine.render->Destroy();
    if (oldRender) {
      if (CreateRenderer(oldRender, oldRender2, display)) {
        InstallRenderer(oldRender, oldRender2);
      } else {
        // Here both renderer globals stay null, so the commands guarded by RendererValid() do
        // nothing.
        TraceMessage("LoadRenderEngine: the old renderer cannot be created again\n");
        oldRender->Destroy();
      }
    }
    g_lastError = CResult();
    CloseStartupStatus();
    return 0;
  }

  // The old library goes just now, when its renderer is destroyed and the new one works. `engine`
  // gives up its library, which from here on belongs to g_renderLibrary.
  delete g_renderLibrary;
  g_renderLibrary = engine.library.release();
  InstallRenderer(engine.render, engine.render2);
  // Create is not given the full screen flag, so the toggle brings the new renderer into that
  // mode. It works on g_render and therefore has to follow InstallRenderer.
  if (display.fullscreen) OnToggleFullscreen();
  ShowWindowSize();
  UpdateWindow();
  DragAcceptFiles(true);
  // Written on success alone, so an engine that failed to start is not remembered as the choice.
  ProfileWriteString("Settings", "RenderEngine", file);
  CloseStartupStatus();
  return 1;
}
