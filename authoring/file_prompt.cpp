// The file prompt of the saving and opening commands: the image chooser, started where
// the user saved or opened last (kept per extension in the profile) with the kind of
// file as its hint, and the "Load Vorlex" and "Open Project" commands built on it.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "base/trace.h"
#include "authoring/chooser_images.h"
#include "authoring/my_message_box.h"
#include "authoring/output_settings.h"
#include "authoring/path_functions.h"
#include "authoring/plugin_state.h"
#include "authoring/vxq_main.h"
#include "authoring/window_part.h"
#include "platform/ascii_case.h"
#include "platform/is_folder.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/program_paths.h"
#include "vxq/bus_status.h"

namespace {

constexpr const char* kSection = "Settings";

// The four forms an object can be saved in, in the order of the output formats.
struct SaveForm {
  const char* ext;
  const char* entry;
};
constexpr SaveForm kSaveForms[] = {
    {".vxq", " VXQ File Format  (*.vxq)"},
    {".mov", " QTVR File Format (*.mov)"},
    {".jpg", " JPEG File Format (*.jpg)"},
    {".avi", " AVI  File Format (*.avi)"},
};

// The name of the folder that holds `path` ("" at the root).
std::string HoldingFolderName(const std::string& path) {
  std::string folder = PathFolder(path);
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return PathBaseName(folder + ".");
}

}  // namespace

int CVXQmain::MyPromptFile(std::string& path, const char* filterName, std::string ext, int open) {
  TraceMessage("MyPromptFile file=%s filt=%s ext=%s open=%d\n", path.c_str(), filterName, ext.c_str(), open);
  // A batch run has nobody to ask.
  if (g_vorlex.batch) return 0;

  // Filter: one entry for opening or a named kind of file; the four object forms for
  // saving an object, the output format's form chosen.
  std::string filter;
  const bool formsOffered = !open && !*filterName;
  if (formsOffered) {
    filterName = "Vorlex Files";
    const int format = ((g_settings.saveFormat % 4) + 4) % 4;
    ext = kSaveForms[format].ext;
    for (const SaveForm& form : kSaveForms) filter += std::string(form.entry) + "|*" + form.ext + "|";
  } else {
    filter = std::string(filterName) + " (*" + ext + ")|*" + ext + "|";
  }
  filter += "|";

  // Start where the last file of this extension went; else in the program's "Project"
  // folder, made for a save when it is missing.
  const std::string stored = ProfileGetString(kSection, "Path" + ext, "");
  std::string folder = PathFolder(stored);
  std::string name = PathBaseName(stored);
  if (!IsFolder(folder) || folder.size() < 5) folder.clear();
  if (folder.empty()) {
    folder = ProgramFolder() + "Project/";
    if (!IsFolder(folder) && (open || mkdir(folder.substr(0, folder.size() - 1).c_str(), 0777) != 0)) folder.clear();
  }
  const std::string givenExt = PathExtUpper(path);
  if ((!open || stored.empty()) && !givenExt.empty() && givenExt != AsciiUpperCase(ext)) {
    if (givenExt != ".VXQ" && givenExt != ".VXP" && givenExt != ".MOV" && givenExt != ".AVI") {
      // Pictures: the object is named after their folder.
      name = HoldingFolderName(path);
      if (name.empty()) folder = PathFolder(path);
    } else {
      folder = PathFolder(path);
      name = PathBaseName(path);
    }
  }
  if (name.empty()) name = "Vorlex";

  // The chooser starts on the filter entry whose pattern matches the start name.
  ChooserRequest request;
  request.open = open != 0;
  request.mustExist = open != 0;
  request.defaultExtension = ext.substr(1);
  request.fileName = name + ext;
  request.folder = folder;
  request.filter = filter;
  request.hint = filterName;
  request.viewKey = "DlgViewMode";
  const ChooserAnswer answer = RunImageChooser(request);
  const int result = answer.result;
  TraceMessage("MyPromptFile.DoModal() Result=%d(%s) Error=%d\n", result, result == IDOK ? "OK" : "CANCEL", 0);
  if (result != IDOK || answer.pathName.empty()) return 0;

  if (formsOffered) {
    const int chosen = answer.filterIndex - 1;
    if (chosen >= 0 && chosen < 4) ext = kSaveForms[chosen].ext;
  }
  const std::string chosen = answer.pathName;
  const std::string chosenExt = PathExt(chosen);
  // A project is only worth opening with its photos.
  if (open && AsciiUpperCase(chosenExt) == ".VXP") {
    ChooserImages photos;
    if (photos.AddArchiveImages(chosen) == 0) {
      return MyMessageBox(kBoxOk, "Error", "    Error loading project. Can't find attached images!   ");
    }
  }
  path = PathFolder(chosen) + PathBaseName(chosen) + (chosenExt.empty() ? ext : chosenExt);
  ProfileWriteString(kSection, "Path" + PathExt(path), path);
  return 1;
}

int CVXQmain::OnFileOpen() { return OpenWithPrompt("Vorlex Files", ".vxq"); }

int CVXQmain::OnProjOpen() { return OpenWithPrompt("Project Files", ".vxp"); }

int CVXQmain::OpenWithPrompt(const char* filterName, const char* ext) {
  if (MyPromptFile(currentFile, filterName, ext, 1) != 1) return BUS_E_EMPTY;
  SendPath(":FILE.LOAD");
  SendText(currentFile.c_str());
  return 0;
}
