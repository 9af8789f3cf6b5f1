/*
 * Turns the file, colour and print dialogs into one exchange: a request goes to RunCommonDialog,
 * and an answer comes back from an installed answerer or from the toolkit's own dialog. The
 * classes fill the request and keep what they need of the answer, so the path getters of
 * CFileDialog have something to read only after DoModal. A file dialog that uses a chooser can
 * take a route of its own instead.
 */
#include "ui/common_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/printdlg.h>

#include "platform/message_box.h"
#include "platform/path_names.h"
#include "ui/display.h"
#include "ui/file_chooser_frame.h"
#include "ui/text_codepage.h"
#include "ui/ui_trace.h"
#include "ui/wnd.h"

namespace {

CommonDialogAnswerer& Answerer() {
  // Made on first use, so it can be installed even while other globals are being set up.
  static CommonDialogAnswerer answerer;
  return answerer;
}

const char* KindName(CommonDialogKind kind) {
  switch (kind) {
    case CommonDialogKind::FileOpen:
      return "file open dialog";
    case CommonDialogKind::FileSave:
      return "file save dialog";
    case CommonDialogKind::Color:
      return "colour dialog";
    case CommonDialogKind::PrintSetup:
      return "print set-up dialog";
    default:
      return "print dialog";
  }
}

CommonDialogAnswer AskFile(const CommonDialogRequest& request, wxWindow* parent) {
  long style = request.kind == CommonDialogKind::FileOpen ? wxFD_OPEN : wxFD_SAVE;
  if (request.flags & OFN_FILEMUSTEXIST) style |= wxFD_FILE_MUST_EXIST;
  if (request.flags & OFN_OVERWRITEPROMPT) style |= wxFD_OVERWRITE_PROMPT;
  if (request.flags & OFN_ALLOWMULTISELECT) style |= wxFD_MULTIPLE;
  // Windows filters end in an extra bar, which the toolkit would read as a further, broken entry:
  // "Text|*.txt||" becomes "Text|*.txt".
  std::string filter = request.filter;
  while (!filter.empty() && filter.back() == '|') filter.pop_back();
  wxFileDialog dialog(parent, WxFromAnsi(request.title), WxFromAnsi(request.folder),
                      WxFromAnsi(request.fileName), WxFromAnsi(filter), style);
  // Requests and answers count filters from 1, the toolkit from 0: 3 is passed as 2 and comes back
  // as 3. A request of 0 selects the first.
  dialog.SetFilterIndex(request.filterIndex > 0 ? request.filterIndex - 1 : 0);
  CommonDialogAnswer answer;
  answer.result = dialog.ShowModal() == wxID_OK ? IDOK : IDCANCEL;
  answer.filterIndex = dialog.GetFilterIndex() + 1;
  wxArrayString paths;
  dialog.GetPaths(paths);
  for (const wxString& path : paths) answer.paths.push_back(AnsiFromWx(path));
  return answer;
}

CommonDialogAnswer AskColor(const CommonDialogRequest& request, wxWindow* parent) {
  wxColourData data;
  // A COLORREF has red in its lowest byte: 0xFF8000 is red 0, green 0x80, blue 0xFF.
  data.SetColour(wxColour(request.color & 0xFF, (request.color >> 8) & 0xFF, (request.color >> 16) & 0xFF));
  data.SetChooseFull((request.flags & CC_FULLOPEN) != 0);
  wxColourDialog dialog(parent, &data);
  CommonDialogAnswer answer;
  answer.result = dialog.ShowModal() == wxID_OK ? IDOK : IDCANCEL;
  const wxColour chosen = dialog.GetColourData().GetColour();
  answer.color = MakeColorRef(chosen.Red(), chosen.Green(), chosen.Blue());
  return answer;
}

CommonDialogAnswer AskPrint(const CommonDialogRequest& request, wxWindow* parent) {
  wxPrintDialogData data;
  // The request's pages are the limits of what the user may enter; the dialog itself starts on all
  // pages.
  data.SetMinPage(request.fromPage);
  data.SetMaxPage(request.toPage);
  data.SetAllPages(true);
  wxPrintDialog dialog(parent, &data);
  CommonDialogAnswer answer;
  answer.result = dialog.ShowModal() == wxID_OK ? IDOK : IDCANCEL;
  const wxPrintData& chosen = dialog.GetPrintDialogData().GetPrintData();
  answer.printerName = AnsiFromWx(chosen.GetPrinterName());
  // Filled in only when printing to a file, so an empty value means a real printer.
  if (chosen.GetPrintMode() == wxPRINT_MODE_FILE) answer.printToFile = AnsiFromWx(chosen.GetFilename());
  answer.copies = chosen.GetNoCopies();
  return answer;
}

}  // namespace

// Answers the one installed before, so that a caller can put it back; an empty answerer brings the
// real dialogs back.
CommonDialogAnswerer SetCommonDialogAnswerer(CommonDialogAnswerer answerer) {
  return std::exchange(Answerer(), std::move(answerer));
}

