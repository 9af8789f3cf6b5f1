#include "app/view_app.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "app/main_module.h"
#include "app/scene_save_hooks.h"
#include "base/result.h"
#include "base/settings.h"
#include "settings/settings_reader.h"
#include "app/system_description.h"
#include "base/trace.h"
#include "app/version_info.h"
#include "scene/table/view_layouts.h"
#include "bus/vxq_manager.h"
#include "platform/app_identity.h"
#include "platform/ascii_case.h"
#include "platform/profile.h"
#include "platform/program_paths.h"
#include "scene/record_file/file_inp.h"
#include "scene/importer/imp_vxq.h"
#include "vxq/bus_manager.h"

VXQManager* g_manager = nullptr;
CMainModule* g_mainModule = nullptr;
std::string g_programFolder;

const char kUsageText[] =
    "usage: VXQVorlex -o OUTPUT [-rot DEG] [-w N] [-h N] [-rever] [-htm] [-panel] [-g N] SOURCE\n"
    "  SOURCE: a picture, a numbered series (dir/name_01#36.jpg) or a quoted wildcard ('dir/*.jpg')\n"
    "  OUTPUT: .vxq archive, .mov, .jpg or .avi\n";

namespace {

void PostInt(VXQManager& bus, const char* path, std::int32_t value) {
  bus.writePath(path);
  bus.putInt(static_cast<std::uint32_t>(value));
}

void PostString(VXQManager& bus, const char* path, const std::string& text) {
  bus.writePath(path);
  bus.putString(text.c_str());
}

template <typename T>
void PostPointer(VXQManager& bus, const char* path, T* pointer) {
  bus.writePath(path);
  BusPutPointer(bus, pointer);
}

}  // namespace

int CViewApp::Main(int argc, const char* const* argv) {
  argc_ = argc;
  argv_ = argv;
  if (!InitInstance()) return ExitInstance();
  return Run();
}

bool CViewApp::InitInstance() {
  TraceMessage("InitInstance of Vistrel\n");

  CViewCommandLineInfo info;
  ParseCommandLine(info, argc_, argv_);
  if (!ParseArguments(info)) return false;

  g_manager = new VXQManager();
  RecordVersion();
  TraceMachine();

  char folder[4096];
  currentFolder_ = getcwd(folder, sizeof folder) ? folder : "";
  if (currentFolder_.empty() || currentFolder_.back() != '/') currentFolder_ += '/';

  g_programFolder = ProgramFolder();
  ReadSettingsFile((g_programFolder + ProgramBaseName() + ".ini").c_str(), nullptr, SettingsSource::kProgram,
                   g_manager);
  MakeAbsolute(info.fileName);
  MakeAbsolute(info.outputPath);

  // A batch run has nobody to answer a box, also when a display exists.
  WatchBatchBoxes();
  g_manager->setOwner(nullptr);
  RegisterSceneSaveHooks(*g_manager);
  if (!RegisterStreams()) return false;
  PostCommandLine(info);
  return true;
}

// Decides what the command line asks for; false when the program ends here.
bool CViewApp::ParseArguments(CViewCommandLineInfo& info) {
  // Nothing is ever registered with the system, so unregistering is done at once.
  if (info.unreg) {
    exitStatus = kExitDone;
    return false;
  }
  batch = !info.outputPath.empty() && !info.fileName.empty();
  if (info.plainCount > 1) {
    std::fprintf(stderr, "VXQVorlex: one SOURCE only (quote a wildcard so the shell leaves it alone)\n");
  } else if (info.overlong) {
    std::fprintf(stderr, "VXQVorlex: a path is longer than %zu characters\n", CViewCommandLineInfo::kMaxPathLength);
  }
  if (!batch || info.plainCount > 1 || info.overlong) {
    // Only batch runs exist without the window layer.
    std::fputs(kUsageText, stderr);
    exitStatus = kExitUsage;
    return false;
  }
  return true;
}

void CViewApp::RecordVersion() {
  CVersionInfo version;
  version.Open(nullptr);
  const char* description = version.GetString("FileDescription");
  ProfileWriteString("Settings", "Title", description ? description : "");
  ProfileWriteString("Settings", "Version", version.GetVersion());
  if (description) SetApplicationTitle(description);
  TraceMessage("Version %s\n", version.GetVersion().c_str());
}

