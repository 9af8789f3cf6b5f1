/*
 * Runs dialogs loaded from the resource file by template number and turns toolkit events into
 * window messages. DoModal and Create both go through Build, which loads the wxDialog and has
 * AttachControls ready the controls, bind their events and then send WM_INITDIALOG, so the
 * controls exist when OnInitDialog fills them. Clicks come back as WM_COMMAND, and DefWindowProc
 * passes IDOK and IDCANCEL to OnOK and OnCancel, which finish through EndDialog. UpdateData
 * carries values either way through DoDataExchange and turns a failed field into false.
 */
#include "ui/dialog.h"

#include <map>

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include "platform/message_box.h"
#include "ui/data_exchange.h"
#include "ui/display.h"
#include "ui/key_mapping.h"
#include "ui/menu.h"
#include "ui/message_loop.h"
#include "ui/resources.h"
#include "ui/scroll_messages.h"
#include "ui/text_codepage.h"
#include "ui/ui_trace.h"

namespace {

std::map<int, InitDialogHook>& Hooks() {
  static std::map<int, InitDialogHook> hooks;
  return hooks;
}

// Toolkit notifications of controls and the WM_COMMAND codes they become.
struct Notification {
  wxEventType type;
  unsigned code;
};

// Check boxes and radio buttons share BN_CLICKED with push buttons, so a handler tells them apart
// by control id. An event type not listed here sends no WM_COMMAND from AttachControls.
const Notification kNotifications[] = {
    {wxEVT_BUTTON, BN_CLICKED},        {wxEVT_CHECKBOX, BN_CLICKED},
    {wxEVT_RADIOBUTTON, BN_CLICKED},   {wxEVT_TEXT, EN_CHANGE},
    {wxEVT_COMBOBOX, CBN_SELCHANGE},   {wxEVT_CHOICE, CBN_SELCHANGE},
    {wxEVT_COMBOBOX_CLOSEUP, CBN_CLOSEUP}, {wxEVT_LISTBOX, LBN_SELCHANGE},
    {wxEVT_LISTBOX_DCLICK, LBN_DBLCLK},
};

}  // namespace

// Handles count up from 1 and are not reused; as they are the map's keys, hooks run in the order
// they were added.
int AddInitDialogHook(InitDialogHook hook) {
  static int next = 0;
  Hooks()[++next] = std::move(hook);
  return next;
}

void RemoveInitDialogHook(int handle) { Hooks().erase(handle); }

// Since a copy is walked, a hook removed by an earlier one still runs this time, and one added
// meanwhile waits for the next dialog.
void RunInitDialogHooks(CWnd* dialog) {
  const auto hooks = Hooks();  // a hook may remove itself
  for (const auto& hook : hooks) hook.second(dialog);
}

// The resource file current at construction is kept, so a later DoModal or Create loads from it
// even if another has become current since.
CDialog::CDialog(unsigned templateId, CWnd* parent)
    : templateId_(templateId), parent_(parent), resources_(AfxGetResourceFile()) {}

// Derived parts are already gone here, so virtual calls made while the window is destroyed reach
// CDialog's own versions.
CDialog::~CDialog() {
  if (GetSafeHwnd()) DestroyWindow();
}

wxDialog* CDialog::GetWxDialog() const { return dynamic_cast<wxDialog*>(GetWxWindow()); }

// Templates are named by their number in decimal: 130 loads "130". Null without a resource file or
// such a template.
wxDialog* CDialog::CreateWxDialog(wxWindow* owner) {
  wxXmlResource* xrc = resources_ ? resources_->Xrc() : nullptr;
  return xrc ? xrc->LoadDialog(owner, std::to_string(templateId_)) : nullptr;
}

// On success WM_INITDIALOG has already been handled when this returns. `purpose` only describes
// the dialog to EnsureGui.
bool CDialog::Build(CWnd* parent, const char* purpose) {
  const std::string name = std::to_string(templateId_);
  if (!EnsureGui((std::string(purpose) + " " + name).c_str())) return false;
  wxWindow* owner = parent && parent->GetWxWindow() ? parent->GetWxWindow() : nullptr;
  wxDialog* dialog = CreateWxDialog(owner);
  if (!dialog) {
    UiTrace("Dialog " + name + " is not in the resource file");
    return false;
  }
  dialog->Bind(wxEVT_CHAR_HOOK, [this, dialog](wxKeyEvent& event) {
    // Escape acts as a click on IDCANCEL, even in a dialog without that button. Other keys are
    // skipped so that they get their normal handling.
    if (WndFromWx(dialog) != this || event.GetKeyCode() != WXK_ESCAPE) return event.Skip();
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  AttachControls(dialog);
  return true;
}

// Recurses because controls may sit inside panels or other containers at any depth.
void CDialog::PrepareControls(wxWindow* window, const std::map<unsigned, std::uint32_t>& styles) {
  for (wxWindow* control : window->GetChildren()) {
    // The toolkit also lists owned dialogs and frames as children; they are not controls of this
    // template.
    if (control->IsTopLevel()) continue;
    const auto style = styles.find(CommandFromWxId(control->GetId()));
    // Controls with template styles get them now; spins work without a class of the
    // dialog's (they step and fill their buddy).
    if (style != styles.end()) {
      WrapWx(control, style->second);
    } else if (dynamic_cast<wxSpinButton*>(control)) {
      WrapWx(control);
    }
    HookScrollMessages(control, this);
    PrepareControls(control, styles);
  }
}

void CDialog::AttachControls(wxWindow* window) {
  AttachWx(window, false);
  // Only a window made from a template (named by its number) is readied: a window the
  // layer builds itself (a property sheet, the file chooser) holds templates that are
  // readied by their own pages.
  unsigned long templateId = 0;
  bool fromTemplate = false;
  if (resources_ && window->GetName().ToULong(&templateId)) {
    const auto styles = resources_->ControlStyles(static_cast<unsigned>(templateId), &fromTemplate);
    if (fromTemplate) PrepareControls(window, styles);
  }
  for (const Notification& notification : kNotifications) {
    // Command events travel up from a control to its parents, so one binding on the window catches
    // those of nested controls too.
    window->Bind(wxEventTypeTag<wxCommandEvent>(notification.type),
                 [this, window, code = notification.code](wxCommandEvent& event) {
                   if (WndFromWx(window) != this) return event.Skip();
                   const int id = static_cast<int>(CommandFromWxId(event.GetId()));
                   CWnd* control = GetDlgItem(id);
                   if (!control) return event.Skip();  // a control of an inner window
                   SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(code)),
                               reinterpret_cast<LPARAM>(control));
                 });
  }
  // The handlers are bound by now, so an event raised while OnInitDialog fills the controls
  // already arrives as WM_COMMAND.
  SendMessage(WM_INITDIALOG, 0, 0);
  RunInitDialogHooks(this);
}

