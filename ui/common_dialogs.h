// The common dialogs: file open/save, colour, print set-up and print. Each one is a
// request that an answerer fills in: tests (and batch runs) install one; with a display
// and no answerer the toolkit's dialog asks the user; without either the dialog is
// cancelled at once with a trace line.
//
// A file dialog whose caller adds a panel of its own (OFN_ENABLETEMPLATE) or wants its
// events (OFN_ENABLEHOOK) is the layer's file chooser instead: a dialog of the layer's
// controls (folder, file list, name field, file types) with the caller's panel beside
// the list. The caller's CFileDialog object is that panel's window and gets the
// chooser's notifications; the chooser answers its queries while it runs. A test acts
// as its user through SetFileChooserUser; without one, an installed answerer answers
// the chooser's request as it answers the plain dialog (the caller's panel is then
// never made). Without either and without a display it is cancelled at once.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/dialog.h"
#include "platform/win_types.h"

class FileChooserFrame;

// File dialog flags.
constexpr unsigned OFN_READONLY = 0x0001;
constexpr unsigned OFN_OVERWRITEPROMPT = 0x0002;
constexpr unsigned OFN_HIDEREADONLY = 0x0004;
constexpr unsigned OFN_NOCHANGEDIR = 0x0008;
constexpr unsigned OFN_ENABLEHOOK = 0x0020;
constexpr unsigned OFN_ENABLETEMPLATE = 0x0040;
constexpr unsigned OFN_ALLOWMULTISELECT = 0x0200;
constexpr unsigned OFN_PATHMUSTEXIST = 0x0800;
constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;
constexpr unsigned OFN_EXPLORER = 0x00080000;

// The file chooser's notifications (WM_NOTIFY to the caller's panel, lParam an OFNOTIFY).
constexpr std::uint32_t CDN_FIRST = 0u - 601u;
constexpr std::uint32_t CDN_INITDONE = CDN_FIRST;
constexpr std::uint32_t CDN_SELCHANGE = CDN_FIRST - 1;
constexpr std::uint32_t CDN_FOLDERCHANGE = CDN_FIRST - 2;
constexpr std::uint32_t CDN_FILEOK = CDN_FIRST - 5;
constexpr std::uint32_t CDN_TYPECHANGE = CDN_FIRST - 6;

class CFileDialog;
struct OFNOTIFY {
  NMHDR hdr;  // hwndFrom: the chooser's frame
  CFileDialog* dialog;
};

// Controls of the chooser's frame (children of the caller panel's parent).
constexpr int IDC_FILE_TYPE_LABEL = 1089;
constexpr int IDC_FILE_NAME_LABEL = 1090;
constexpr int IDC_LOOK_IN_LABEL = 1091;
constexpr int IDC_FILE_TYPE = 1136;
constexpr int IDC_LOOK_IN = 1137;
constexpr int IDC_FILE_LIST = 1121;
constexpr int IDC_FILE_NAME = 1152;
// A control of the caller's panel with this id marks where the chooser's own controls
// would go; the chooser keeps them beside the panel and hides the marker.
constexpr int IDC_CHOOSER_AREA = 1119;

// The file list's view modes: WM_COMMAND ID_FILE_VIEW_FIRST + mode sent to the list
// switches it, and after every switch (the user's too) the list sends the same command
// to the caller's panel.
constexpr unsigned ID_FILE_VIEW_FIRST = 28713;
constexpr int FILE_VIEW_LARGE_ICONS = 0;
constexpr int FILE_VIEW_SMALL_ICONS = 1;
constexpr int FILE_VIEW_LIST = 2;
constexpr int FILE_VIEW_DETAILS = 3;
constexpr int FILE_VIEW_THUMBNAILS = 4;
constexpr int FILE_VIEW_TILES = 5;
constexpr int FILE_VIEW_MODES = 6;

enum class CommonDialogKind { FileOpen, FileSave, Color, PrintSetup, Print };

struct CommonDialogRequest {
  CommonDialogKind kind;
  std::string title;
  std::string filter;  // "Name|*.ext|Name|*.*||"
  int filterIndex = 1; // 1-based
  std::string folder;
  std::string fileName;
  std::string defaultExtension;
  unsigned flags = 0;
  unsigned templateId = 0;  // the caller's panel (with OFN_ENABLETEMPLATE)
  COLORREF color = 0;
  int fromPage = 1;
  int toPage = 1;
};

struct CommonDialogAnswer {
  int result = 2;  // IDOK or IDCANCEL
  std::vector<std::string> paths;  // absolute
  int filterIndex = 1;
  COLORREF color = 0;
  std::string printerName;
  std::string printToFile;  // a PostScript file instead of a printer
  int copies = 1;
};

