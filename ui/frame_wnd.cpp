/*
 * Builds frames from resources and turns menu events, accelerator keys and idle time into messages
 * and command updates. LoadFrame has to run first, as it attaches the toolkit window and hooks the
 * menu events that the rest depends on. Commands and update queries meet in OnCmdMsg, whose first
 * stop is the active view, so SetActiveView decides who answers. Closing runs through
 * DefWindowProc and ends in PostNcDestroy, where the frame deletes itself. The status bar keeps
 * its own list of panes beside the toolkit's fields, and the two must have the same length.
 */
#include "ui/frame_wnd.h"

#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include "platform/message_queue.h"
#include "ui/command_ids.h"
#include "ui/display.h"
#include "ui/document.h"
#include "ui/input_state.h"
#include "ui/menu.h"
#include "ui/text_codepage.h"
#include "ui/tool_bar.h"
#include "ui/win_app.h"

namespace {

// The update state of one menu item, shown on the item.
class MenuItemCmdUI : public CCmdUI {
 public:
  MenuItemCmdUI(wxMenu* menu, int index, wxMenuItem* item)
      : CCmdUI(CommandFromWxId(item->GetId())), item_(item) {
    m_pMenu = menu;
    m_nIndex = index;
  }
  void Enable(bool on) override {
    CCmdUI::Enable(on);
    item_->Enable(on);
  }
  void SetCheck(int state) override {
    CCmdUI::SetCheck(state);
    // The toolkit accepts a check mark only on checkable items, so a plain item keeps the state in
    // the base class alone.
    if (item_->IsCheckable()) item_->Check(state != 0);
  }
  void SetText(const std::string& text) override { item_->SetItemLabel(WxFromAnsi(text)); }

 private:
  wxMenuItem* item_;
};

// The update state of a status bar pane: enabled panes show their text.
class PaneCmdUI : public CCmdUI {
 public:
  PaneCmdUI(CStatusBar* bar, int index, unsigned id) : CCmdUI(id), bar_(bar), index_(index) {}
  void SetText(const std::string& text) override { bar_->SetPaneText(index_, text); }

 private:
  CStatusBar* bar_;
  int index_;
};

// Alt shows in the key message itself (bit 29); Ctrl and Shift as of the message read.
bool ModifiersMatch(const MSG& msg, std::uint8_t flags) {
  const bool control = GetKeyState(VK_CONTROL) != 0;
  const bool alt = (msg.lParam & (1 << 29)) != 0;
  const bool shift = GetKeyState(VK_SHIFT) != 0;
  // All three modifiers must agree exactly: an entry with FCONTROL alone does not fire while Shift
  // is down too.
  return control == ((flags & FCONTROL) != 0) && alt == ((flags & FALT) != 0) &&
         shift == ((flags & FSHIFT) != 0);
}

}  // namespace

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() = default;

// Null until a window is attached, and also when the attached window is not a frame.
wxFrame* CFrameWnd::GetWxFrame() const { return dynamic_cast<wxFrame*>(GetWxWindow()); }

bool CFrameWnd::LoadFrame(unsigned resourceId, CCreateContext* context) {
  if (!EnsureGui("frame window")) return false;
  m_nIDHelp = resourceId;
  std::string title = AfxLoadString(resourceId);
  // A template string "Editor\nDoc" gives the title "Editor". Without a line break find returns
  // npos and substr keeps the whole string.
  title = title.substr(0, title.find('\n'));
  auto* frame = new wxFrame(nullptr, wxID_ANY, WxFromAnsi(title));
  AttachWx(frame);
  if (wxMenuBar* bar = LoadMenuBar(AfxGetResourceFile(), resourceId)) frame->SetMenuBar(bar);
  LoadAccelTable(resourceId);
  HookMenuEvents();
  // The client is made before WM_CREATE is sent, so a handler of that message finds menu,
  // accelerators and view in place.
  if (!OnCreateClient(context) || SendMessage(WM_CREATE, 0, 0) == static_cast<LRESULT>(-1)) {
    DestroyWindow();
    return false;
  }
  UpdateTrackingLimits();
  return true;
}

