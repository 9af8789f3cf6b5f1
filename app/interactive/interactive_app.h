// The application object of interactive runs: the window layer's application with the
// program's start-up (document, main window, view, render engine, bus streams), the main
// loop that interleaves window messages, bus cycles and frames, and the shutdown. The
// window part makes one and runs it (VxqRunInteractive).
#pragma once

#include <cstdint>
#include <string>

#include "app/interactive/program_host.h"
#include "ui/resources.h"
#include "ui/win_app.h"

class CViewCommandLineInfo;

class CInteractiveApp : public CWinApp {
 public:
  CInteractiveApp();
  ~CInteractiveApp() override;

  // Start-up; false ends the run (after ExitInstance) with status 1.
  bool InitInstance() override;
  // The main loop; returns ExitInstance's value when WM_QUIT ends it.
  int Run() override;
  // Shutdown of what is left after the main window went; returns the exit status.
  int ExitInstance() override;
  // Waits `seconds` while pumping messages: 1 when the time ran out, 0 when a click, a
  // key or the end of the message loop stopped it. No bus cycle and no frame meanwhile.
  virtual int WaitOrAbort(int seconds);

  // Saves the recent-file list to the profile.
  void SaveRecentFileList() { SaveStdProfileSettings(); }

  // File Open: a file dialog for scene files; the chosen file is opened as the document.
  void OnFileOpen();
  // Help: the program's help file opened with the desktop's viewer.
  void OnHelp();

  // The exit status of the run.
  int exitStatus = 0;

 private:
  bool StartUp();
  // Start-up steps of the windows.
  void TraceMonitors();
  bool CreateWindows();
  void ConnectSceneHooks();
  bool LoadRenderEngine();
  bool CreateRenderer();
  bool OpenCommandLineFiles(const CViewCommandLineInfo& info, const std::string& dataFileBefore);
  void ShowMainWindow(const CViewCommandLineInfo& info);
  // A failed start-up's box, then false.
  bool Fail(const char* text);
  // One drawing step of a loop pass.
  void DrawPass();
  // The idle work with counts 0, 1, 2 ... until it wants no more.
  void RunIdle();

  ProgramHost host_;
  CResourceFile resources_;
  int shownCommand_ = 1;
  std::string engineName_;
  // The help file the program's own settings name (a scene's settings cannot change it).
  std::string programHelpFile_;
};

// The process's application object while it runs, else null.
CInteractiveApp* TheInteractiveApp();

// The multimedia-timer time of the main loop's last pass (0 before the first).
std::uint32_t LastPassTime();
