// The About box (dialog 164): the program's title and version, and a picture that opens
// the maker's web page. The application's ID_APP_ABOUT runs it modally.
#pragma once

#include "app/dialogs/link_static.h"
#include "ui/dialog.h"

class ResourceScope;

// Control ids of dialog 164.
constexpr int IDC_ABOUT_TITLE = 164;
constexpr int IDC_ABOUT_PICTURE = 1160;

// The web address (without "http://") opened when profile "Settings"/"Link" names none.
inline constexpr char kDefaultAboutLink[] = "www.corvane.com";

class CAboutDlg : public CDialog {
 public:
  explicit CAboutDlg(CWnd* parent = nullptr);

  // Control 164, the program's title and version; null without a window.
  CWnd* TitleText();

  // The picture, which opens "http://" + profile "Settings"/"Link".
  CLinkStatic picture;

 protected:
  bool OnInitDialog() override;

 private:
  CAboutDlg(const ResourceScope& resources, CWnd* parent);
  // Profile "Settings"/"Bitmap": a picture of the resource file, by its number, shown
  // in place of the usual one.
  void ShowProfilePicture();
};
