// The application object: builds the process-wide objects at start-up, runs the main
// loop and tears everything down at exit.
//
// This object serves batch runs from the command line: no window is made and the GUI
// toolkit is never loaded. The program hands the source and the output path to the
// authoring plug-in through the bus and runs the loop until ":MAIN.EXIT" ends it; the
// exit status tells how the work went (0 done, 1 failed, 2 usage). Any other command line
// is handed to the window part (app/window_part.h), which runs the interactive program.
#pragma once

#include <cstdint>
#include <string>

#include "app/command_line_info.h"
#include "platform/message_box.h"
#include "platform/win_types.h"

class CMainModule;
class VXQManager;

// Exit statuses of the program.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// A batch run ends by itself when no message has gone over the bus for this long and no
// ":MAIN.EXIT" came: nothing is left that could end it.
constexpr std::uint32_t kBatchIdleLimitMs = 10000;
// A batch pass in which the bus delivered nothing sleeps this long, as a pass with a still
// view does, so a waiting batch run costs almost no processor time.
constexpr std::uint32_t kBatchQuietPassMs = 40;

class CViewApp {
 public:
  CViewApp() = default;
  CViewApp(const CViewApp&) = delete;
  CViewApp& operator=(const CViewApp&) = delete;
  virtual ~CViewApp() = default;

  // The framework's start: InitInstance, then the loop, or ExitInstance at once when
  // start-up failed. Returns the process's exit status.
  int Main(int argc, const char* const* argv);

  // Start-up; false ends the process (after ExitInstance).
  virtual bool InitInstance();
  // The main loop; returns ExitInstance's value when WM_QUIT ends it.
  virtual int Run();
  // Shutdown; returns the exit status.
  virtual int ExitInstance();
  // Waits `seconds` while pumping messages: 1 when the time ran out, 0 when a click, a
  // key or the end of the message loop stopped it.
  virtual int WaitOrAbort(int seconds);

  // One message from the queue into `currentMessage`, dispatched; false for WM_QUIT.
  bool PumpMessage();

  bool batch = false;
  // The last message pumped.
  MSG currentMessage{};
  // The framework's result: the status of the run.
  int exitStatus = kExitDone;

 private:
  // Start-up steps.
  bool ParseArguments(const CViewCommandLineInfo& info);
  void TraceMachine();
  // Shows every box display-less and notes boxes shown with the error or the warning icon.
  void WatchBatchBoxes();
  // After a batch pass: sleeps when the bus was quiet, and ends the run with status 1
  // when it has been quiet too long.
  void EndBatchPass(std::uint32_t deliveredBefore);

  int argc_ = 0;
  const char* const* argv_ = nullptr;
  std::uint32_t lastPassTime_ = 0;
  std::uint32_t lastBusActivity_ = 0;
  bool boxReportedFailure_ = false;
  bool watchingBoxes_ = false;
  MessageBoxHandler previousBoxHandler_;
};

// The process-wide objects (null when absent).
extern VXQManager* g_manager;
extern CMainModule* g_mainModule;
// The program's folder, ending in '/'.
extern std::string g_programFolder;

// The usage lines printed for a command line that cannot be run.
extern const char kUsageText[];
