#include "app/dialogs/splash_dlg.h"

#include "app/dialogs/dialog_resources.h"
#include "app/view_app.h"
#include "bus/vxq_manager.h"
#include "ui/resources.h"

CSplashDlg* g_splash = nullptr;

namespace {

constexpr unsigned kTemplate = 153;

}  // namespace

CSplashDlg::CSplashDlg(const std::string& text) : CSplashDlg(ResourceScope(DialogResources()), text) {}

// The dialog takes its template from the resource file current while it is built: the
// dialogs' own, for that moment only. Create centres the window on the screen, the
// parent of a window without owner.
CSplashDlg::CSplashDlg(const ResourceScope&, const std::string& text) : CDialog(kTemplate) {
  if (!Create(kTemplate)) return;
  SetText(text);
  ShowWindow(SW_SHOW);
  UpdateWindow();
}

void CSplashDlg::SetText(const std::string& text) {
  if (!GetSafeHwnd()) return;
  SetDlgItemText(IDC_SPLASH_TEXT, text);
  // Start-up keeps the loop busy: the new text is drawn now.
  UpdateWindow();
}

void CSplashDlg::OnCancel() {
  if (g_manager) {
    g_manager->writePath(":MAIN.EXIT");
    g_manager->putInt(0);
  }
  CDialog::OnCancel();
}
