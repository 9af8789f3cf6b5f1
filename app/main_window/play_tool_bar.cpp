/*
 * Turns slider movement into the scene's current frame. The constructor routes WM_HSCROLL to a
 * handler that, just while play is stopped, copies the main window's slider position into the
 * first timeline record and redraws the view.
 */
#include "app/main_window/play_tool_bar.h"

#include "app/document/view_doc.h"
#include "app/main_window/main_wnd.h"
#include "app/view/view_wnd.h"
#include "scene/bridge/scene_bridge.h"

CPlayToolBar::CPlayToolBar() {
  AddMessage(WM_HSCROLL, [this](WPARAM wParam, LPARAM lParam) { return OnHScroll(wParam, lParam); });
}

LRESULT CPlayToolBar::OnHScroll(WPARAM, LPARAM) {
  if (g_playState != 0 || !g_mainWnd || !g_doc) return 0;
  CDskTbl* desk = g_doc->GetCurrentDesk();
  if (!desk) return 0;
  const std::span<timeline> frames = desk->Records<timeline>(desk->timelineEntry);
  if (frames.empty()) return 0;
  frames.front().frame = static_cast<float>(g_mainWnd->frameSlider.GetPos());
  if (g_view) g_view->Redraw();
  return 0;
}
