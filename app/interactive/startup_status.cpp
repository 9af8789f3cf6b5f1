/*
 * Keeps at most one status window in g_splash, which the other calls test first.
 */
#include "app/interactive/startup_status.h"

#include "app/dialogs/splash_dlg.h"
#include "ui/wnd.h"

void OpenStartupStatus(const std::string& text) {
  if (g_splash) {
    g_splash->SetText(text);
    return;
  }
  g_splash = new CSplashDlg(text);
}

bool SetStartupStatus(const std::string& text) {
  if (!g_splash) return false;
  g_splash->SetText(text);
  return true;
}

void HideStartupStatus() {
  if (g_splash) g_splash->ShowWindow(SW_HIDE);
}

void CloseStartupStatus() {
  CSplashDlg* splash = g_splash;
  if (!splash) return;
  // Cleared before the window is destroyed, so a status call made during destruction finds none.
  g_splash = nullptr;
  splash->DestroyWindow();
  delete splash;
}
