// Save As: the current scene under a name the user chooses.
#include <filesystem>

#include "app/document/document_error.h"
#include "app/document/view_doc.h"
#include "app/main_window/main_wnd.h"
#include "platform/app_identity.h"
#include "platform/message_box.h"
#include "platform/path_names.h"
#include "ui/common_dialogs.h"
#include "ui/resources.h"

namespace {

constexpr unsigned kSaveAsTitle = 61441;
constexpr unsigned kAllFilesFilter = 61442;

std::string ResourceString(unsigned id, const char* fallback) {
  const std::string text = AfxLoadString(id);
  return text.empty() ? fallback : text;
}

}  // namespace

void CViewDoc::OnFileSaveAs() {
  const std::string filter =
      "VXQ Scene Files (*.vxq)|*.vxq|" + ResourceString(kAllFilesFilter, "All Files (*.*)") + "|*.*||";
  // The dialog asks for no existing file and no overwrite: the name gets its extension
  // only afterwards, so the document asks about the file it will really write.
  CFileDialog dialog(false, {}, {}, OFN_HIDEREADONLY, filter, g_mainWnd);
  dialog.m_request.title = ResourceString(kSaveAsTitle, "Save As");
  if (dialog.DoModal() != IDOK) return;

  // A name without extension is a scene archive, whichever file type was shown.
  std::string path = dialog.GetPathName();
  if (path.empty()) return;
  if (SplitPathName(path).extension.empty()) path += ".vxq";
  std::error_code error;
  if (std::filesystem::exists(path, error) &&
      ShowMessageBox(nullptr, path + " already exists.\nDo you want to replace it?", ApplicationTitle(),
                     MB_YESNO | MB_ICONWARNING) != IDYES) {
    return;
  }
  if (!SaveDocument(path)) ShowDocumentError("Can't save file :\n" + path);
}
