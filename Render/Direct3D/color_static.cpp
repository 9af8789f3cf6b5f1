/*
 * Paint and click handlers registered in the constructor share color_: a click runs the modal
 * dialog, and an accepted choice goes through SetColor to the next WM_PAINT.
 */
#include "Render/Direct3D/color_static.h"

#include "platform/message_box.h"
#include "ui/common_dialogs.h"
#include "ui/dc.h"

CColorStatic::CColorStatic() {
  AddMessage(WM_PAINT, [this](WPARAM, LPARAM) {
    CPaintDC dc(this);
    dc.FillSolidRect(GetClientRect(), color_);
    return LRESULT{0};
  });
  // A click on the swatch is its "clicked" notification.
  AddMessage(WM_LBUTTONUP, [this](WPARAM, LPARAM) {
    OnClicked();
    return LRESULT{0};
  });
}

void CColorStatic::SetColor(COLORREF color) {
  color_ = color;
  // Without a window only the stored value changes.
  if (GetSafeHwnd()) Invalidate();
}

void CColorStatic::OnClicked() {
  CColorDialog dialog(color_, CC_FULLOPEN, GetParent());
  if (dialog.DoModal() != IDOK) return;
  SetColor(dialog.GetColor());
  UpdateWindow();
}
