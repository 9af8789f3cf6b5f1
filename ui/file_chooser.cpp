// CFileDialog's chooser side: running it, its queries, the user's actions and the
// notifications it hands to the caller's overrides.
#include <utility>

#include "platform/message_box.h"
#include "ui/common_dialogs.h"
#include "ui/display.h"
#include "ui/file_chooser_frame.h"
#include "ui/key_mapping.h"

namespace {

// The static lives inside the function so that it is built on first use, which lets other static
// initialisers install a user early. Reading and replacing both go through this one object.
FileChooserUser& User() {
  static FileChooserUser user;
  return user;
}

}  // namespace

const FileChooserUser& InstalledFileChooserUser() { return User(); }

// Returns the user that was installed before, so a caller can put it back when done.
FileChooserUser SetFileChooserUser(FileChooserUser user) { return std::exchange(User(), std::move(user)); }

CFileDialog::~CFileDialog() = default;

// A template flag without a template id does not count, while the hook flag is enough alone.
bool CFileDialog::UsesChooser() const {
  return (m_request.flags & OFN_ENABLEHOOK) || ((m_request.flags & OFN_ENABLETEMPLATE) && m_request.templateId != 0);
}

// The frame lives on this stack, and chooser_ points to it just for the modal run. The queries and
// User methods test chooser_, so outside that run they fall back to empty results, -1 or false.
std::intptr_t CFileDialog::RunChooser() {
  // Cleared before the early return below, so a run that cannot start does not leave the previous
  // answer behind.
  answer_ = CommonDialogAnswer{};
  const char* kind = m_request.kind == CommonDialogKind::FileOpen ? "file open chooser " : "file save chooser ";
  if (!EnsureGui((kind + std::to_string(m_request.templateId)).c_str())) return IDCANCEL;
  FileChooserFrame frame(*this, parent_);
  chooser_ = &frame;
  const std::intptr_t result = frame.DoModal();
  chooser_ = nullptr;
  // Whatever DoModal returns besides IDOK, a failure value included, is reported as a cancel.
  answer_.result = result == IDOK ? IDOK : IDCANCEL;
  if (answer_.result != IDOK) answer_.paths.clear();
  return answer_.result;
}

bool CFileDialog::IsChooserOpen() const { return chooser_ && chooser_->IsOpen(); }

// Counts from 1. While the chooser runs this is the live choice; afterwards it is the value
// ConfirmNames stored in answer_.
int CFileDialog::GetFilterIndex() const { return chooser_ ? chooser_->FilterIndex() : answer_.filterIndex; }

std::string CFileDialog::GetFolderPath() const { return chooser_ ? chooser_->Folder() : std::string(); }

std::string CFileDialog::GetSpec() const { return chooser_ ? chooser_->NameText() : std::string(); }

// Joins the folder with the raw field text: "a.txt" in "/data" gives "/data/a.txt", and in "/"
// gives "/a.txt". No default extension is added here.
std::string CFileDialog::GetFilePath() const {
  if (!chooser_) return std::string();
  const std::string& folder = chooser_->Folder();
  return (folder == "/" ? folder : folder + "/") + chooser_->NameText();
}

void CFileDialog::SetControlText(int id, const std::string& text) {
  if (chooser_) chooser_->SetDlgItemText(id, text);
}

void CFileDialog::HideControl(int id) {
  if (CWnd* control = chooser_ ? chooser_->GetDlgItem(id) : nullptr) control->ShowWindow(SW_HIDE);
}

int CFileDialog::GetViewMode() const { return chooser_ ? chooser_->ViewMode() : -1; }

int CFileDialog::GetListItemCount() const { return chooser_ ? chooser_->ItemCount() : 0; }

std::string CFileDialog::GetListItemText(int index) const { return chooser_ ? chooser_->ItemName(index) : std::string(); }

bool CFileDialog::IsListItemFolder(int index) const { return chooser_ && chooser_->ItemIsFolder(index); }

