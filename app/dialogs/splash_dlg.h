// The status window (dialog 153): a modeless window without owner that shows one
// progress text during start-up, pasting and engine loading. Esc in it ends the program.
#pragma once

#include <string>

#include "ui/dialog.h"

class ResourceScope;

// Control id of the status text.
constexpr int IDC_SPLASH_TEXT = 1159;

class CSplashDlg : public CDialog {
 public:
  // Makes and shows the window at once with `text`; without a display none is made
  // and the texts go nowhere.
  explicit CSplashDlg(const std::string& text);

  // The status text.
  void SetText(const std::string& text);

 protected:
  // Esc: when the bus exists, asks it to end the program (":MAIN.EXIT" i32 0), then
  // the window hides.
  void OnCancel() override;

 private:
  CSplashDlg(const ResourceScope& resources, const std::string& text);
};

// The status window of the running operation, null when none is up.
extern CSplashDlg* g_splash;