// A missing context or view factory counts as success and leaves the frame without a client; only
// a view that could not be made fails.
bool CFrameWnd::OnCreateClient(CCreateContext* context) {
  if (!context || !context->m_newView) return true;
  return CreateView(context) != nullptr;
}

// The context must not be null and its factory must be set, since calling an empty std::function
// throws.
CView* CFrameWnd::CreateView(CCreateContext* context, unsigned id) {
  CView* view = context->m_newView();
  if (!view) return nullptr;
  // Done before Create, so that code running during window creation can already reach the
  // document.
  if (context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(view);
  if (!view->Create(this, id)) {
    delete view;
    return nullptr;
  }
  return view;
}

CDocument* CFrameWnd::GetActiveDocument() const {
  return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::SetActiveView(CView* view, bool notify) {
  CView* previous = m_pViewActive;
  if (previous == view) return;
  // Stored before the notifications, so handlers asking for the active view get the new one. The
  // view losing activation is told first.
  m_pViewActive = view;
  if (!notify) return;
  if (previous) previous->OnActivateView(false, view, previous);
  if (view) view->OnActivateView(true, view, previous);
}

void CFrameWnd::InitialUpdateFrame(CDocument* document, bool makeVisible) {
  CView* first = nullptr;
  if (document) {
    for (CView* view : document->GetViews()) {
      // A document can have views in other frames; those are left to their own frame.
      if (view->GetParentFrame() != this) continue;
      if (!first) first = view;
      view->SendMessage(WM_INITIALUPDATE, 0, 0);
    }
  }
  if (!m_pViewActive && first) SetActiveView(first);
  if (!makeVisible) return;
  CWinApp* app = AfxGetApp();
  int show = SW_SHOWNORMAL;
  if (app && app->m_pMainWnd == this) {
    show = app->m_nCmdShow;
    // The start-up show command is used once. If it was 3, the first call shows the frame with 3
    // and later ones find -1 and fall back to SW_SHOWNORMAL.
    app->m_nCmdShow = -1;
  }
  ShowWindow(show < 0 ? SW_SHOWNORMAL : show);
}

wxMenuBar* CFrameWnd::GetMenuBar() const {
  wxFrame* frame = GetWxFrame();
  return frame ? frame->GetMenuBar() : nullptr;
}

void CFrameWnd::SetMenuBar(wxMenuBar* bar) {
  wxFrame* frame = GetWxFrame();
  if (!frame) return;
  wxMenuBar* old = frame->GetMenuBar();
  if (old == bar) return;
  frame->SetMenuBar(bar);  // a detached bar belongs to the caller
  // Lets the frame lay out its client again, as the space taken by the menu bar may have changed.
  frame->SendSizeEvent();
}

void CFrameWnd::LoadAccelTable(unsigned resourceId) {
  // Replaces the whole table; without a resource file the present one is kept.
  if (CResourceFile* file = AfxGetResourceFile()) m_accelerators = file->Accelerators(resourceId);
}

// The first matching entry wins. The key counts as used up once its command is sent, whether or
// not anything handled it.
bool CFrameWnd::TranslateAccelerator(const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  for (const ACCEL& accel : m_accelerators) {
    if (accel.key == msg.wParam && ModifiersMatch(msg, accel.fVirt)) {
      SendMessage(WM_COMMAND, accel.cmd, 0);
      return true;
    }
  }
  return false;
}

bool CFrameWnd::PreTranslateMessage(MSG* msg) { return TranslateAccelerator(*msg); }

// The first to return true ends the route, so a view's handler hides the frame's and the
// application's for the same id.
bool CFrameWnd::OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool query) {
  if (m_pViewActive && m_pViewActive->OnCmdMsg(id, code, ui, query)) return true;
  if (HandleOwnCommand(id, code, ui, query)) return true;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(id, code, ui, query);
}

void CFrameWnd::UpdatePopup(wxMenu* menu) {
  // lParam: the popup's position in the menu that holds it (its menu or the menu bar).
  LPARAM index = 0;
  if (const wxMenu* parent = menu->GetParent()) {
    for (std::size_t i = 0; i < parent->GetMenuItemCount(); ++i) {
      if (parent->FindItemByPosition(i)->GetSubMenu() == menu) index = static_cast<LPARAM>(i);
    }
  } else if (const wxMenuBar* bar = GetMenuBar()) {
    for (std::size_t i = 0; i < bar->GetMenuCount(); ++i) {
      if (bar->GetMenu(i) == menu) index = static_cast<LPARAM>(i);
    }
  }
  SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), index);
  // Counted after WM_INITMENUPOPUP, whose handler may fill the menu. The loop checks the live
  // count as well, because an update handler may change the items: if 5 shrink to 3, it stops at
  // 3, and items added on the way are not visited.
  const int count = static_cast<int>(menu->GetMenuItemCount());
  for (int index = 0; index < count && index < static_cast<int>(menu->GetMenuItemCount()); ++index) {
    wxMenuItem* item = menu->FindItemByPosition(index);
    if (item->IsSeparator() || item->IsSubMenu()) continue;
    MenuItemCmdUI ui(menu, index, item);
    ui.DoUpdate(this, true);
  }
}

