// The common dialogs: file open/save, colour, print set-up and print. Each one is a
// request that an answerer fills in: tests (and batch runs) install one; with a display
// and no answerer the toolkit's dialog asks the user; without either the dialog is
// cancelled at once with a trace line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win_types.h"

class CWnd;

// File dialog flags.
constexpr unsigned OFN_READONLY = 0x0001;
constexpr unsigned OFN_OVERWRITEPROMPT = 0x0002;
constexpr unsigned OFN_HIDEREADONLY = 0x0004;
constexpr unsigned OFN_NOCHANGEDIR = 0x0008;
constexpr unsigned OFN_ALLOWMULTISELECT = 0x0200;
constexpr unsigned OFN_PATHMUSTEXIST = 0x0800;
constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;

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

class CFileDialog {
 public:
  CFileDialog(bool openFileDialog, const std::string& defaultExtension = {},
              const std::string& fileName = {}, unsigned flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
              const std::string& filter = {}, CWnd* parent = nullptr);

  int DoModal();
  std::string GetPathName() const;  // the first chosen file
  std::string GetFileName() const;
  std::string GetFileExt() const;   // without the '.'
  std::string GetFileTitle() const; // name without extension
  const std::vector<std::string>& GetPaths() const { return answer_.paths; }
  int GetFilterIndex() const { return answer_.filterIndex; }

  CommonDialogRequest m_request;

 private:
  CWnd* parent_;
  CommonDialogAnswer answer_;
};

class CColorDialog {
 public:
  explicit CColorDialog(COLORREF initial = 0, CWnd* parent = nullptr);
  int DoModal();
  COLORREF GetColor() const { return color_; }

 private:
  CWnd* parent_;
  COLORREF color_;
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
