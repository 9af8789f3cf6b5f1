#include "app/main_window/play_tool_bar.h"

CPlayToolBar::CPlayToolBar() = default;

LRESULT CPlayToolBar::OnHScroll(WPARAM wParam, LPARAM lParam) {
  (void)wParam, (void)lParam;
  return 0;
}