// Call this once for each toolkit frame; a second binding would send every command twice.
void CFrameWnd::HookMenuEvents() {
  wxFrame* frame = GetWxFrame();
  frame->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
    SendMessage(WM_COMMAND, CommandFromWxId(event.GetId()), 0);
  });
  frame->Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
    // Submenus open and close inside the outer menu. Depth 0 to 1 sends the enter message, 1 to 2
    // and back sends nothing, and 1 to 0 sends the exit message.
    if (m_menuDepth++ == 0) SendMessage(WM_ENTERMENULOOP, 0, 0);
    if (wxMenu* menu = event.GetMenu()) UpdatePopup(menu);
  });
  frame->Bind(wxEVT_MENU_CLOSE, [this](wxMenuEvent&) {
    // The test for a positive depth keeps a close without a matching open from pushing the count
    // below zero.
    if (m_menuDepth > 0 && --m_menuDepth == 0) SendMessage(WM_EXITMENULOOP, 0, 0);
  });
}

void CFrameWnd::OnIdleUpdateCmdUI() {
  if (wxFrame* frame = GetWxFrame()) {
    for (wxWindow* child : frame->GetChildren()) {
      auto* bar = dynamic_cast<CToolBar*>(WndFromWx(child));
      if (bar && bar->IsWindowVisible()) bar->OnUpdateCmdUI(this);
    }
  }
  if (!m_pStatusBar || !m_pStatusBar->GetSafeHwnd()) return;
  for (int index = 0; index < m_pStatusBar->GetCount(); ++index) {
    unsigned id = 0;
    unsigned style = 0;
    int width = 0;
    m_pStatusBar->GetPaneInfo(index, id, style, width);
    // These panes carry no command, so there is nobody to ask about them.
    if (id == ID_SEPARATOR) continue;
    PaneCmdUI ui(m_pStatusBar, index, id);
    ui.DoUpdate(this, false);
  }
}

LRESULT CFrameWnd::DefWindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DROPFILES) {
    // Files dropped on the frame are opened as documents, one after the other.
    const auto drop = reinterpret_cast<HDROP>(wParam);
    CWinApp* app = AfxGetApp();
    for (unsigned i = 0; app && i < DragQueryFileCount(drop); ++i) app->OpenDocumentFile(DragQueryFile(drop, i));
    return 0;
  }
  if (message == WM_CLOSE) {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
      // One refusal keeps every document and the frame open, because nothing has been closed at
      // this point.
      if (!app->SaveAllModified()) return 0;
      app->CloseAllDocuments(false);
      // Closing the documents destroys their frames, this one among them.
      if (!app->m_pMainWnd) return 0;
      DestroyWindow();
      return 0;
    }
    // A frame that is not the main window asks only about its active document.
    CDocument* document = GetActiveDocument();
    if (document && !document->SaveModified()) return 0;
    DestroyWindow();
    return 0;
  }
  return CWnd::DefWindowProc(message, wParam, lParam);
}