// Returns -1 when the dialog could not be built, otherwise the value given to EndDialog.
std::intptr_t CDialog::DoModal() {
  if (!Build(parent_, "dialog")) return -1;
  wxDialog* dialog = GetWxDialog();
  modal_ = true;
  dialog->CentreOnScreen();
  // Window messages and timers keep running while the dialog holds the loop; messages
  // to the thread wait for the main loop.
  wxTimer pump;
  pump.Bind(wxEVT_TIMER, [](wxTimerEvent&) { DispatchWindowMessages(); });
  pump.Start(10);
  const std::intptr_t result = dialog->ShowModal();
  pump.Stop();
  modal_ = false;
  // The window goes but the object stays, so callers read results from members; control contents
  // must have been fetched before, as OnOK does with UpdateData.
  DestroyWindow();
  return result;
}

// The number given here replaces the constructor's. The dialog is centred but not shown by this
// call.
bool CDialog::Create(unsigned templateId, CWnd* parent) {
  templateId_ = templateId;
  parent_ = parent;
  if (!Build(parent, "modeless dialog")) return false;
  GetWxDialog()->CentreOnScreen();
  return true;
}

// EndModal is valid only while the modal loop runs, hence both tests. A modeless dialog is merely
// hidden: its result is dropped and its window lives on until destroyed.
void CDialog::EndDialog(std::intptr_t result) {
  wxDialog* dialog = GetWxDialog();
  if (!dialog) return;
  if (modal_ && dialog->IsModal()) {
    dialog->EndModal(static_cast<int>(result));
  } else {
    dialog->Hide();
  }
}

// An override that does not call this one has to call UpdateData(false) itself to fill the
// controls.
bool CDialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

// A field that fails keeps the dialog open, with the focus back on that field.
void CDialog::OnOK() {
  if (UpdateData(true)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Only DataExchangeFailure is turned into false; other exceptions pass through to the caller.
bool CDialog::UpdateData(bool saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const DataExchangeFailure&) {
    return false;
  }
  return true;
}

LRESULT CDialog::DefWindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog() ? 1 : 0;
    case WM_CLOSE:
      // Closing the window takes the same path as Cancel and Escape, so one OnCancel override
      // covers all three.
      OnCancel();
      return 0;
    case WM_COMMAND:
      // The notification code is tested too, so that a text change in a control numbered IDOK does
      // not end the dialog.
      if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDOK) {
        OnOK();
      } else if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDCANCEL) {
        OnCancel();
      }
      return 0;
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

CWnd* CDialog::GetDlgItem(int id) {
  wxWindow* dialog = GetWxWindow();
  wxWindow* control = dialog ? dialog->FindWindow(WxIdFromCommand(static_cast<unsigned>(id))) : nullptr;
  // FindWindow searches nested children but also matches the window it starts from, so the dialog
  // itself is ruled out.
  return control && control != dialog ? WrapWx(control) : nullptr;
}

void CDialog::SetDlgItemText(int id, const std::string& text) {
  if (CWnd* control = GetDlgItem(id)) control->SetWindowText(text);
}

std::string CDialog::GetDlgItemText(int id) {
  CWnd* control = GetDlgItem(id);
  return control ? control->GetWindowText() : std::string();
}

unsigned CDialog::IsDlgButtonChecked(int id) {
  CWnd* control = GetDlgItem(id);
  wxWindow* w = control ? control->GetWxWindow() : nullptr;
  // The toolkit numbers the states 0 clear, 1 checked and 2 undetermined, which are the values
  // returned here, so a cast is enough.
  if (auto* check = dynamic_cast<wxCheckBox*>(w)) return static_cast<unsigned>(check->Get3StateValue());
  if (auto* radio = dynamic_cast<wxRadioButton*>(w)) return radio->GetValue() ? 1 : 0;
  return 0;
}

void CDialog::CheckDlgButton(int id, unsigned check) {
  CWnd* control = GetDlgItem(id);
  wxWindow* w = control ? control->GetWxWindow() : nullptr;
  if (auto* box = dynamic_cast<wxCheckBox*>(w)) {
    if (box->Is3State()) {
      // Values above 2 clear a three-state box, whereas any non-zero value checks a two-state one:
      // 3 gives clear here and checked below.
      box->Set3StateValue(static_cast<wxCheckBoxState>(check > 2 ? 0 : check));
    } else {
      box->SetValue(check != 0);
    }
  } else if (auto* radio = dynamic_cast<wxRadioButton*>(w)) {
    radio->SetValue(check != 0);
  }
}