using CommonDialogAnswerer = std::function<CommonDialogAnswer(const CommonDialogRequest&)>;
// Installs the answerer; an empty function restores the interactive dialogs. Returns
// the previous one.
CommonDialogAnswerer SetCommonDialogAnswerer(CommonDialogAnswerer answerer);
CommonDialogAnswer RunCommonDialog(const CommonDialogRequest& request, CWnd* parent);

class CFileDialog : public CDialog {
 public:
  CFileDialog(bool openFileDialog, const std::string& defaultExtension = {},
              const std::string& fileName = {}, unsigned flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
              const std::string& filter = {}, CWnd* parent = nullptr);
  ~CFileDialog() override;

  // IDOK or IDCANCEL.
  std::intptr_t DoModal() override;
  std::string GetPathName() const;  // the first chosen file
  std::string GetFileName() const;
  std::string GetFileExt() const;   // without the '.'
  std::string GetFileTitle() const; // name without extension
  const std::vector<std::string>& GetPaths() const { return answer_.paths; }
  // The chosen file type (1-based); while the chooser runs, the one shown.
  int GetFilterIndex() const;

  // While the chooser runs (afterwards they answer empty, -1 or false).
  std::string GetFolderPath() const;  // the folder shown, no '/' at the end but the root's
  std::string GetSpec() const;        // the name field's text
  std::string GetFilePath() const;    // the folder joined with the name field's text
  void SetControlText(int id, const std::string& text);  // a control of the frame
  void HideControl(int id);
  int GetViewMode() const;  // FILE_VIEW_*
  // The file list: folders first, then the files the file type matches, each group
  // sorted by name without case.
  int GetListItemCount() const;
  std::string GetListItemText(int index) const;
  bool IsListItemFolder(int index) const;
  int GetNextSelectedListItem(int after = -1) const;
  int FindListItem(const std::string& name) const;  // the whole name, without case
  // Selection by the caller changes neither the name field nor the focus; the chooser
  // sends CDN_SELCHANGE once the caller's handler has returned.
  bool SelectListItem(int index, bool select = true);
  void ClearListSelection();
  void EnsureListItemVisible(int index);

  // What the user does: the same paths as clicks and keys, with the same events.
  bool UserOpenFolder(const std::string& path);
  bool UserSelect(const std::vector<std::string>& names);  // as clicks in the list
  void UserTypeName(const std::string& text);
  void UserChooseFilter(int index);  // 1-based
  void UserChooseViewMode(int mode);
  void UserPressOK();
  void UserCancel();
  bool IsChooserOpen() const;

  CommonDialogRequest m_request;

 protected:
  // The chooser's WM_NOTIFY: a handler added for its code takes it first, else each code
  // goes to the function below. `result` non-zero after CDN_FILEOK keeps the chooser open.
  bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  virtual void OnInitDone() {}
  virtual void OnFileNameChange() {}
  virtual void OnFolderChange() {}
  virtual void OnTypeChange() {}
  // The user confirmed the names (GetPaths holds them); true refuses them and keeps
  // the chooser open.
  virtual bool OnFileNameOK() { return false; }

 private:
  friend class FileChooserFrame;
  bool UsesChooser() const;
  std::intptr_t RunChooser();

  CWnd* parent_;
  CommonDialogAnswer answer_;
  FileChooserFrame* chooser_ = nullptr;
};

// Acts as the user of a running file chooser: called once the chooser is open and its
// first notifications went out; it works the chooser through its User* functions. A
// chooser the user leaves open is cancelled. An empty function restores real input.
// Returns the previous one.
using FileChooserUser = std::function<void(CFileDialog& chooser)>;
FileChooserUser SetFileChooserUser(FileChooserUser user);

// Colour dialog flag: opened with the custom-colour part shown.
constexpr unsigned CC_FULLOPEN = 0x0002;

class CColorDialog {
 public:
  explicit CColorDialog(COLORREF initial = 0, unsigned flags = 0, CWnd* parent = nullptr);
  int DoModal();
  COLORREF GetColor() const { return color_; }

 private:
  CWnd* parent_;
  COLORREF color_;
  unsigned flags_;
};

class CPrintDialog {
 public:
  explicit CPrintDialog(bool printSetupOnly, CWnd* parent = nullptr);
  int DoModal();
  const std::string& GetPrinterName() const { return answer_.printerName; }
  const std::string& GetPrintToFile() const { return answer_.printToFile; }
  int GetCopies() const { return answer_.copies; }

  CommonDialogRequest m_request;

 private:
  CWnd* parent_;
  CommonDialogAnswer answer_;
};

// The default printer's name (CUPS's default destination), empty when there is none.
std::string DefaultPrinterName();
