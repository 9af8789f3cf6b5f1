#include "app/main_window/main_wnd.h"

#include "platform/window_messages.h"

CMainWnd* g_mainWnd = nullptr;

CMainWnd::CMainWnd() { g_mainWnd = this; }

CMainWnd::~CMainWnd() { g_mainWnd = nullptr; }

void CMainWnd::SetStatusText(int pane, const std::string& text) { (void)pane, (void)text; }

void CMainWnd::ShowWindowSize() {}

void CMainWnd::PostViewSize() {}

RECT CMainWnd::FrameRectForView(const RECT& rect) { return rect; }

void CMainWnd::PlaceWindow() {}

void CMainWnd::UpdateCameraList() {}

void CMainWnd::UpdateFrameSlider() {}

int CMainWnd::LoadRenderEngine(const std::string& file) {
  (void)file;
  return 0;
}

bool CMainWnd::PreTranslateMessage(MSG* msg) { return CFrameWnd::PreTranslateMessage(msg); }

bool CMainWnd::OnCreateClient(CCreateContext* context) { return CFrameWnd::OnCreateClient(context); }

void CMainWnd::OnInitMenuPopup(CMenu popup, unsigned index, bool systemMenu) {
  (void)popup, (void)index, (void)systemMenu;
}

void CMainWnd::OnLanguage(unsigned command) { (void)command; }

LRESULT CMainWnd::OnCreate() { return -1; }

LRESULT CMainWnd::OnDestroy() { return 0; }

LRESULT CMainWnd::OnEraseBkgnd() { return 1; }

LRESULT CMainWnd::OnGetMinMaxInfo(MINMAXINFO* info) {
  (void)info;
  return 0;
}

LRESULT CMainWnd::OnMove(int x, int y) {
  (void)x, (void)y;
  return 0;
}

LRESULT CMainWnd::OnActivate(unsigned state) {
  (void)state;
  return 0;
}

LRESULT CMainWnd::OnNcPaint(WPARAM wParam, LPARAM lParam) { return DefWindowProc(WM_NCPAINT, wParam, lParam); }

LRESULT CMainWnd::OnEnterMenuLoop() { return 0; }

LRESULT CMainWnd::OnExitMenuLoop() { return 0; }

void CMainWnd::OnToggleBar(unsigned id) { (void)id; }

void CMainWnd::OnUpdateToggleBar(CCmdUI* ui) { (void)ui; }

void CMainWnd::OnPlay(unsigned id) { (void)id; }

void CMainWnd::OnUpdatePlay(CCmdUI* ui) { (void)ui; }

void CMainWnd::OnToggleFullscreen() {}

void CMainWnd::OnReapplyLanguage() {}

void CMainWnd::OnToggleInfo() {}

void CMainWnd::OnUpdateToggleInfo(CCmdUI* ui) { (void)ui; }

void CMainWnd::OnWindowSize(unsigned id) { (void)id; }

void CMainWnd::SetWindowSize(int width, int height) { (void)width, (void)height; }

void CMainWnd::OnRenderEngine() {}

void CMainWnd::OnEscape() {}

void CMainWnd::OnPluginButton(unsigned id) { (void)id; }

void CMainWnd::OnSceneOptions() {}

void CMainWnd::OnRenderOptions() {}

void CMainWnd::OnScreenSettings() {}

void CMainWnd::OnSelectSource() {}

void CMainWnd::OnUpdateSelectSource(CCmdUI* ui) { (void)ui; }

void CMainWnd::OnAcquire() {}

void CMainWnd::OnUpdateAcquire(CCmdUI* ui) { (void)ui; }

void CMainWnd::OnNetControl() {}

void CMainWnd::OnCameraCloseUp() {}
