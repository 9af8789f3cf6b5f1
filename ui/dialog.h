// Dialogs from the resource file of the module that makes them: controls keep their
// numeric ids and the template's dialog units. Modal dialogs run the toolkit's modal
// loop (messages of the UI-thread queue wait for the main loop meanwhile); modeless ones
// live beside the frame. Without a display a dialog refuses at once with a trace line:
// DoModal answers -1 and Create false; nothing waits for input.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ui/wnd.h"

class CDataExchange;
class CResourceFile;
class wxDialog;

// Notification codes of WM_COMMAND from controls (high word of wParam).
constexpr unsigned BN_CLICKED = 0;
constexpr unsigned EN_CHANGE = 0x0300;
constexpr unsigned CBN_SELCHANGE = 1;
constexpr unsigned CBN_CLOSEUP = 8;
constexpr unsigned LBN_SELCHANGE = 1;
constexpr unsigned LBN_DBLCLK = 2;

class CDialog : public CWnd {
 public:
  explicit CDialog(unsigned templateId, CWnd* parent = nullptr);
  ~CDialog() override;

  // Runs the dialog modally; the EndDialog result (IDOK, IDCANCEL, ...) or -1 when it
  // could not be shown.
  virtual std::intptr_t DoModal();
  // Makes a modeless dialog (hidden unless the template says visible); false when it
  // could not be made.
  virtual bool Create(unsigned templateId, CWnd* parent = nullptr);
  void EndDialog(std::intptr_t result);

  virtual bool OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange* dx) { (void)dx; }
  // Runs DoDataExchange: reading the controls (true) or filling them (false). False
  // when a field failed its check (its box was shown and it has the focus again).
  bool UpdateData(bool saveAndValidate = true);

  // The control with `id` (a window of this dialog), null when there is none.
  CWnd* GetDlgItem(int id);
  void SetDlgItemText(int id, const std::string& text);
  std::string GetDlgItemText(int id);
  unsigned IsDlgButtonChecked(int id);
  void CheckDlgButton(int id, unsigned check);
  wxDialog* GetWxDialog() const;

  LRESULT DefWindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void PostNcDestroy() override {}
  // The toolkit dialog: the template of the resource file (property sheets make their own).
  virtual wxDialog* CreateWxDialog(wxWindow* owner);
  // Takes over a toolkit window holding controls (the dialog, or a property page's
  // panel): control notifications become WM_COMMAND, then WM_INITDIALOG and the hooks.
  void AttachControls(wxWindow* window);
  CResourceFile* Resources() const { return resources_; }
  unsigned TemplateId() const { return templateId_; }

 private:
  bool Build(CWnd* parent, const char* purpose);
  // Readies the controls inside `window` (made from a template) before WM_INITDIALOG:
  // their template styles, stand-ins for spins, scroll messages of sliders and scroll bars.
  void PrepareControls(wxWindow* window, const std::map<unsigned, std::uint32_t>& styles);

  unsigned templateId_;
  CWnd* parent_;
  CResourceFile* resources_;
  bool modal_ = false;
};

// Called for every dialog after its WM_INITDIALOG, plug-ins' dialogs too (the program's
// translation of dialog texts). Returns a handle for RemoveInitDialogHook.
using InitDialogHook = std::function<void(CWnd* dialog)>;
int AddInitDialogHook(InitDialogHook hook);
void RemoveInitDialogHook(int handle);
// Calls the hooks for a dialog the layer made some other way (the message box).
void RunInitDialogHooks(CWnd* dialog);
