// A colour swatch on a page: a control that fills its client area with one colour and,
// clicked, lets the user pick another in the colour dialog.
#pragma once

#include "platform/win_types.h"
#include "ui/wnd.h"

class CColorStatic : public CWnd {
 public:
  CColorStatic();
  // Stores the colour (0x00BBGGRR) and repaints the swatch.
  void SetColor(COLORREF color);
  COLORREF GetColor() const { return color_; }

 private:
  void OnClicked();

  COLORREF color_ = 0;
};
