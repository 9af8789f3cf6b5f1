/*
 * Runs the frame window from creation to destruction. The constructor ties window messages and
 * command ids to handlers; WM_CREATE then builds the bars and restores the saved layout and
 * rectangle, and WM_DESTROY saves them before the renderer and the bus go. Handlers reach the
 * view, renderer and bus through g_view, g_render and g_manager, testing them for null before use.
 * A window without a usable saved rectangle is placed twice, roughly at creation and finally in
 * ShowAndPlace.
 */
#include "app/main_window/main_wnd.h"

#include "app/interactive/render_engine.h"
#include "app/language/language.h"
#include "app/main_window/main_commands.h"
#include "app/startup_steps.h"
#include "app/view/view_wnd.h"
#include "app/view_app.h"
#include "base/result.h"
#include "base/settings.h"
#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "platform/profile.h"
#include "platform/window_messages.h"
#include "ui/dialog.h"
#include "ui/display.h"
#include "ui/key_mapping.h"
#include "ui/menu.h"
#include "ui/resources.h"

// Set by the constructor and cleared by the destructor.
CMainWnd* g_mainWnd = nullptr;

namespace {

// The saved bar layout's profile section.
constexpr char kBarsSection[] = "Bars\\";
// The main toolbar's buttons and images.
constexpr SIZE kMainButtonSize{55, 38};
constexpr SIZE kImageSize{16, 16};
// A COLORREF holds blue, green and red from the high byte down, so this is pure green.
constexpr COLORREF kImageMask = 0x00FF00;
// The play toolbar's camera list and the frame bar's slider sit on these separators.
constexpr int kCameraComboIndex = 6;
// The index is a button position, not a command id. It has to match the separator's place in
// toolbar resource 138, because SetButtonInfo rewrites whichever button stands there.
constexpr int kCameraComboWidth = 100;
constexpr int kFrameSliderIndex = 1;
constexpr int kFrameSliderWidth = 80;
// A saved window smaller than this, or larger than the screen, is not restored.
constexpr int kSmallestWindow = 256;
// The size of the view, not of the frame; DefaultPlace lets FrameRectForView add the room around
// it.
constexpr int kDefaultViewWidth = 792;
constexpr int kDefaultViewHeight = 594;

}  // namespace

