#include "ui/message_box_dialog.h"

#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>

#include "ui/dialog.h"
#include "ui/display.h"
#include "ui/text_codepage.h"
#include "ui/wnd.h"

namespace {

long ButtonStyle(unsigned flags) {
  const unsigned defaultButton = flags & 0xF00;
  switch (flags & 0xF) {
    case MB_OKCANCEL:
      return wxOK | wxCANCEL | (defaultButton == MB_DEFBUTTON2 ? wxCANCEL_DEFAULT : wxOK_DEFAULT);
    case MB_YESNO:
      return wxYES_NO | (defaultButton == MB_DEFBUTTON2 ? wxNO_DEFAULT : wxYES_DEFAULT);
    case MB_YESNOCANCEL:
      return wxYES_NO | wxCANCEL |
             (defaultButton == MB_DEFBUTTON2   ? wxNO_DEFAULT
              : defaultButton == MB_DEFBUTTON3 ? wxCANCEL_DEFAULT
                                               : wxYES_DEFAULT);
    default:
      return wxOK;
  }
}

long IconStyle(unsigned flags) {
  switch (flags & 0xF0) {
    case MB_ICONHAND:
      return wxICON_ERROR;
    case MB_ICONQUESTION:
      return wxICON_QUESTION;
    case MB_ICONEXCLAMATION:
      return wxICON_WARNING;
    case MB_ICONASTERISK:
      return wxICON_INFORMATION;
    default:
      return 0;
  }
}

}  // namespace

int ShowMessageBoxDialog(const MessageBoxRequest& box) {
  if (!EnsureGui("message box")) return ShowMessageBoxWithoutDisplay(box);
  CWnd* owner = CWnd::FromHandle(box.owner);
  wxWindow* parent = owner ? owner->GetHostWx() : nullptr;
  // The layer's own dialog rather than the system's, so its buttons are toolkit windows.
  wxGenericMessageDialog dialog(parent, WxFromAnsi(box.text), WxFromAnsi(box.caption),
                                ButtonStyle(box.flags) | IconStyle(box.flags) | wxCENTRE);
  // A dialog like any other for the hooks (its text is a static text, id 0xFFFF), once
  // its controls are made; it is laid out again for what they changed.
  dialog.Bind(wxEVT_INIT_DIALOG, [&dialog](wxInitDialogEvent& event) {
    event.Skip();
    RunInitDialogHooks(WrapWx(&dialog));
    // The box keeps a title given to it as its caption; the window shows it only so.
    dialog.wxDialog::SetTitle(dialog.GetTitle());
    dialog.Layout();
    dialog.Fit();
    dialog.Centre();
  });
  switch (dialog.ShowModal()) {
    case wxID_YES:
      return IDYES;
    case wxID_NO:
      return IDNO;
    case wxID_CANCEL:
      return IDCANCEL;
    default:
      return IDOK;
  }
}
