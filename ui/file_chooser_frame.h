// The file chooser's frame (inside the layer): the folder row, the file list, the name
// field and the file types, with the caller's panel beside them. It keeps the chooser's
// state (folder, file type, view mode) and sends the caller its notifications.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "ui/common_dialogs.h"

class wxChoice;
class wxListCtrl;
class wxTextCtrl;
class wxWindow;

// The user SetFileChooserUser installed (empty: real input).
const FileChooserUser& InstalledFileChooserUser();

class FileChooserFrame : public CDialog {
 public:
  FileChooserFrame(CFileDialog& owner, CWnd* parent);
  ~FileChooserFrame() override;

  bool IsOpen() const;  // shown and not ended yet
  const std::string& Folder() const { return folder_; }
  int FilterIndex() const { return filterIndex_ + 1; }
  int ViewMode() const { return viewMode_; }
  std::string NameText() const;

  int ItemCount() const { return static_cast<int>(entries_.size()); }
  std::string ItemName(int index) const;
  bool ItemIsFolder(int index) const;
  int NextSelected(int after) const;
  int FindItem(const std::string& name) const;
  // `byUser`: a click in the list, which also puts the chosen files into the name field.
  bool Select(int index, bool select, bool byUser);
  void ClearSelection(bool byUser);
  void EnsureVisible(int index);

  bool OpenFolder(const std::string& path);
  void ChooseFilter(int index);  // 0-based
  void SetViewMode(int mode);
  void TypeName(const std::string& text);
  // Sends a selection change that waits for the loop now (the user's next action comes
  // after it, as input comes after the events before it).
  void FlushSelectionChange();
  // Runs the installed user, if any, and cancels the chooser when it is left open.
  void RunUser(const FileChooserUser& user);

 protected:
  wxDialog* CreateWxDialog(wxWindow* owner) override;
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  struct Entry {
    std::string name;
    bool folder;
    std::uintmax_t size;
    std::time_t modified;
  };
  struct FileType {
    std::string description;
    std::vector<std::string> patterns;
  };

  void ReadFolder();   // the folder's entries into entries_, then shows them
  // entries_ into the list in the current view mode; a new view of the same entries
  // keeps their selection.
  void ShowEntries(bool keepSelection);
  void ShowFolderPath();
  bool Matches(const std::string& name) const;
  std::string Resolve(const std::string& name) const;
  std::vector<std::string> NamesInField() const;
  void NameFromSelection();
  void ScheduleSelectionChange(bool byUser);
  LRESULT Notify(std::uint32_t code);
  void ConfirmNames();

  CFileDialog& owner_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::vector<FileType> types_;
  int filterIndex_ = 0;
  std::string typedPattern_;  // a wildcard name confirmed in the name field, until the type changes
  std::string folder_;
  int viewMode_ = FILE_VIEW_LIST;
  std::vector<Entry> entries_;
  bool quiet_ = false;  // list events of the layer's own changes are not the user's
  bool selectionChangePending_ = false;
  bool selectionByUser_ = false;  // the pending change has clicks in the list
  std::unique_ptr<CWnd> listWnd_;
  wxWindow* panel_ = nullptr;
  wxListCtrl* list_ = nullptr;
  wxTextCtrl* name_ = nullptr;
  wxChoice* typeChoice_ = nullptr;
  wxChoice* lookIn_ = nullptr;
  wxChoice* views_ = nullptr;
};