void CFrameWnd::PostNcDestroy() {
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    app->m_pMainWnd = nullptr;
    PostQuitMessage(0);
  }
  // Must stay the last statement, and frames must be created with new.
  delete this;
}

bool CStatusBar::Create(CFrameWnd* frame, unsigned id) {
  wxFrame* wxframe = frame ? frame->GetWxFrame() : nullptr;
  if (!wxframe) return false;
  wxStatusBar* bar = wxframe->CreateStatusBar(1, wxSTB_DEFAULT_STYLE, WxIdFromCommand(id));
  AttachWx(bar);
  // The frame keeps a plain pointer, so this object has to live as long as the frame uses it.
  frame->SetStatusBar(this);
  return true;
}

// Replaces all panes; ids must hold at least count entries. A text 24 pixels wide gets a pane of
// 32, while separators stretch and start empty.
bool CStatusBar::SetIndicators(const unsigned* ids, int count) {
  auto* bar = dynamic_cast<wxStatusBar*>(GetWxWindow());
  if (!bar || count <= 0) return false;
  panes_.clear();
  bar->SetFieldsCount(count);
  for (int i = 0; i < count; ++i) {
    const std::string text = ids[i] == ID_SEPARATOR ? std::string() : AfxLoadString(ids[i]);
    const int width = ids[i] == ID_SEPARATOR ? 0 : bar->GetTextExtent(WxFromAnsi(text)).x + 8;
    panes_.push_back({ids[i], ids[i] == ID_SEPARATOR ? SBPS_STRETCH : SBPS_NORMAL, width});
    bar->SetStatusText(WxFromAnsi(text), i);
  }
  ApplyWidths();
  return true;
}

void CStatusBar::SetPaneInfo(int index, unsigned id, unsigned style, int width) {
  if (index < 0 || index >= GetCount()) return;
  panes_[index] = {id, style, width};
  ApplyWidths();
}

// A bad index leaves the outputs untouched, so callers should set them beforehand.
void CStatusBar::GetPaneInfo(int index, unsigned& id, unsigned& style, int& width) const {
  if (index < 0 || index >= GetCount()) return;
  id = panes_[index].id;
  style = panes_[index].style;
  width = panes_[index].width;
}

void CStatusBar::ApplyWidths() {
  auto* bar = dynamic_cast<wxStatusBar*>(GetWxWindow());
  if (!bar) return;
  std::vector<int> widths;
  // The toolkit reads -1 as a share of the space left over: a stretching pane followed by ones of
  // 40 and 30 gives -1, 40, 30.
  for (const Pane& pane : panes_) widths.push_back((pane.style & SBPS_STRETCH) ? -1 : pane.width);
  bar->SetStatusWidths(static_cast<int>(widths.size()), widths.data());
}

bool CStatusBar::SetPaneText(int index, const std::string& text) {
  auto* bar = dynamic_cast<wxStatusBar*>(GetWxWindow());
  if (!bar || index < 0 || index >= GetCount()) return false;
  bar->SetStatusText(WxFromAnsi(text), index);
  return true;
}

std::string CStatusBar::GetPaneText(int index) const {
  auto* bar = dynamic_cast<wxStatusBar*>(GetWxWindow());
  if (!bar || index < 0 || index >= GetCount()) return std::string();
  return AnsiFromWx(bar->GetStatusText(index));
}

// Returns the first match, so for ID_SEPARATOR later separators are not found.
int CStatusBar::CommandToIndex(unsigned id) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (panes_[i].id == id) return i;
  }
  return -1;
}
