// CWinApp: the application object (one per process, constructed before start-up). The
// entry point runs InitInstance, then Run (the message loop) until WM_QUIT, then
// ExitInstance. Its command table ends every command route.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/cmd_target.h"
#include "ui/command_line_info.h"
#include "ui/recent_file_list.h"
#include "platform/win_types.h"

class CDocTemplate;
class CDocument;
class CWnd;

class CWinApp : public CCmdTarget {
 public:
  explicit CWinApp(const std::string& appName = {});
  ~CWinApp() override;

  virtual bool InitInstance() { return true; }
  // The message loop: idle processing while nothing waits, then pump until WM_QUIT.
  virtual int Run();
  // Returns the WM_QUIT code; writes the standard profile settings.
  virtual int ExitInstance();
  // Idle work by count (0 updates the bars); true while more idle work is wanted.
  virtual bool OnIdle(long count);
  // Takes one message: false on WM_QUIT. The message stays in m_msgCur, also when the
  // pre-translate chain (accelerators, filters) took it.
  virtual bool PumpMessage();
  virtual bool PreTranslateMessage(MSG* msg);
  // False for messages after which no idle work is wanted (repeated mouse moves, paint,
  // the blink timer).
  virtual bool IsIdleMessage(const MSG* msg);

  void ParseCommandLine(CCommandLineInfo& info);
  // New document, open the file or unregister; false ends start-up.
  bool ProcessShellCommand(CCommandLineInfo& info);

  void AddDocTemplate(CDocTemplate* docTemplate);
  virtual CDocument* OpenDocumentFile(const std::string& path, bool addToMRU = true);
  void OnFileNew();
  void CloseAllDocuments(bool endSession);
  bool SaveAllModified();

  virtual void AddToRecentFileList(const std::string& path);
  // The recent-file list of `maxFiles` entries, read from "Recent File List".
  void LoadStdProfileSettings(int maxFiles = 4);
  void SaveStdProfileSettings();
  CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }
  void SetRegistryKey(const std::string& key) { m_strRegistryKey = key; }

  void BeginWaitCursor();
  void EndWaitCursor();

  CWnd* m_pMainWnd = nullptr;
  int m_nCmdShow = 1;  // SW_SHOWNORMAL
  MSG m_msgCur{};
  std::string m_strAppName;
  std::string m_strRegistryKey;
  std::vector<std::string> m_arguments;  // after the program name

 protected:
  void OnOpenRecentFile(unsigned id);
  void UpdateRecentFileMenu(CCmdUI* ui);

  std::vector<CDocTemplate*> m_templates;
  std::unique_ptr<CRecentFileList> m_pRecentFileList;
  POINT m_lastMousePoint{-1, -1};
  std::uint32_t m_lastMouseMessage = 0;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

// The process's entry into the application object: runs it and ends the toolkit.
int AfxWinMain(int argc, char** argv);