CMainWnd::CMainWnd() {
  TraceMessage("CMainWnd::Constructor\n");
  g_mainWnd = this;
  AddMessage(WM_CREATE, [this](WPARAM, LPARAM) { return OnCreate(); });
  AddMessage(WM_DESTROY, [this](WPARAM, LPARAM) { return OnDestroy(); });
  AddMessage(WM_ERASEBKGND, [this](WPARAM, LPARAM) { return OnEraseBkgnd(); });
  AddMessage(WM_GETMINMAXINFO,
             [this](WPARAM, LPARAM lParam) { return OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); });
  AddMessage(WM_MOVE, [this](WPARAM, LPARAM lParam) {
    // The words are signed: a window 10 pixels left of the origin arrives as 65526 and must become
    // -10.
    return OnMove(static_cast<std::int16_t>(LOWORD(lParam)), static_cast<std::int16_t>(HIWORD(lParam)));
  });
  AddMessage(WM_ACTIVATE, [this](WPARAM wParam, LPARAM) { return OnActivate(LOWORD(wParam)); });
  AddMessage(WM_NCPAINT, [this](WPARAM wParam, LPARAM lParam) { return OnNcPaint(wParam, lParam); });
  AddMessage(WM_ENTERMENULOOP, [this](WPARAM, LPARAM) { return OnEnterMenuLoop(); });
  AddMessage(WM_EXITMENULOOP, [this](WPARAM, LPARAM) { return OnExitMenuLoop(); });

  // Ranges rely on consecutive ids: 4000 to 4004 share this handler, so a new id placed between
  // them would land here too.
  AddCommandRange(ID_VIEW_STATUS_BAR, ID_VIEW_MENU_BAR, [this](unsigned id) { OnToggleBar(id); });
  AddUpdateRange(ID_VIEW_STATUS_BAR, ID_VIEW_MENU_BAR, [this](CCmdUI* ui) { OnUpdateToggleBar(ui); });
  AddCommand(ID_NOTHING, [] {});
  AddCommand(ID_VIEW_FULLSCREEN, [this] { OnToggleFullscreen(); });
  AddCommand(ID_VIEW_INFO, [this] { OnToggleInfo(); });
  AddUpdate(ID_VIEW_INFO, [this](CCmdUI* ui) { OnUpdateToggleInfo(ui); });
  AddCommandRange(ID_WINDOW_SIZE_400, ID_WINDOW_SIZE_800, [this](unsigned id) { OnWindowSize(id); });
  AddCommand(ID_NET_CONTROL, [this] { OnNetControl(); });
  AddCommand(ID_RENDER_ENGINE, [this] { OnRenderEngine(); });
  AddCommand(ID_ESCAPE, [this] { OnEscape(); });
  AddCommand(ID_RENDER_OPTIONS, [this] { OnRenderOptions(); });
  AddCommand(ID_SCREEN_SETTINGS, [this] { OnScreenSettings(); });
  AddCommandRange(ID_PLUGIN_BUTTON_FIRST, ID_PLUGIN_BUTTON_LAST, [this](unsigned id) { OnPluginButton(id); });
  // Covers 200 to 206. ID_PLAY_AUTO is 207, just outside, and has its own handler because it must
  // not stop a running play.
  AddCommandRange(ID_PLAY_STOP, ID_PLAY_REWIND, [this](unsigned id) { OnPlay(id); });
  AddUpdateRange(ID_PLAY_STOP, ID_PLAY_REWIND, [this](CCmdUI* ui) { OnUpdatePlay(ui); });
  AddCommand(ID_PLAY_AUTO, [this] { OnAutoPlay(); });
  AddNotify(IDC_CAMERA_COMBO, CBN_CLOSEUP, [this] { OnCameraCloseUp(); });
  AddPartHandlers();
}

CMainWnd::~CMainWnd() {
  // The test keeps a window that is no longer the registered one from clearing another's pointer.
  if (g_mainWnd == this) g_mainWnd = nullptr;
  TraceMessage("CMainWnd::Destructor\n");
}

LRESULT CMainWnd::OnCreate() {
  // Taken before ShowBarsAsSettingsSay can detach the menu bar; otherwise OnToggleBar would have
  // nothing to put back.
  menu = GetMenuBar();
  CreateBars();
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&playToolBar, CBRS_ALIGN_TOP);
  // Placed relative to the play toolbar, which therefore has to be docked first.
  DockControlBarLeftOf(&frameBar, &playToolBar);
  if (!LoadBarState(kBarsSection)) ShowBarsAsSettingsSay();
  RestorePlacement();
  if (g_view) {
    // The current value serves as the default, so a missing profile entry leaves the view as it
    // is.
    g_view->showInfo = ProfileGetInt("Settings", "ShowInfo", g_view->showInfo);
    g_view->overlayMode = ProfileGetInt("Settings", "ShowMode", g_view->overlayMode);
  }
  m_languageHook = InstallLanguageHook(this);
  return 0;
}

// The result tells only whether the window was created; what loading the buttons and images
// returns is not looked at. Callers add their controls only on true.
bool CMainWnd::CreateBar(CToolBar& bar, unsigned id, unsigned resource, const char* images, const char* title,
                         std::uint32_t sides) {
  if (!bar.CreateEx(this, id)) return false;
  bar.LoadToolBar(resource);
  bar.LoadImages(images, kImageMask);
  bar.SetWindowText(title);
  bar.EnableDocking(sides);
  return true;
}

