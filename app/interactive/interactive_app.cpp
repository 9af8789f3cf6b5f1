#include "app/interactive/interactive_app.h"

#include <vector>

#include "app/command_line_info.h"
#include "app/dialogs/about_dlg.h"
#include "app/dialogs/render_engine_dlg.h"
#include "app/document/view_doc.h"
#include "app/interactive/render_engine.h"
#include "app/interactive/startup_status.h"
#include "app/language/language.h"
#include "app/main_window/main_commands.h"
#include "app/main_window/main_wnd.h"
#include "app/scene_save_hooks.h"
#include "app/startup_steps.h"
#include "app/system_description.h"
#include "app/tree/tree_window.h"
#include "app/view/view_wnd.h"
#include "app/view_app.h"
#include "base/result.h"
#include "base/settings.h"
#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "gfx/ddraw.h"
#include "platform/app_identity.h"
#include "platform/ascii_case.h"
#include "platform/desktop_open.h"
#include "platform/message_box.h"
#include "platform/path_names.h"
#include "platform/program_paths.h"
#include "scene/bridge/scene_hooks.h"
#include "scene/table/view_layouts.h"
#include "ui/command_ids.h"
#include "ui/common_dialogs.h"
#include "ui/display.h"
#include "ui/doc_template.h"
#include "ui/resources.h"

namespace {

CInteractiveApp* g_theApp = nullptr;

// The program's menus, bars and strings, beside the program.
constexpr char kResourceFile[] = "VXQVorlex.xrc";
// The main window's recent-file list holds this many files.
constexpr int kRecentFiles = 9;
// The code the box of a missing main window or view shows.
constexpr std::int32_t kOwnError = static_cast<std::int32_t>(0x8876FFFFu);

void ShowErrorIconBox(const char* text) {
  ShowMessageBox(nullptr, text, ApplicationTitle(), MB_OK | MB_ICONERROR);
}

int CountDriver(GUID*, char*, char*, void* context) {
  ++*static_cast<int*>(context);
  return 1;
}

// Whether the graphics layer offers at least one display driver.
bool GraphicsDriverPresent() {
  int drivers = 0;
  return DirectDrawEnumerateA(CountDriver, &drivers) == DD_OK && drivers > 0;
}

}  // namespace

CInteractiveApp* TheInteractiveApp() { return g_theApp; }

CInteractiveApp::CInteractiveApp() {
  g_theApp = this;
  AddDefaultCommandRange(ID_FILE_OPEN, ID_FILE_OPEN, [this](unsigned) { OnFileOpen(); });
  AddDefaultCommandRange(ID_HELP, ID_DEFAULT_HELP, [this](unsigned) { OnHelp(); });
  AddDefaultCommandRange(ID_APP_ABOUT, ID_APP_ABOUT, [this](unsigned) { CAboutDlg(m_pMainWnd).DoModal(); });
  AddDefaultCommandRange(ID_FILE_PRINT_SETUP, ID_FILE_PRINT_SETUP,
                         [this](unsigned) { CPrintDialog(true, m_pMainWnd).DoModal(); });
}

CInteractiveApp::~CInteractiveApp() {
  if (g_theApp == this) g_theApp = nullptr;
}

bool CInteractiveApp::InitInstance() {
  if (StartUp()) return true;
  // The windows did not come up: the run failed.
  if (exitStatus == kExitDone) exitStatus = kExitFailed;
  return false;
}