CommonDialogAnswer RunCommonDialog(const CommonDialogRequest& request, CWnd* parent) {
  // Asked before the GUI is needed, so an answerer also works without a display. It is a copy, so
  // the answerer may install another one while it runs.
  if (const CommonDialogAnswerer answerer = Answerer()) return answerer(request);
  // When no GUI can be had, the caller gets a default-made answer and no dialog.
  if (!EnsureGui(KindName(request.kind))) return CommonDialogAnswer{};
  wxWindow* owner = parent ? parent->GetWxWindow() : nullptr;
  switch (request.kind) {
    case CommonDialogKind::FileOpen:
    case CommonDialogKind::FileSave:
      return AskFile(request, owner);
    case CommonDialogKind::Color:
      return AskColor(request, owner);
    // Print and print set-up share one toolkit dialog.
    default:
      return AskPrint(request, owner);
  }
}

// Has no dialog resource (id 0); it only fills the request, and nothing is shown before DoModal.
CFileDialog::CFileDialog(bool openFileDialog, const std::string& defaultExtension,
                         const std::string& fileName, unsigned flags, const std::string& filter,
                         CWnd* parent)
    : CDialog(0, parent), parent_(parent) {
  m_request.kind = openFileDialog ? CommonDialogKind::FileOpen : CommonDialogKind::FileSave;
  m_request.defaultExtension = defaultExtension;
  m_request.fileName = fileName;
  m_request.flags = flags;
  m_request.filter = filter;
}

std::intptr_t CFileDialog::DoModal() {
  // An installed answerer answers a chooser too unless a test acts as its user.
  if (UsesChooser() && (InstalledFileChooserUser() || !Answerer())) return RunChooser();
  answer_ = RunCommonDialog(m_request, parent_);
  // An OK without a path counts as cancelled, so on this route IDOK means that GetPathName has
  // something to give.
  if (answer_.result == IDOK && answer_.paths.empty()) answer_.result = IDCANCEL;
  return answer_.result;
}

// With several files chosen this is the first of them; empty when there is none.
std::string CFileDialog::GetPathName() const { return answer_.paths.empty() ? std::string() : answer_.paths.front(); }

std::string CFileDialog::GetFileName() const {
  // Held in a local because the parts are views into it; splitting a temporary would leave them
  // dangling.
  const std::string path = GetPathName();
  const PathNameParts parts = SplitPathName(path);
  return std::string(parts.name) + std::string(parts.extension);
}

std::string CFileDialog::GetFileExt() const {
  const std::string path = GetPathName();
  const std::string_view extension = SplitPathName(path).extension;
  // The extension comes with its dot, which is dropped here: ".txt" becomes "txt". Without an
  // extension there is no first character to skip.
  return std::string(extension.empty() ? extension : extension.substr(1));
}

std::string CFileDialog::GetFileTitle() const {
  const std::string path = GetPathName();
  return std::string(SplitPathName(path).name);
}

CColorDialog::CColorDialog(COLORREF initial, unsigned flags, CWnd* parent)
    : parent_(parent), color_(initial), flags_(flags) {}

int CColorDialog::DoModal() {
  CommonDialogRequest request;
  request.kind = CommonDialogKind::Color;
  request.color = color_;
  request.flags = flags_;
  const CommonDialogAnswer answer = RunCommonDialog(request, parent_);
  // Cancelling keeps the colour the dialog was given, so it can be shown again from there.
  if (answer.result == IDOK) color_ = answer.color;
  return answer.result;
}

CPrintDialog::CPrintDialog(bool printSetupOnly, CWnd* parent) : parent_(parent) {
  m_request.kind = printSetupOnly ? CommonDialogKind::PrintSetup : CommonDialogKind::Print;
}

int CPrintDialog::DoModal() {
  answer_ = RunCommonDialog(m_request, parent_);
  // An answer that names neither a printer nor a file means the default printer.
  if (answer_.result == IDOK && answer_.printerName.empty() && answer_.printToFile.empty()) {
    answer_.printerName = DefaultPrinterName();
  }
  return answer_.result;
}

// The PRINTER variable goes first when it is set and not empty; otherwise the print system is
// asked through lpstat. Empty when neither names a printer.
std::string DefaultPrinterName() {
  if (const char* printer = std::getenv("PRINTER"); printer && *printer) return printer;
  FILE* pipe = popen("lpstat -d 2>/dev/null", "r");
  if (!pipe) return std::string();
  std::string text;
  char chunk[256];
  // Reads until the pipe ends, so output longer than one chunk is still taken whole.
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, n);
  pclose(pipe);
  // "system default destination: NAME"
  const std::size_t colon = text.find("destination:");
  // Without a default printer lpstat prints a line that lacks the colon, and the search ends here.
  if (colon == std::string::npos) return std::string();
  // 12 is the length of "destination:". From "system default destination: Office" and its line end
  // this leaves " Office" with the line end, and the two erases trim it to "Office". If only
  // blanks follow, the first erase empties the text and the second does nothing.
  std::string name = text.substr(colon + 12);
  name.erase(0, name.find_first_not_of(" \t"));
  name.erase(name.find_last_not_of(" \t\r\n") + 1);
  return name;
}