int CFileDialog::GetNextSelectedListItem(int after) const { return chooser_ ? chooser_->NextSelected(after) : -1; }

int CFileDialog::FindListItem(const std::string& name) const { return chooser_ ? chooser_->FindItem(name) : -1; }

// Passing false for byUser leaves the name field alone, though a change still leads to a
// CDN_SELCHANGE.
bool CFileDialog::SelectListItem(int index, bool select) { return chooser_ && chooser_->Select(index, select, false); }

void CFileDialog::ClearListSelection() {
  if (chooser_) chooser_->ClearSelection(false);
}

void CFileDialog::EnsureListItemVisible(int index) {
  if (chooser_) chooser_->EnsureVisible(index);
}

// Flushing first makes an earlier selection change reach the caller before the folder change does.
bool CFileDialog::UserOpenFolder(const std::string& path) {
  if (!chooser_) return false;
  chooser_->FlushSelectionChange();
  return chooser_->OpenFolder(path);
}

bool CFileDialog::UserSelect(const std::vector<std::string>& names) {
  if (!chooser_) return false;
  chooser_->FlushSelectionChange();
  if (CWnd* list = chooser_->GetDlgItem(IDC_FILE_LIST)) list->SetFocus();
  chooser_->ClearSelection(true);
  bool found = true;
  // Select stands to the left of && so that names after a missing one are still selected. FindItem
  // gives -1 for a missing name, Select refuses it, and found stays false from then on.
  for (const std::string& name : names) found = chooser_->Select(chooser_->FindItem(name), true, true) && found;
  // Sends the pending change now, so the name field is filled before this returns.
  chooser_->FlushSelectionChange();
  return found;
}

void CFileDialog::UserTypeName(const std::string& text) {
  if (!chooser_) return;
  chooser_->FlushSelectionChange();
  chooser_->TypeName(text);
}

// Takes a 1-based index, as GetFilterIndex returns, while the frame counts from 0.
void CFileDialog::UserChooseFilter(int index) {
  if (!chooser_) return;
  chooser_->FlushSelectionChange();
  chooser_->ChooseFilter(index - 1);
}

void CFileDialog::UserChooseViewMode(int mode) {
  if (!chooser_ || mode < 0 || mode >= FILE_VIEW_MODES) return;
  chooser_->FlushSelectionChange();
  if (CWnd* list = chooser_->GetDlgItem(IDC_FILE_LIST)) {
    // Sent to the list window rather than calling the frame, so it takes the same route as a pick
    // in the view choice.
    list->SendMessage(WM_COMMAND, ID_FILE_VIEW_FIRST + static_cast<unsigned>(mode), 0);
  }
}

// Sends a button click, so the frame's checks run and the chooser may still be open afterwards,
// for example when OnFileNameOK refuses the file.
void CFileDialog::UserPressOK() {
  if (chooser_) chooser_->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(chooser_->GetDlgItem(IDOK)));
}

void CFileDialog::UserCancel() {
  if (chooser_) chooser_->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(chooser_->GetDlgItem(IDCANCEL)));
}

// The base class gets the message first. What it leaves is read as an OFNOTIFY, so lParam must
// point to one, as it does when the frame's Notify sends it.
bool CFileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (CDialog::OnNotify(wParam, lParam, result)) return true;
  const auto* note = reinterpret_cast<const OFNOTIFY*>(lParam);
  *result = 0;
  switch (note->hdr.code) {
    case CDN_INITDONE:
      OnInitDone();
      return true;
    case CDN_SELCHANGE:
      OnFileNameChange();
      return true;
    case CDN_FOLDERCHANGE:
      OnFolderChange();
      return true;
    case CDN_TYPECHANGE:
      OnTypeChange();
      return true;
    // A nonzero result means refusal: ConfirmNames then drops the paths and keeps the dialog open.
    case CDN_FILEOK:
      *result = OnFileNameOK() ? 1 : 0;
      return true;
    default:
      return false;
  }
}
