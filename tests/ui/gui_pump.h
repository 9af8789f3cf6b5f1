// Runs an application's message pump for a while, as its loop would, and ends it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/clock.h"
#include "ui/display.h"
#include "ui/message_loop.h"
#include "ui/win_app.h"
#include "ui/wnd.h"

// Pumps `app`'s messages and the toolkit's events for `ms` milliseconds, or until WM_QUIT.
inline void PumpUiFor(CWinApp& app, std::uint32_t ms) {
  const std::uint32_t end = TimeMs() + ms;
  while (static_cast<std::int32_t>(TimeMs() - end) < 0) {
    while (PeekUiMessage(app.m_msgCur, PM_NOREMOVE)) {
      if (!app.PumpMessage()) return;
    }
    DispatchGuiEvents(5);
  }
}

// Destroys the main window when it is still there, deletes the toolkit windows that went
// (no loop will run to do it), drops the messages left and ends the application.
inline void EndUiApp(std::unique_ptr<CWinApp>& app) {
  if (app && CWnd::FromHandle(app->m_pMainWnd)) app->m_pMainWnd->DestroyWindow();
  DispatchGuiEvents();
  MSG drain;
  while (PeekUiMessage(drain, PM_REMOVE)) {
  }
  app.reset();
}
