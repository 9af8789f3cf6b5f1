/*
 * Runs the application object: start-up, message loop, idle work, and the default file commands,
 * which go to the document templates and the recent-file list. AfxWinMain needs a CWinApp
 * constructed beforehand, because the constructor sets the pointer AfxGetApp answers. Run then
 * alternates idle passes with PumpMessage, which offers a message to the window filters before
 * dispatching it, until no further message is delivered and ExitInstance supplies the result.
 * Opening uses the first template; saving and closing go through all of them.
 */
#include "ui/win_app.h"

#include <wx/menu.h>

#include "platform/message_queue.h"
#include "ui/command_ids.h"
#include "ui/display.h"
#include "ui/doc_template.h"
#include "ui/document.h"
#include "ui/frame_wnd.h"
#include "ui/input_state.h"
#include "ui/menu.h"
#include "ui/message_loop.h"
#include "ui/text_codepage.h"
#include "ui/wnd.h"

namespace {

CWinApp*& TheApp() {
  static CWinApp* app = nullptr;
  return app;
}

constexpr std::uint32_t WM_SYSTIMER = 0x0118;

}  // namespace

CWinApp* AfxGetApp() { return TheApp(); }

CWnd* AfxGetMainWnd() { return TheApp() ? TheApp()->m_pMainWnd : nullptr; }

CWinApp::CWinApp(const std::string& appName) : m_strAppName(appName) {
  TheApp() = this;
  AddDefaultCommandRange(ID_FILE_NEW, ID_FILE_NEW, [this](unsigned) { OnFileNew(); });
  AddDefaultCommandRange(ID_APP_EXIT, ID_APP_EXIT, [this](unsigned) {
    if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE, 0, 0);
  });
  AddDefaultCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16,
                         [this](unsigned id) { OnOpenRecentFile(id); });
  AddDefaultUpdateRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16,
                        [this](CCmdUI* ui) { UpdateRecentFileMenu(ui); });
}

// The templates added with AddDocTemplate are owned here. The pointer is cleared only while it
// still names this object, since a later one may have replaced it.
CWinApp::~CWinApp() {
  for (CDocTemplate* docTemplate : m_templates) delete docTemplate;
  if (TheApp() == this) TheApp() = nullptr;
}

int CWinApp::Run() {
  bool idle = true;
  long idleCount = 0;
  for (;;) {
    // PM_NOREMOVE leaves the message queued for PumpMessage. With an empty queue the base OnIdle
    // gets 0 and asks for another call, then gets 1 and ends the idle pass.
    while (idle && !PeekUiMessage(m_msgCur, PM_NOREMOVE)) {
      if (!OnIdle(idleCount++)) idle = false;
    }
    do {
      if (!PumpMessage()) return ExitInstance();
      if (IsIdleMessage(&m_msgCur)) {
        // The message may have changed what the commands depend on, so counting restarts at 0, the
        // only count at which the base OnIdle refreshes them.
        idle = true;
        idleCount = 0;
      }
    } while (PeekUiMessage(m_msgCur, PM_NOREMOVE));
  }
}

int CWinApp::ExitInstance() {
  SaveStdProfileSettings();
  // The exit code comes from the message last held in m_msgCur, so an override must not fetch
  // messages before calling this.
  return static_cast<int>(m_msgCur.wParam);
}

bool CWinApp::OnIdle(long count) {
  if (count == 0) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd)) frame->OnIdleUpdateCmdUI();
    return true;
  }
  return false;
}

bool CWinApp::PumpMessage() {
  if (!GetUiMessage(m_msgCur)) return false;
  if (!PreTranslateMessage(&m_msgCur)) {
    TranslateMessage(m_msgCur);
    DispatchMessage(m_msgCur);
  }
  return true;
}

bool CWinApp::PreTranslateMessage(MSG* msg) {
  bool mainOffered = false;
  // The filters run from the target window up through its parents, and the first to answer true
  // keeps the message from being translated and dispatched.
  for (CWnd* window = CWnd::FromHandle(msg->hwnd); window; window = window->GetParent()) {
    if (window->PreTranslateMessage(msg)) return true;
    if (window == m_pMainWnd) mainOffered = true;
  }
  // Thread messages and messages of other top-level windows meet the main window's filters.
  return !mainOffered && CWnd::FromHandle(m_pMainWnd) && m_pMainWnd->PreTranslateMessage(msg);
}

bool CWinApp::IsIdleMessage(const MSG* msg) {
  if (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE) {
    // A move repeated at the same point brings no new idle pass: WM_MOUSEMOVE at (10,20) answers
    // true, the same again false, and (11,20) true.
    const bool same = msg->message == m_lastMouseMessage && msg->pt.x == m_lastMousePoint.x &&
                      msg->pt.y == m_lastMousePoint.y;
    m_lastMouseMessage = msg->message;
    m_lastMousePoint = msg->pt;
    return !same;
  }
  return msg->message != WM_PAINT && msg->message != WM_SYSTIMER;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) { info.ParseArguments(m_arguments); }