bool CInteractiveApp::StartUp() {
  TraceMessage("InitInstance of Vistrel\n");
  CViewCommandLineInfo info;
  std::vector<const char*> argv = {"VXQVorlex"};
  for (const std::string& argument : m_arguments) argv.push_back(argument.c_str());
  ::ParseCommandLine(info, static_cast<int>(argv.size()), argv.data());

  g_manager = new VXQManager();
  SetRegistryKey("CORVANE");
  if (!resources_.Load(ProgramFolder() + kResourceFile)) TraceMessage("Can't read %s\n", kResourceFile);
  AfxSetResourceFile(&resources_);
  RecordVersion();
  m_strAppName = ApplicationTitle();
  TraceMonitors();
  AddDocTemplate(new CSingleDocTemplate(
      kMainResource, [] { return new CViewDoc(); }, [] { return new CMainWnd(); }, [] { return new CViewWnd(); }));

  const std::string currentFolder = CurrentFolder();
  ReadProgramSettings(*g_manager);
  programHelpFile_ = helpFile;
  MakeAbsolute(info.fileName, currentFolder);
  MakeAbsolute(info.outputPath, currentFolder);
  if (!introShow) OpenStartupStatus("");

  if (!CreateWindows()) return false;
  SetLanguage("");
  ConnectSceneHooks();
  g_manager->setOwner(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr);
  RegisterSceneSaveHooks(*g_manager);
  if (!RegisterStreams(false, &host_, &host_, exitStatus)) return false;
  if (splitScr && AddTreeStream(*g_manager) != 0) return Fail("Invalid VXQ!");
  // The document's file type is not registered with the desktop: nothing of the user's
  // desktop settings is written at start-up.
  if (!CreateRenderer()) return false;

  PostStartupObjects(*g_manager, this, g_view, g_mainWnd ? &g_mainWnd->mainToolBar : nullptr, info);
  const std::string dataFileBefore = dataFile;
  if (!OpenCommandLineFiles(info, dataFileBefore)) return false;
  ShowMainWindow(info);
  PostFileLoad(*g_manager, info.fileName);
  return true;
}

void CInteractiveApp::TraceMonitors() {
  const DisplayFacts display = PrimaryDisplayFacts();
  TraceMessage("Number of monitors = %d\n", display.monitors);
  TraceMessage("Primary monitor = %d*%d*%d %dHz\n", display.width, display.height, display.bitsPerPixel,
               display.refreshHz);
  TraceMessage("System memory = %dMb\n", static_cast<int>(ReadPhysicalMemory().totalBytes >> 20));
}

// The render engine, then the document with its main window and view, hidden.
bool CInteractiveApp::CreateWindows() {
  if (!GraphicsDriverPresent()) return Fail("No DirectDraw installed!");
  if (!LoadRenderEngine()) return false;

  SetStartupStatus("Initializing additional modules...");
  SetStartupStatus("Init Main Frame...");
  LoadStdProfileSettings(kRecentFiles);
  shownCommand_ = m_nCmdShow;
  m_nCmdShow = SW_HIDE;
  OnFileNew();
  if (!g_mainWnd || !g_view) {
    g_lastError = CResult(kOwnError);
    ShowErrorBox("Main Window creation failed!");
    return false;
  }
  return true;
}

// The scene's live edits reach the view, the camera list and the loop's clock through
// these while the windows exist.
void CInteractiveApp::ConnectSceneHooks() {
  g_sceneWindowHooks.redraw = [] {
    if (g_view) g_view->Redraw();
  };
  g_sceneWindowHooks.cameraListChanged = [] {
    if (g_mainWnd) g_mainWnd->UpdateCameraList();
  };
  g_sceneWindowHooks.reloadTree = [] {
    if (g_treeWindow) g_treeWindow->Reload();
  };
  g_sceneWindowHooks.refreshHidden = [] {
    if (g_treeWindow) g_treeWindow->RefreshHidden();
  };
  g_sceneWindowHooks.lastPassTime = [] { return LastPassTime(); };
}

bool CInteractiveApp::LoadRenderEngine() {
  std::string title;
  std::string file;
  if (!ChooseStartupRenderEngine(title, file)) return Fail("No Render Engines found!");
  RenderEngineLibrary engine;
  if (!LoadRenderEngineLibrary(file, engine)) return Fail("Invalid Render Engine!");
  g_renderLibrary = engine.library.release();
  g_render = engine.render;
  g_render2 = engine.render2;
  engineName_ = engine.name;
  return true;
}

