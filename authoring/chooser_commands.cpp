// Commands whose first step is the image chooser: a new object from chosen pictures, and
// a panorama or a background picture inserted into the preview. A batch run has nobody
// to choose and never opens the chooser.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/trace.h"
#include "authoring/image_list.h"
#include "authoring/my_message_box.h"
#include "authoring/path_functions.h"
#include "authoring/plugin_state.h"
#include "authoring/vxq_main.h"
#include "authoring/window_part.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/program_paths.h"
#include "vxq/bus_status.h"

namespace {

constexpr const char* kSection = "Settings";

bool IsFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// Runs the chooser for one picture or object file starting at the profile's `startKey`
// and keeps the choice there; "" when cancelled or nothing was chosen.
std::string ChooseOneFile(const char* startKey, const std::string& filter, const char* hint, const char* viewKey) {
  const std::string start = ProfileGetString(kSection, startKey, ProgramFolder());
  ChooserRequest request;
  request.mustExist = true;
  request.fileName = start;
  request.filter = filter;
  request.hint = hint;
  request.viewKey = viewKey;
  const ChooserAnswer answer = RunImageChooser(request);
  std::string path;
  if (answer.result == IDOK && !answer.chosen.empty()) path = answer.chosen.front();
  if (!path.empty()) ProfileWriteString(kSection, startKey, path);
  return path;
}

// Where the new-object chooser starts: the last file opened unless it was an object or
// a project, else the last series; a fresh profile starts in the samples.
std::string NewObjectStartFile() {
  std::string start = ProfileGetString("Recent File List", "File1", "");
  const std::string ext = PathExtUpper(start);
  if (start.empty() || ext == ".VXP" || ext == ".VXQ") start = ProfileGetString(kSection, "FileName", "");
  if (IsFolder(PathFolder(start))) return start;
  std::string folder = ProgramFolder() + "Samples/";
  if (!IsFolder(folder)) folder = CurrentFolder();
  return folder + PathBaseName(start) + PathExt(start);
}

}  // namespace

int CVXQmain::OnFileNew() {
  if (g_vorlex.batch) {
    TraceMessage("OnFileNew: no image chooser in a batch run\n");
    return BUS_E_READ;
  }
  std::string start = NewObjectStartFile();
  for (std::size_t at; (at = start.find("//")) != std::string::npos;) start.erase(at, 1);
  for (;;) {
    std::vector<std::string> preselection;
    ImageRecords listed;
    int rotation = g_vorlex.rotation, reverse = g_vorlex.reverse;
    if (ParseImageList(start, listed, rotation, reverse) == 0) {
      for (const ImageRecord& record : listed) preselection.push_back(record.path);
    }
    ChooserRequest request;
    request.multiSelect = true;
    request.fileName = start;
    request.viewKey = "DlgViewImage";
    request.rotation = rotation;
    request.reverse = reverse;
    request.preselection = preselection;
    const ChooserAnswer answer = RunImageChooser(request);
    if (answer.result != IDOK) return BUS_E_EMPTY;
    const std::vector<std::string>& chosen = answer.chosen;
    if (chosen.empty()) return BUS_E_EMPTY;
    g_vorlex.rotation = answer.rotation & 3;
    g_vorlex.reverse = answer.reverse;

    if (chosen.size() == 1) {
      CImageBuf header;
      const bool wide = header.ReadHeaderOnly(chosen[0].c_str()) &&
                        IsPanoramaSize(header.width, header.height, g_vorlex.rotation);
      if (!wide) {
        const int answer = MyMessageBox(kBoxYesNoCancel, "WARNING",
                                        "                 You select only one image!            \n"
                                        "             For multiple images selection use            \n"
                                        "              Shift or Ctrl button... Try again?           ");
        if (answer == IDCANCEL) return BUS_E_READ;
        if (answer == IDYES) {
          start = chosen[0];
          continue;
        }
      }
    }

    ImageRecords records(chosen.size());
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      const std::string& path = chosen[g_vorlex.reverse ? chosen.size() - 1 - i : i];
      records[i].path = path;
      records[i].name = PathBaseName(path);
    }
    if (ReadImageHeaders(records) == 0) {
      ProfileWriteString(kSection, "FileName", currentFile);
      g_vorlex.panoramaFile.clear();
      g_vorlex.backgroundFile.clear();
      return 0;
    }
    // An unreadable picture emptied the records (its box was shown); else they differ.
    if (records.empty()) return BUS_E_READ;
    if (MyMessageBox(kBoxYesNo, "WARNING",
                     "              You select mixed images!            \n"
                     "                       Try again?           ") != IDYES) {
      return BUS_E_READ;
    }
    start = chosen[0];
  }
}

int CVXQmain::OnPanorama() {
  if (g_vorlex.batch) return BUS_E_EMPTY;
  const std::string path =
      ChooseOneFile("PanoName", "VXQ Panorama (*.vxq)|*.vxq||", "Select Background VXQ Panorama", "DlgViewPano");
  if (path.empty()) return BUS_E_EMPTY;
  g_vorlex.panoramaFile = path;
  g_vorlex.backgroundFile.clear();
  MergeFile(path.c_str());
  return 0;
}

int CVXQmain::OnBackgrnd() {
  if (g_vorlex.batch) return BUS_E_EMPTY;
  const std::string path = ChooseOneFile("BackName", "", "Select Background Image", "DlgViewBack");
  if (path.empty()) return BUS_E_EMPTY;
  g_vorlex.backgroundFile = path;
  g_vorlex.panoramaFile.clear();
  SetBackground(path.c_str());
  return 0;
}
