#include "app/dialogs/about_dlg.h"

#include <cstdlib>
#include <string>

#include "app/dialogs/dialog_resources.h"
#include "app/version_info.h"
#include "platform/profile.h"
#include "ui/resources.h"

namespace {

constexpr unsigned kTemplate = 164;

// "FileDescription version" of the running program.
std::string ProgramTitle() {
  CVersionInfo info;
  info.Open(nullptr);
  const char* description = info.GetString("FileDescription");
  return std::string(description ? description : "") + " " + info.GetVersion();
}

// The resource number a profile text names; 0 for anything but a plain number.
unsigned ResourceNumber(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) return 0;
  return static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 10));
}

}  // namespace

// The title text has the number of the dialog itself, so a search by id from the dialog
// finds the dialog: its children are asked one by one.
CWnd* CAboutDlg::TitleText() {
  for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    if (child->GetDlgCtrlID() == IDC_ABOUT_TITLE) return child;
  }
  return nullptr;
}

CAboutDlg::CAboutDlg(CWnd* parent) : CAboutDlg(ResourceScope(DialogResources()), parent) {}

// The dialog takes its template from the resource file current while it is built: the
// dialogs' own, for that moment only.
CAboutDlg::CAboutDlg(const ResourceScope&, CWnd* parent) : CDialog(kTemplate, parent) {}

bool CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CWnd* title = TitleText()) title->SetWindowText(ProgramTitle());
  picture.SubclassDlgItem(IDC_ABOUT_PICTURE, this);
  ShowProfilePicture();
  picture.SetLink("http://" + ProfileGetString("Settings", "Link", kDefaultAboutLink));
  return true;
}

void CAboutDlg::ShowProfilePicture() {
  const unsigned id = ResourceNumber(ProfileGetString("Settings", "Bitmap"));
  CResourceFile* resources = Resources();
  HICON replacement = id != 0 && resources ? resources->Icon(id) : nullptr;
  if (replacement) picture.SetIcon(replacement);
}