bool CInteractiveApp::CreateRenderer() {
  SetStartupStatus("Initializing Render Engine " + engineName_);
  const bool fullscreenWish = fullscreenMode != 0;
  const DisplayParameters display = ProfileDisplayParameters();
  if (g_render2) g_render2->SetDevice(display.device.c_str());
  g_lastError = CResult(static_cast<std::int32_t>(g_render->Create(
      m_pMainWnd->GetSafeHwnd(), g_view->GetSafeHwnd(), 0, display.width, display.height, display.bitsPerPixel)));
  if (fullscreenWish) HideStartupStatus();
  if (g_lastError.code != 0) {
    const char* text = g_render->GetLastErrorText();
    ShowErrorBox(std::string("Render Creation failed\n") + (text ? text : ""));
    g_render->Destroy();
    g_render = nullptr;
    return false;
  }
  g_view->SetRender(g_render, g_render2);
  TakeStripCallbacks(g_render);
  if (introShow) WaitOrAbort(static_cast<int>(introTime1));
  if (fullscreenWish) g_mainWnd->SendMessage(WM_COMMAND, ID_VIEW_FULLSCREEN);
  return true;
}

// The framework's shell command, the settings' data file, and the command line's scene.
bool CInteractiveApp::OpenCommandLineFiles(const CViewCommandLineInfo& info, const std::string& dataFileBefore) {
  SetStartupStatus("Processing command parameteres...");
  CCommandLineInfo shell;
  if (!ProcessShellCommand(shell)) {
    ShowErrorBox("Process Shell Command failed");
    return false;
  }
  // A scene settings file read meanwhile may have named another data file. The data file
  // lies in the program's folder; a name leading out of it is not opened.
  const std::string data = PathInsideFolder(dataFile);
  if (!dataFileBefore.empty() && dataFileBefore == dataFile && !data.empty()) OpenDocumentFile(g_programFolder + data);
  const PathNameParts parts = SplitPathName(info.fileName);
  const std::string extension = AsciiUpperCase(parts.extension);
  if (extension == ".VXQ" || extension == ".VXP") {
    SetStartupStatus("Loading " + info.fileName);
    g_programFolder = std::string(parts.folder);
    OpenDocumentFile(info.fileName);
  }
  return true;
}

void CInteractiveApp::ShowMainWindow(const CViewCommandLineInfo& info) {
  if (info.paste) g_mainWnd->PostMessage(WM_COMMAND, ID_EDIT_PASTE);
  g_mainWnd->ShowAndPlace(shownCommand_);
  g_mainWnd->PostViewSize();
  g_mainWnd->UpdateWindow();
  g_mainWnd->DragAcceptFiles(true);
  // Starts a stopped scene; a play the scene's load started goes on.
  if (info.play || autoPlayMode) g_mainWnd->PostMessage(WM_COMMAND, ID_PLAY_AUTO);
  CloseStartupStatus();
}

bool CInteractiveApp::Fail(const char* text) {
  ShowErrorIconBox(text);
  return false;
}

int CInteractiveApp::ExitInstance() {
  TraceMessage("ExitInstance of Vistrel\n");
  g_sceneWindowHooks = {};
  CloseStartupStatus();
  DeleteBus();
  if (CWnd::FromHandle(g_mainWnd)) g_mainWnd->DestroyWindow();
  ReleaseRenderEngine();
  g_viewItems.clear();
  const int result = CWinApp::ExitInstance();
  return exitStatus != 0 ? exitStatus : result;
}

void CInteractiveApp::OnFileOpen() {
  CFileDialog dialog(true, {}, {}, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                     "3D Scene Files (*.vxq)|*.vxq|" + AfxLoadString(61442) + "|*.*||", m_pMainWnd);
  dialog.m_request.title = AfxLoadString(61440);
  if (dialog.DoModal() == IDOK) OpenDocumentFile(dialog.GetPathName());
}

// The help file is named by the program's own settings file only and lies in the program
// folder: a scene's settings cannot make the program open a file of its choosing.
void CInteractiveApp::OnHelp() {
  const std::string name = PathInsideFolder(programHelpFile_);
  if (name.empty()) {
    TraceMessage("OnHelp: no help file in the program folder (%s)\n", programHelpFile_.c_str());
    return;
  }
  const std::string folder = ProgramFolder();
  if (!OpenWithDesktop(folder + name, folder)) {
    TraceMessage("OnHelp: can't open %s\n", name.c_str());
  }
}
