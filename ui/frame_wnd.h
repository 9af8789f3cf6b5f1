// CFrameWnd: a top-level frame with a menu bar from resources, an accelerator table,
// a status bar and the active view. Files dropped on it (DragAcceptFiles) are opened as
// documents. Commands go to the active view (and its document
// and template), then to the frame, then to the application. Popup menus are updated
// through the same route when they open; items nobody handles are disabled. The status
// bar is updated when the application is idle.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/resources.h"
#include "ui/wnd.h"

class CDocument;
class CStatusBar;
class CToolBar;
class CView;
class wxAuiManager;
class wxFrame;
class wxMenuBar;

// What a new frame needs to make its view.
struct CCreateContext {
  CDocument* m_pCurrentDoc = nullptr;
  std::function<CView*()> m_newView;
};

class CFrameWnd : public CWnd {
 public:
  CFrameWnd();
  ~CFrameWnd() override;

  // Creates the hidden frame: title (the template string's first part), menu bar and
  // accelerators of `resourceId`, the client (OnCreateClient), then WM_CREATE.
  // False without a display or when WM_CREATE answers -1.
  virtual bool LoadFrame(unsigned resourceId, CCreateContext* context = nullptr);
  // Makes the view of `context` (the single view); overridden for splitters.
  virtual bool OnCreateClient(CCreateContext* context);
  CView* CreateView(CCreateContext* context, unsigned id = 0xE900);

  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* view, bool notify = true);
  CDocument* GetActiveDocument() const;
  // Sends WM_INITIALUPDATE to the views, activates the first and shows the frame with the
  // application's show command when it is the main window.
  void InitialUpdateFrame(CDocument* document, bool makeVisible);

  // Menu bar: the one of the resource, another one, or none (null removes it).
  wxMenuBar* GetMenuBar() const;
  void SetMenuBar(wxMenuBar* bar);
  void LoadAccelTable(unsigned resourceId);
  void SetAccelerators(std::vector<ACCEL> table) { m_accelerators = std::move(table); }

  // Runs the update route for the status bar and other bars (idle time).
  virtual void OnIdleUpdateCmdUI();
  CStatusBar* GetStatusBar() const { return m_pStatusBar; }
  void SetStatusBar(CStatusBar* bar) { m_pStatusBar = bar; }

  // Docking bars. The frame takes bars on `sides` (CBRS_ALIGN_*); its client fills the
  // rest. A bar docks only on a side both allow (no side: the first it may of top,
  // bottom, left, right), at the end of the side's first row, or in the row of another
  // bar right of it; false leaves it where it was.
  void EnableDocking(std::uint32_t sides);
  bool DockControlBar(CToolBar* bar, std::uint32_t side = 0);
  bool DockControlBarLeftOf(CToolBar* bar, CToolBar* leftOf);
  // Shows or hides a docked bar or the status bar.
  void ShowControlBar(CWnd* bar, bool show);
  // The bars' layout (sides, rows, order, hidden bars, the status bar) in the profile
  // section `profileName`. LoadBarState is false when none was saved there.
  bool SaveBarState(const std::string& profileName) const;
  bool LoadBarState(const std::string& profileName);

  wxFrame* GetWxFrame() const;
  bool OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool query = false) override;
  bool PreTranslateMessage(MSG* msg) override;
  LRESULT DefWindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void PostNcDestroy() override;

  CView* m_pViewActive = nullptr;
  unsigned m_nIDHelp = 0;

 private:
  friend class CToolBar;
  // Takes a bar going away out of the layout.
  void DetachControlBar(CToolBar* bar);
  bool TranslateAccelerator(const MSG& msg);
  void HookMenuEvents();
  void UpdatePopup(class wxMenu* menu);

  std::vector<ACCEL> m_accelerators;
  CStatusBar* m_pStatusBar = nullptr;
  std::unique_ptr<wxAuiManager> m_docking;
  std::uint32_t m_dockSides = 0;
  int m_menuDepth = 0;
};

// The status bar of a frame. Panes are set from command ids; a pane's width is the text
// extent of its id's string unless it stretches.
constexpr unsigned SBPS_NORMAL = 0x0000;
constexpr unsigned SBPS_STRETCH = 0x08000000;
constexpr unsigned ID_SEPARATOR = 0;

class CStatusBar : public CWnd {
 public:
  bool Create(CFrameWnd* frame, unsigned id = 0xE801);
  bool SetIndicators(const unsigned* ids, int count);
  void SetPaneInfo(int index, unsigned id, unsigned style, int width);
  void GetPaneInfo(int index, unsigned& id, unsigned& style, int& width) const;
  bool SetPaneText(int index, const std::string& text);
  std::string GetPaneText(int index) const;
  int CommandToIndex(unsigned id) const;
  int GetCount() const { return static_cast<int>(panes_.size()); }

 private:
  struct Pane {
    unsigned id;
    unsigned style;
    int width;
  };
  void ApplyWidths();
  std::vector<Pane> panes_;
};