// The monitor lines need the window layer; a batch run traces the memory only.
void CViewApp::TraceMachine() {
  TraceMessage("System memory = %dMb\n", static_cast<int>(ReadPhysicalMemory().totalBytes >> 20));
}

// A path not starting with '/' is taken as relative to the current folder.
void CViewApp::MakeAbsolute(std::string& path) const {
  if (!path.empty() && path.front() != '/') path = currentFolder_ + path;
}

bool CViewApp::RegisterStreams() {
  g_manager->addStream("FILE", new CFileInp(nullptr));
  CImpVXQ* importer = CreateImpVXQ();
  g_manager->addStream("ImpVXQ", importer);

  for (const CClientRecord& client : g_clients) {
    const std::int32_t result = g_manager->addStream(client.streamName, client.libraryFile);
    g_lastError = CResult(result);
    if (result != 0 && batch) {
      // Without the plug-in nobody would ever end the run.
      std::fprintf(stderr, "VXQVorlex: plug-in stream %s (%s) could not be registered\n", client.streamName,
                   client.libraryFile);
      TraceMessage("Client %s (%s) not registered\n", client.streamName, client.libraryFile);
      exitStatus = kExitFailed;
      return false;
    }
  }

  g_mainModule = new CMainModule(importer, nullptr, batch);
  if (g_manager->addStream("MAIN", g_mainModule) != 0) {
    g_mainModule = nullptr;  // the bus deleted it
    ShowMessageBox(nullptr, "Invalid VXQ!", ApplicationTitle(), MB_OK | MB_ICONERROR);
    exitStatus = kExitFailed;
    return false;
  }
  // The tree stream needs the tree window, which a batch run never has: it is left out.
  return true;
}

void CViewApp::PostCommandLine(const CViewCommandLineInfo& info) {
  VXQManager& bus = *g_manager;
  PostPointer(bus, "MAIN.WINDOW.MAIN", this);
  PostPointer<void>(bus, "MAIN.WINDOW.VIEW", nullptr);
  PostPointer<void>(bus, "MAIN.WINDOW.TOOLBAR", nullptr);

  const struct {
    const char* path;
    int value;
  } numbers[] = {
      {":MAIN.FILE.ROTATE", info.rot},  {":MAIN.FILE.REVERSE", info.rever}, {":MAIN.FILE.GROUP", info.group},
      {":MAIN.FILE.WIDTH", info.width}, {":MAIN.FILE.HEIGHT", info.height},
  };
  for (const auto& number : numbers) {
    if (number.value != 0) PostInt(bus, number.path, number.value);
  }
  PostInt(bus, ":MAIN.FILE.HTML", info.htm);
  PostInt(bus, ":MAIN.FILE.PANEL", info.panel);
  PostString(bus, ":MAIN.FILE.OUTPUT", info.outputPath);
  PostString(bus, ":MAIN.FILE.LOAD", info.fileName);
}

void CViewApp::WatchBatchBoxes() {
  watchingBoxes_ = true;
  previousBoxHandler_ = SetMessageBoxHandler([this](const MessageBoxRequest& box) {
    const std::string caption = AsciiLowerCase(box.caption);
    if (caption.find("error") != std::string::npos || caption.find("warning") != std::string::npos) {
      boxReportedFailure_ = true;
    }
    return ShowMessageBoxWithoutDisplay(box);
  });
}

int CViewApp::ExitInstance() {
  TraceMessage("ExitInstance of Vistrel\n");
  UnregisterSceneSaveHooks();
  // Deleting the bus closes every stream, the MAIN stream last.
  delete g_manager;
  g_manager = nullptr;
  g_mainModule = nullptr;
  g_viewItems.clear();
  if (watchingBoxes_) {
    SetMessageBoxHandler(std::move(previousBoxHandler_));
    watchingBoxes_ = false;
  }
  // A box that reported an error or a warning means the work did not go through.
  if (boxReportedFailure_ && exitStatus == kExitDone) exitStatus = kExitFailed;
  return exitStatus;
}
