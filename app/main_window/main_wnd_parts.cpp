// The main window's scene tree pane, its Scene Options command and its language menu.
#include <algorithm>

#include "app/document/view_doc.h"
#include "app/language/language.h"
#include "app/main_window/main_commands.h"
#include "app/main_window/main_wnd.h"
#include "app/scene_options/nodes_page.h"
#include "app/scene_options/scene_options_sheet.h"
#include "app/tree/tree_window.h"
#include "app/view/view_wnd.h"
#include "base/settings.h"
#include "base/trace.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/window_messages.h"
#include "ui/dialog.h"
#include "ui/key_mapping.h"
#include "ui/menu.h"

namespace {

// The tree column is never narrower than this; the view column starts this wide.
constexpr int kNarrowestTree = 70;
constexpr int kViewColumnWidth = 300;

void RefreshTreeHidden() {
  if (g_treeWindow) g_treeWindow->RefreshHidden();
}

}  // namespace

void CMainWnd::AddPartHandlers() {
  AddCommand(ID_SCENE_OPTIONS, [this] { OnSceneOptions(); });
  AddUpdate(ID_SCENE_OPTIONS, [this](CCmdUI* ui) { OnUpdateSceneOptions(ui); });
  AddCommand(ID_LANGUAGE_REAPPLY, [] { SetLanguage(""); });
  AddMessage(WM_INITMENUPOPUP, [](WPARAM wParam, LPARAM lParam) {
    // The message carries the popup as a wxMenu pointer; the low word of lParam is its position
    // and the high word tells whether it is the window menu.
    CMenu popup(reinterpret_cast<wxMenu*>(wParam));
    LanguageMenuPopup(&popup, LOWORD(lParam), HIWORD(lParam) != 0);
    return LRESULT{0};
  });
  AddCommandRange(ID_LANGUAGE_FIRST, ID_LANGUAGE_LAST, [](unsigned id) { OnLanguageCommand(id); });
}

// Without the split setting the frame makes its usual single client. Otherwise the tree goes into
// column 0 and the view into column 1, and a failure at either step makes the creation fail.
bool CMainWnd::OnCreateClient(CCreateContext* context) {
  if (!splitScr) return CFrameWnd::OnCreateClient(context);
  if (!context || !splitter.CreateStatic(this, 1, 2)) {
    TraceMessage("Failed to create split bar\n");
    return false;
  }
  const int treeWidth = ProfileGetInt("TreeView", "Width", splitWidth);
  splitter.SetColumnInfo(0, treeWidth, kNarrowestTree);
  splitter.SetColumnInfo(1, kViewColumnWidth, 0);
  // The stored width can be below the minimum: 40 in the profile creates a pane 70 wide.
  if (!splitter.CreateView(0, 0, [] { return new CTreeWindow; }, SIZE{std::max(treeWidth, kNarrowestTree), 0},
                           context)) {
    TraceMessage("Failed to create CTreeWnd\n");
    return false;
  }
  if (!splitter.CreateView(0, 1, context->m_newView, SIZE{kViewColumnWidth, 0}, context)) {
    TraceMessage("Failed to create CClientWnd\n");
    return false;
  }
  // The view pane, not the tree, becomes the active view; FrameRectForView measures the borders
  // around it when it places the window.
  SetActiveView(static_cast<CView*>(splitter.GetPane(0, 1)));
  // Set after both panes exist and taken back in CloseTreePane, so the hook covers just the time
  // the tree is in use.
  g_refreshHiddenHook = RefreshTreeHidden;
  return true;
}

void CMainWnd::CloseTreePane() {
  if (!splitScr || !splitter.GetPane(0, 0)) return;
  // The hook is cleared first, so no refresh is sent to the tree while it closes.
  g_refreshHiddenHook = nullptr;
  int width = 0, minimum = 0;
  // The width is read from the splitter, so this has to run while the panes still exist.
  // OnCreateClient reads the same profile entry at the next start.
  splitter.GetColumnInfo(0, width, minimum);
  ProfileWriteInt("TreeView", "Width", width);
}

void CMainWnd::OnSceneOptions() {
  CDskTbl* desk = g_doc ? g_doc->GetCurrentDesk() : nullptr;
  // A dialog left without OK skips the refresh. After OK the camera list is rebuilt before the
  // view is redrawn.
  if (!desk || RunSceneOptions(this, desk) != IDOK) return;
  UpdateCameraList();
  if (g_view) g_view->Redraw();
}

void CMainWnd::OnUpdateSceneOptions(CCmdUI* ui) { ui->Enable(g_doc && g_doc->GetCurrentDesk()); }
