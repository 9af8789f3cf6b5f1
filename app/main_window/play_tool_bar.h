// The frame bar: a toolbar holding the frame slider between the previous- and
// next-frame buttons. Dragging the slider sets the current frame while stopped.
#pragma once

#include "ui/tool_bar.h"

class CPlayToolBar : public CToolBar {
 public:
  CPlayToolBar();

 protected:
  // WM_HSCROLL of the slider: while stopped, the current frame follows it and the view
  // is marked changed.
  LRESULT OnHScroll(WPARAM wParam, LPARAM lParam);
};