bool CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      OnFileNew();
      // OnFileNew has no result, so success is judged by whether a main window exists afterwards.
      return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
      return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::FileNothing:
      return true;
    default:
      // Nothing is registered with the desktop, so unregistering ends start-up at once.
      return false;
  }
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) { m_templates.push_back(docTemplate); }

CDocument* CWinApp::OpenDocumentFile(const std::string& path, bool addToMRU) {
  return m_templates.empty() ? nullptr : m_templates.front()->OpenDocumentFile(path, addToMRU);
}

void CWinApp::OnFileNew() {
  if (!m_templates.empty()) m_templates.front()->OpenDocumentFile(std::string());
}

void CWinApp::CloseAllDocuments(bool endSession) {
  for (CDocTemplate* docTemplate : m_templates) docTemplate->CloseAllDocuments(endSession);
}

bool CWinApp::SaveAllModified() {
  for (CDocTemplate* docTemplate : m_templates) {
    // The first refusal stops the round; templates asked earlier keep whatever they have already
    // saved.
    if (!docTemplate->SaveAllModified()) return false;
  }
  return true;
}

void CWinApp::AddToRecentFileList(const std::string& path) {
  if (m_pRecentFileList) m_pRecentFileList->Add(path);
}

void CWinApp::LoadStdProfileSettings(int maxFiles) {
  // Without a positive size the list pointer stays null, which the other recent-file methods take
  // as the feature being off.
  if (maxFiles <= 0) return;
  m_pRecentFileList = std::make_unique<CRecentFileList>("Recent File List", "File%d", maxFiles);
  m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings() {
  if (m_pRecentFileList) m_pRecentFileList->WriteList();
}

void CWinApp::OnOpenRecentFile(unsigned id) {
  if (!m_pRecentFileList) return;
  const int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
  const std::string path = (*m_pRecentFileList)[index];
  if (path.empty()) return;
  // A file that fails to open is dropped from the list so the menu stops offering it.
  if (!OpenDocumentFile(path)) m_pRecentFileList->Remove(index);
}

// The first recent-file item stands for the whole list: the items after it are
// replaced by one item per file, or the item is shown disabled when the list is empty.
void CWinApp::UpdateRecentFileMenu(CCmdUI* ui) {
  if (!ui->m_pMenu || ui->m_nID != ID_FILE_MRU_FILE1 || !m_pRecentFileList) {
    ui->Enable(m_pRecentFileList && (*m_pRecentFileList)[ui->m_nID - ID_FILE_MRU_FILE1].size() > 0);
    return;
  }
  CMenu menu(ui->m_pMenu);
  // Items from an earlier update go first; otherwise each refresh would add the files again.
  for (unsigned id = ID_FILE_MRU_FILE1 + 1; id <= ID_FILE_MRU_FILE16; ++id) menu.DeleteMenu(id, MF_BYCOMMAND);
  if (m_pRecentFileList->GetCount() == 0) {
    ui->Enable(false);
    return;
  }
  for (int i = 0; i < m_pRecentFileList->GetCount(); ++i) {
    // Appended piece by piece: GCC 12 at -O3 falsely warns of overlapping copies in "&" + ...
    std::string text = std::to_string(i + 1);
    // The ampersand makes the first digit the mnemonic, giving "&1 " and then the path for index
    // 0.
    text.insert(text.begin(), '&');
    text += ' ';
    text += (*m_pRecentFileList)[i];
    if (i == 0) {
      ui->SetText(text);
      ui->Enable(true);
    } else {
      // Counting from the first item's position keeps list order: with that item at 5, the third
      // file (i = 2) goes in at 7.
      menu.InsertMenu(static_cast<unsigned>(ui->m_nIndex + i), MF_BYPOSITION, ID_FILE_MRU_FILE1 + i, text);
    }
  }
}

void CWinApp::BeginWaitCursor() { ::BeginWaitCursor(); }

void CWinApp::EndWaitCursor() { ::EndWaitCursor(); }

int AfxWinMain(int argc, char** argv) {
  CWinApp* app = AfxGetApp();
  if (!app) return 1;
  for (int i = 1; i < argc; ++i) app->m_arguments.emplace_back(argv[i]);
  int result = 0;
  if (!app->InitInstance()) {
    // FromHandle guards against a main window that is already gone. ExitInstance still runs after
    // a failed start, so a loaded recent-file list is written back.
    if (CWnd::FromHandle(app->m_pMainWnd)) app->m_pMainWnd->DestroyWindow();
    result = app->ExitInstance();
  } else {
    result = app->Run();
  }
  ShutdownGui();
  return result;
}