void CMainWnd::CreateBars() {
  const unsigned panes[] = {IDS_WINDOW_SIZE_PANE, IDS_STATUS_PANE};
  if (statusBar.Create(this, IDW_STATUS_BAR)) {
    statusBar.SetIndicators(panes, 2);
    // Pane 1 stretches over the width that pane 0 leaves, hence the width of 0.
    statusBar.SetPaneInfo(1, IDS_STATUS_PANE, SBPS_STRETCH, 0);
  }

  if (CreateBar(mainToolBar, IDW_MAIN_TOOLBAR, 136, "IDB_MAIN_BAR", "Main Toolbar", CBRS_ALIGN_ANY)) {
    mainToolBar.SetSizes(kMainButtonSize, kImageSize);
    // CreateBar loaded these images before the sizes were set; this load runs with the 16 x 16
    // image size in place.
    mainToolBar.LoadImages("IDB_MAIN_BAR", kImageMask);
  }
  if (CreateBar(playToolBar, IDW_PLAY_TOOLBAR, 138, "138", "Play Toolbar", CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) {
    // The separator becomes a 100-pixel gap carrying the combo box's id, and the combo box is then
    // created at the same index. The list is filled only once cameraCombo is attached to that
    // control.
    playToolBar.SetButtonInfo(kCameraComboIndex, IDC_CAMERA_COMBO, TBBS_SEPARATOR, kCameraComboWidth);
    if (playToolBar.CreateComboBox(kCameraComboIndex, IDC_CAMERA_COMBO, kCameraComboWidth) &&
        cameraCombo.SubclassDlgItem(IDC_CAMERA_COMBO, &playToolBar)) {
      cameraCombo.AddString("No view");
      cameraCombo.SetCurSel(0);
    }
  }
  if (CreateBar(frameBar, IDW_FRAME_BAR, 146, "146", "Frame Bar", CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) {
    frameBar.SetButtonInfo(kFrameSliderIndex, IDC_FRAME_SLIDER, TBBS_SEPARATOR, kFrameSliderWidth);
    if (frameBar.CreateSlider(kFrameSliderIndex, IDC_FRAME_SLIDER, kFrameSliderWidth)) {
      frameSlider.SubclassDlgItem(IDC_FRAME_SLIDER, &frameBar);
    }
  }
}

// Used when no saved bar layout could be loaded; a nonzero setting shows its bar.
void CMainWnd::ShowBarsAsSettingsSay() {
  ShowControlBar(&mainToolBar, barMain != 0);
  ShowControlBar(&playToolBar, barPlay != 0);
  ShowControlBar(&frameBar, barFram != 0);
  ShowControlBar(&statusBar, barStat != 0);
  // Only detaches the menu bar: `menu` still points to it.
  if (!barMenu) SetMenuBar(nullptr);
  DockControlBar(&mainToolBar, CBRS_ALIGN_TOP);
}

// The saved rectangle, unless it is empty, smaller than 256 pixels or larger than the
// screen: then 792 x 594 of view centred on the screen.
void CMainWnd::RestorePlacement() {
  RECT rect{ProfileGetInt("Window", "Left", 0), ProfileGetInt("Window", "Top", 0), ProfileGetInt("Window", "Right", 0),
            ProfileGetInt("Window", "Bottom", 0)};
  const DisplayFacts screen = PrimaryDisplayFacts();
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // Missing entries read as 0, which gives width 0 and so the default place. A width of 255 is
  // refused, while 256 and exactly the screen's width are kept.
  defaultPlace =
      width < kSmallestWindow || height < kSmallestWindow || width > screen.width || height > screen.height;
  if (defaultPlace) rect = DefaultPlace();
  windowedRect = rect;
  MoveWindow(rect, false);
}

// On a 1920 x 1080 screen left is (1920 - 792) / 2 = 564 and top (1080 - 594) / 2 = 243, so the
// view spans 564,243 to 1356,837 and the frame is fitted around it.
RECT CMainWnd::DefaultPlace() {
  const DisplayFacts screen = PrimaryDisplayFacts();
  const int left = (screen.width - kDefaultViewWidth) / 2;
  const int top = (screen.height - kDefaultViewHeight) / 2;
  return FrameRectForView({left, top, left + kDefaultViewWidth, top + kDefaultViewHeight});
}

void CMainWnd::ShowAndPlace(int showCommand) {
  ShowWindow(showCommand);
  // An iconic or zoomed window is left alone with defaultPlace still set, so a later call can
  // place it.
  if (!defaultPlace || IsIconic() || IsZoomed()) return;
  defaultPlace = false;
  // The bars take their room once the window is on the screen.
  DispatchGuiEvents();
  // Computed afresh, since the bars now take up room that the rectangle from RestorePlacement
  // could not allow for.
  windowedRect = DefaultPlace();
  MoveWindow(windowedRect, true);
}

// The order matters: SavePlacement asks the renderer for its mode, so it runs before
// ReleaseRenderEngine, and the view's ports are destroyed before the renderer is released. Default
// handling comes last.
LRESULT CMainWnd::OnDestroy() {
  RemoveLanguageHook(m_languageHook);
  SavePlacement();
  CloseTreePane();
  SaveBarState(kBarsSection);
  if (g_view) g_view->DestroyAllPorts();
  // A menu bar taken off the frame belongs to the window.
  if (GetMenuBar() != menu) DestroyMenuBar(menu);
  menu = nullptr;
  ReleaseRenderEngine();
  g_lastError = CResult();
  DeleteBus();
  return DefWindowProc(WM_DESTROY, 0, 0);
}

void CMainWnd::SavePlacement() {
  RECT rect = GetWindowRect();
  // Without a valid renderer the display entries are not written, so those of an earlier run stay.
  if (g_render && g_render->IsValid()) {
    const int fullscreen = g_render->IsFullscreen();
    ProfileWriteInt("Display", "Fullscreen", fullscreen);
    std::uint32_t width = 0, height = 0, bits = 0;
    g_render->GetFullModeInfo(width, height, bits);
    ProfileWriteInt("Fullscreen", "Width", static_cast<int>(width));
    ProfileWriteInt("Fullscreen", "Height", static_cast<int>(height));
    ProfileWriteInt("Fullscreen", "BPP", static_cast<int>(bits));
    // In full screen the window covers the mode: the windowed rectangle is the one kept.
    if (fullscreen) rect = windowedRect;
  }
  ProfileWriteInt("Window", "Left", rect.left);
  ProfileWriteInt("Window", "Top", rect.top);
  ProfileWriteInt("Window", "Right", rect.right);
  ProfileWriteInt("Window", "Bottom", rect.bottom);
  if (g_view) {
    ProfileWriteInt("Settings", "ShowInfo", g_view->showInfo);
    ProfileWriteInt("Settings", "ShowMode", g_view->overlayMode);
  }
}

// Nonzero tells the system that the background is dealt with, which avoids a flash of background
// colour before the view draws.
LRESULT CMainWnd::OnEraseBkgnd() { return 1; }

LRESULT CMainWnd::OnGetMinMaxInfo(MINMAXINFO* info) {
  if (!info) return 0;
  if (g_render && g_render->IsValid() && g_render->IsFullscreen()) {
    info->ptMaxTrackSize = {1280, 1024};
  } else {
    // The same limit as in RestorePlacement, so a window dragged to its smallest size is still
    // accepted at the next start.
    info->ptMinTrackSize = {kSmallestWindow, kSmallestWindow};
  }
  return 0;
}

LRESULT CMainWnd::OnMove(int x, int y) {
  if (g_view && g_view->GetSafeHwnd()) {
    // Moving the frame leaves the view's position inside it unchanged, so the system sends the
    // view no WM_MOVE of its own. The casts keep the bits of negative values: -10 travels as
    // 0xFFF6. The coordinates are the frame's.
    g_view->SendMessage(WM_MOVE, 0, MAKELPARAM(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)));
  }
  return 0;
}

LRESULT CMainWnd::OnActivate(unsigned state) {
  TraceMessage("CMainWnd::OnActivate(%d)\n", static_cast<int>(state));
  if (state != WA_INACTIVE) {
    // An active view already set is kept; g_view steps in only when there is none, as after a
    // deactivation.
    if (!GetActiveView() && g_view) SetActiveView(g_view);
  } else {
    SetActiveView(nullptr);
  }
  return 0;
}

LRESULT CMainWnd::OnNcPaint(WPARAM wParam, LPARAM lParam) {
  // Skipping the default procedure keeps caption and borders from being drawn over the full-screen
  // picture.
  if (g_view && g_render && g_render->IsValid() && g_render->IsFullscreen()) return 0;
  return DefWindowProc(WM_NCPAINT, wParam, lParam);
}

LRESULT CMainWnd::OnEnterMenuLoop() {
  if (g_view) g_view->SetGdiMode(1);
  return 0;
}

LRESULT CMainWnd::OnExitMenuLoop() {
  if (g_view) g_view->SetGdiMode(0);
  return 0;
}

// Null for any other id, including the menu bar's, which callers handle beforehand.
CWnd* CMainWnd::BarOf(unsigned id) {
  switch (id) {
    case ID_VIEW_STATUS_BAR:
      return &statusBar;
    case ID_VIEW_MAIN_TOOLBAR:
      return &mainToolBar;
    case ID_VIEW_PLAY_TOOLBAR:
      return &playToolBar;
    case ID_VIEW_FRAME_BAR:
      return &frameBar;
    default:
      return nullptr;
  }
}

void CMainWnd::OnToggleBar(unsigned id) {
  if (id == ID_VIEW_MENU_BAR) {
    const bool present = GetMenuBar() != nullptr;
    SetMenuBar(present ? nullptr : menu);
    barMenu = present ? 0 : 1;
    return;
  }
  CWnd* bar = BarOf(id);
  if (!bar || !bar->GetSafeHwnd()) return;
  // Read before ShowControlBar changes it, since the new state is the opposite of what is on
  // screen.
  const bool show = !bar->IsWindowVisible();
  ShowControlBar(bar, show);
  if (id == ID_VIEW_FRAME_BAR) barFram = show ? 1 : 0;
}

void CMainWnd::OnUpdateToggleBar(CCmdUI* ui) {
  if (ui->m_nID == ID_VIEW_MENU_BAR) {
    // Check marks follow what is on screen rather than the settings, so they stay right when a bar
    // was hidden by other means.
    ui->SetCheck(GetMenuBar() != nullptr);
    return;
  }
  CWnd* bar = BarOf(ui->m_nID);
  ui->SetCheck(bar && bar->GetSafeHwnd() && bar->IsWindowVisible());
}

void CMainWnd::OnToggleInfo() {
  if (!g_view) return;
  g_view->showInfo = g_view->showInfo ? 0 : 1;
  g_view->Redraw();
}

void CMainWnd::OnUpdateToggleInfo(CCmdUI* ui) { ui->SetCheck(g_view && g_view->showInfo); }

void CMainWnd::OnPluginButton(unsigned id) {
  if (!g_manager) return;
  // The path opens the message and the values follow in the order the receiver reads them.
  g_manager->writePath("MAIN.BUTTON");
  g_manager->putInt(id);
}

void CMainWnd::OnNetControl() {
  if (!g_manager) return;
  g_manager->writePath(":NETCTRL.RUN");
  g_manager->putString("BOTTOM");
}

void CMainWnd::SetStatusText(int pane, const std::string& text) {
  // Text arriving in full screen or without a valid renderer is dropped, not kept for later.
  if (!g_render || !g_render->IsValid() || g_render->IsFullscreen() || !statusBar.GetSafeHwnd()) return;
  statusBar.SetPaneText(pane, text);
}

void CMainWnd::ShowWindowSize() {
  if (!statusBar.GetSafeHwnd()) return;
  const RECT rect = GetWindowRect();
  // The outer size, borders included: a frame from x 100 to 900 and y 50 to 650 shows " 800 x
  // 600". Unlike SetStatusText, this needs no renderer.
  statusBar.SetPaneText(0, " " + std::to_string(rect.right - rect.left) + " x " + std::to_string(rect.bottom - rect.top));
}

void CMainWnd::PostViewSize() {
  if (g_manager && g_view && g_view->GetSafeHwnd()) {
    const RECT client = g_view->GetClientRect();
    // Width goes before height. The status pane is refreshed below even when there is no bus or
    // view to report.
    g_manager->writePath("MAIN.SCREEN.SIZE");
    g_manager->putInt(static_cast<std::uint32_t>(client.right - client.left));
    g_manager->putInt(static_cast<std::uint32_t>(client.bottom - client.top));
  }
  ShowWindowSize();
}
