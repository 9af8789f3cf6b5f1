#include "Render/Direct3D/render_options_sheet.h"

#include "platform/message_box.h"
#include "ui/key_mapping.h"

int CRenderOptionsSheet::rememberedPage = 0;

namespace {

// The window rectangle of `window` in the client coordinates of `parent`.
RECT RectIn(CWnd& parent, const CWnd& window) {
  const RECT screen = window.GetWindowRect();
  const POINT topLeft = parent.ScreenToClient(POINT{screen.left, screen.top});
  return RECT{topLeft.x, topLeft.y, topLeft.x + (screen.right - screen.left), topLeft.y + (screen.bottom - screen.top)};
}

}  // namespace

bool CRenderOptionsSheet::OnInitDialog() {
  CWnd* apply = GetDlgItem(ID_APPLY_NOW);
  CWnd* ok = GetDlgItem(IDOK);
  CWnd* cancel = GetDlgItem(IDCANCEL);
  if (apply && apply->GetWindowText().find("Apply") != std::string::npos && ok && cancel) {
    const RECT cancelPlace = RectIn(*this, *cancel);
    const RECT applyPlace = RectIn(*this, *apply);
    ok->MoveWindow(cancelPlace);
    cancel->MoveWindow(applyPlace);
    apply->ShowWindow(SW_HIDE);
  }
  CPropertySheet::OnInitDialog();
  // A sheet with fewer pages (the Devices page alone) opens on its first.
  SetActivePage(rememberedPage < GetPageCount() ? rememberedPage : 0);
  return true;
}

bool CRenderOptionsSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDOK) rememberedPage = GetActiveIndex();
  return CPropertySheet::OnCommand(wParam, lParam);
}
