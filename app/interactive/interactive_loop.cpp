// The main loop of interactive runs: window messages with the bus's delivery and the
// streams' hooks after each, idle processing, one bus cycle and at most one frame per
// pass, paced by short rests so an idle program does not spin.
#include <algorithm>

#include "app/interactive/interactive_app.h"
#include "app/main_window/main_wnd.h"
#include "app/view/view_wnd.h"
#include "app/view_app.h"
#include "app/wait_or_abort.h"
#include "base/result.h"
#include "base/settings.h"
#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "platform/clock.h"
#include "scene/bridge/scene_bridge.h"
#include "ui/command_ids.h"
#include "ui/message_loop.h"

namespace {

// Passes of the loop are at least this far apart.
constexpr std::int32_t kPassMs = 5;
// A pass with nothing to draw rests this long.
constexpr std::uint32_t kStillRestMs = 40;
// The rest after a frame.
constexpr std::uint32_t kFrameRestMs = 1;

std::uint32_t g_lastPassTime = 0;

}  // namespace

std::uint32_t LastPassTime() { return g_lastPassTime; }

void CInteractiveApp::RunIdle() {
  for (long count = 0; OnIdle(count); ++count) {
  }
}

int CInteractiveApp::Run() {
  for (;;) {
    bool idleWanted = false;
    bool firstOfPass = true;
    while (PeekUiMessage(m_msgCur, PM_NOREMOVE)) {
      if (!PumpMessage()) return ExitInstance();
      if (IsIdleMessage(&m_msgCur)) idleWanted = true;
      if (firstOfPass && g_traceLevel >= 2 && m_msgCur.message != WM_MOUSEMOVE) {
        TraceMessage("Message: %s(%d)\n", GetWindowMessageName(m_msgCur.message), static_cast<int>(m_msgCur.wParam));
      }
      firstOfPass = false;
      // The message has been dispatched already; the hooks see it afterwards.
      if (g_view && g_manager) {
        if (m_msgCur.message == WM_KEYDOWN) g_view->Redraw();
        g_manager->handleMessage();
        if (!g_manager->preTranslate(&m_msgCur) && g_view && m_msgCur.message == WM_KEYDOWN) {
          g_view->OnKeyDown(m_msgCur);
        }
      }
    }
    if (idleWanted) RunIdle();

    const std::uint32_t now = TimeMs();
    const auto elapsed = static_cast<std::int32_t>(now - g_lastPassTime);
    g_lastPassTime = now;
    if (elapsed < kPassMs) {
      const auto rest = static_cast<std::uint32_t>(kPassMs - std::max(elapsed, 0));
      SleepMs(rest);
      g_lastPassTime += rest;
    }

    if (g_manager) {
      g_manager->handleCycle();
      g_manager->handleMessage();
    }
    DrawPass();
  }
}

void CInteractiveApp::DrawPass() {
  CViewWnd* view = g_view;
  if (!view || !view->render || !view->render->IsValid()) return;
  if (m_pMainWnd && m_pMainWnd->IsIconic()) return;
  // In full screen only the active view draws (another program may own the screen).
  if (view->render->IsFullscreen() && !view->active) return;

  if (activity >= 2 || (activity == 1 && view->active) || (activity == 0 && view->active && g_playState != 0)) {
    view->Redraw();
  }
  if (view->IsChanged() == 0) {
    SleepMs(kStillRestMs);
    return;
  }
  if (g_playState != 0 && g_mainWnd) g_mainWnd->UpdateFrameSlider();

  g_lastError = view->DrawFrame();
  if (g_lastError.code != 0) {
    ShowErrorBox("Render Frame failed!");
    // The program ends because drawing failed: its status says so.
    exitStatus = kExitFailed;
    if (g_mainWnd) g_mainWnd->PostMessage(WM_COMMAND, ID_APP_EXIT);
  }
  SleepMs(kFrameRestMs);
}

int CInteractiveApp::WaitOrAbort(int seconds) {
  bool idleWanted = false;
  return WaitOrAbortWith(seconds, {[this] { return PeekUiMessage(m_msgCur, PM_NOREMOVE); },
                                   [this, &idleWanted](MSG& taken) {
                                     const bool going = PumpMessage();
                                     taken = m_msgCur;
                                     if (going && IsIdleMessage(&m_msgCur)) idleWanted = true;
                                     return going;
                                   },
                                   [this, &idleWanted] {
                                     if (idleWanted) RunIdle();
                                     idleWanted = false;
                                   }});
}
