#include "app/view_app.h"

#include "app/scene_save_hooks.h"
#include "app/startup_steps.h"
#include "app/system_description.h"
#include "app/window_part.h"
#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "scene/table/view_layouts.h"

VXQManager* g_manager = nullptr;
CMainModule* g_mainModule = nullptr;
std::string g_programFolder;

const char kUsageText[] =
    "usage: VXQVorlex -o OUTPUT [-rot DEG] [-w N] [-h N] [-rever] [-htm] [-panel] [-g N] SOURCE\n"
    "  SOURCE: a picture, a numbered series (dir/name_01#36.jpg) or a quoted wildcard ('dir/*.jpg')\n"
    "  OUTPUT: .vxq archive, .mov, .jpg or .avi\n";

namespace {

// A box with the error or the warning icon tells of a failure, whatever its caption says
// in whatever language.
bool ReportsFailure(const MessageBoxRequest& box) {
  const unsigned icon = box.flags & MB_ICONMASK;
  return icon == MB_ICONERROR || icon == MB_ICONWARNING;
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

  const std::string currentFolder = CurrentFolder();
  ReadProgramSettings(*g_manager);
  MakeAbsolute(info.fileName, currentFolder);
  MakeAbsolute(info.outputPath, currentFolder);

  // A batch run has nobody to answer a box, also when a display exists.
  WatchBatchBoxes();
  g_manager->setOwner(nullptr);
  RegisterSceneSaveHooks(*g_manager);
  if (!RegisterStreams(true, nullptr, nullptr, exitStatus)) return false;
  PostStartupObjects(*g_manager, this, nullptr, nullptr, info);
  PostBatchJob(*g_manager, info);
  PostFileLoad(*g_manager, info.fileName);
  return true;
}

// Decides what the command line asks for; false when this program ends here. The
// windows are the window part's: an interactive command line is handed to it whole.
bool CViewApp::ParseArguments(const CViewCommandLineInfo& info) {
  switch (ChooseRunMode(info, exitStatus)) {
    case RunMode::kBatch:
      batch = true;
      return true;
    case RunMode::kInteractive:
      exitStatus = RunWindowPart(argc_, argv_);
      return false;
    case RunMode::kEnded:
      break;
  }
  return false;
}

// The monitor lines need the window layer; a batch run traces the memory only.
void CViewApp::TraceMachine() {
  TraceMessage("System memory = %dMb\n", static_cast<int>(ReadPhysicalMemory().totalBytes >> 20));
}

void CViewApp::WatchBatchBoxes() {
  watchingBoxes_ = true;
  previousBoxHandler_ = SetMessageBoxHandler([this](const MessageBoxRequest& box) {
    if (ReportsFailure(box)) boxReportedFailure_ = true;
    return ShowMessageBoxWithoutDisplay(box);
  });
}

int CViewApp::ExitInstance() {
  TraceMessage("ExitInstance of Vistrel\n");
  DeleteBus();
  g_viewItems.clear();
  if (watchingBoxes_) {
    SetMessageBoxHandler(std::move(previousBoxHandler_));
    watchingBoxes_ = false;
  }
  // A box that reported an error or a warning means the work did not go through.
  if (boxReportedFailure_ && exitStatus == kExitDone) exitStatus = kExitFailed;
  return exitStatus;
}
