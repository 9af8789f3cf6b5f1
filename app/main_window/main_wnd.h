// The program's frame window: menu, status bar, the main, play and frame toolbars, the
// optional scene tree pane beside the render view, and the commands that act on the
// whole program: play control of the current scene's animation, window sizes, full
// screen, the renderer's option dialogs, the render-engine choice, the scene option
// pages, TWAIN acquisition and the authoring plug-in's buttons ("MAIN.BUTTON"). It keeps
// its placement, bar layout and display mode in the profile. TWAIN is not built yet: its
// menu items stay disabled.
#pragma once

#include <string>

#include "app/interactive/render_engine.h"
#include "app/main_window/play_tool_bar.h"
#include "platform/win_types.h"
#include "vxq/render.h"
#include "ui/cmd_target.h"
#include "ui/combo_box.h"
#include "ui/frame_wnd.h"
#include "ui/menu.h"
#include "ui/slider_ctrl.h"
#include "ui/splitter_wnd.h"
#include "ui/tool_bar.h"

class wxMenuBar;

class CMainWnd : public CFrameWnd {
 public:
  // Sets g_mainWnd.
  CMainWnd();
  // Clears g_mainWnd.
  ~CMainWnd() override;

  // Pane `pane` of the status bar shows `text`, only while the renderer is valid and
  // windowed.
  void SetStatusText(int pane, const std::string& text);
  // Pane 0 shows the window's size.
  void ShowWindowSize();
  // Posts the view's client size as "MAIN.SCREEN.SIZE", then shows the window size.
  void PostViewSize();
  // The frame rectangle that puts the active view's (else the frame's) client area on
  // `rect` (screen coordinates).
  RECT FrameRectForView(const RECT& rect);
  // Windowed: back to the kept rectangle; full screen: over the renderer's mode.
  void PlaceWindow();
  // The camera combo box lists the current desk's cameras and selects the current one.
  void UpdateCameraList();
  // The frame slider follows the current desk's frame range and (windowed) its frame.
  void UpdateFrameSlider();
  // Shows the window. A window without a saved place is then moved so its view's client
  // area is 792 x 594, centred on the screen (only a shown window knows its bars' room).
  void ShowAndPlace(int showCommand);
  // Loads the render plug-in `file` and makes its renderer the program's; 1 on success.
  int LoadRenderEngine(const std::string& file);

  CStatusBar statusBar;      // id 4000: pane 0 the window size, pane 1 status texts
  CToolBar mainToolBar;      // id 4001
  CToolBar playToolBar;      // id 4002, with the camera combo box
  CComboBox cameraCombo;     // id 120
  CPlayToolBar frameBar;     // id 4003, with the frame slider
  CSliderCtrl frameSlider;   // id 32817
  wxMenuBar* menu = nullptr;  // menu 128, kept while it is removed from the frame
  RECT windowedRect{};        // the window's rectangle for windowed mode (screen)
  bool defaultPlace = false;  // no saved place: the view is centred once shown
  CSplitterWnd splitter;      // the scene tree pane beside the view (`splitScr`)
  int m_languageHook = 0;     // the dialog-translation hook, from creation to destruction

 protected:
  // With `splitScr`: the scene tree pane beside the render view; else the single view.
  bool OnCreateClient(CCreateContext* context) override;
  // WM_CREATE: menu, bars, docking, the saved layout and placement, the view's overlay
  // settings. -1 fails the creation.
  LRESULT OnCreate();
  // WM_DESTROY: saves display mode, placement and bar layout; drops the ports and the
  // renderer, the bus manager.
  LRESULT OnDestroy();
  // WM_ERASEBKGND: nothing erased.
  LRESULT OnEraseBkgnd();
  // WM_GETMINMAXINFO: the tracking limits of full screen or windowed mode.
  LRESULT OnGetMinMaxInfo(MINMAXINFO* info);
  // WM_MOVE: passed on to the view.
  LRESULT OnMove(int x, int y);
  // WM_ACTIVATE: the render view becomes or stops being the active view.
  LRESULT OnActivate(unsigned state);
  // WM_NCPAINT: not painted while the renderer draws in full screen.
  LRESULT OnNcPaint(WPARAM wParam, LPARAM lParam);
  // WM_ENTERMENULOOP and WM_EXITMENULOOP: the view in and out of GDI mode.
  LRESULT OnEnterMenuLoop();
  LRESULT OnExitMenuLoop();

  // 4000-4004: the status bar, toolbars and menu bar shown or hidden.
  void OnToggleBar(unsigned id);
  void OnUpdateToggleBar(CCmdUI* ui);
  // 200-206: stop, next, previous, seek to start or end, play forward or backward.
  void OnPlay(unsigned id);
  void OnUpdatePlay(CCmdUI* ui);
  // ID_PLAY_AUTO: a stopped scene starts forward; a running play goes on.
  void OnAutoPlay();
  // 4008: full screen on or off.
  void OnToggleFullscreen();
  // 4019: the view's information overlay on or off.
  void OnToggleInfo();
  void OnUpdateToggleInfo(CCmdUI* ui);
  // 31001-31003: window size 400 x 300, 640 x 480, 800 x 600.
  void OnWindowSize(unsigned id);
  void SetWindowSize(int width, int height);
  // 32825: the render-engine dialog, then LoadRenderEngine.
  void OnRenderEngine();
  // 32826 (Esc): leaves full screen.
  void OnEscape();
  // 33000-33999: "MAIN.BUTTON" with the command id.
  void OnPluginButton(unsigned id);
  // 40021 and 40022: the renderer's properties and screen setup dialogs.
  void OnRenderOptions();
  void OnScreenSettings();
  // 213: ":NETCTRL.RUN" "BOTTOM".
  void OnNetControl();
  // Closing the camera list: the current camera becomes the selection.
  void OnCameraCloseUp();
  // 40020: the Scene Options sheet on the current desk; enabled while there is one.
  void OnSceneOptions();
  void OnUpdateSceneOptions(CCmdUI* ui);

 private:
  // The handlers of the tree pane, the Scene Options sheet and the languages.
  void AddPartHandlers();
  // With `splitScr`: profile "TreeView"/"Width" = the tree column's width; the Nodes
  // page no longer reaches the tree pane.
  void CloseTreePane();
  void CreateBars();
  // A bar of toolbar resource `resource` with the images of bitmap `images`; false when
  // it cannot be made.
  bool CreateBar(CToolBar& bar, unsigned id, unsigned resource, const char* images, const char* title,
                 std::uint32_t sides);
  void ShowBarsAsSettingsSay();
  void RestorePlacement();
  // The frame rectangle that centres a 792 x 594 view on the screen.
  RECT DefaultPlace();
  void SavePlacement();
  // The bar that command `id` (4000-4003) toggles.
  CWnd* BarOf(unsigned id);
  // Creates `render` on this window and its view with `display`; g_lastError holds the
  // result.
  bool CreateRenderer(IRender* render, IRender2* render2, const DisplayParameters& display);
  // The renderer becomes the program's and the view's.
  void InstallRenderer(IRender* render, IRender2* render2);
};

// The frame slider's position for `frame` of a timeline ending at `lastFrame`: the
// frame's whole part taken modulo the last frame (kept non-negative, the fraction kept),
// truncated; 0 for a timeline of one frame (last frame 0).
int FrameSliderPosition(float frame, int lastFrame);

// The one main window, null when there is none.
extern CMainWnd* g_mainWnd;
