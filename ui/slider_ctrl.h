// Sliders (trackbars) of a dialog's resource, taken over with SubclassDlgItem or
// DDX_Control. The position stays inside the range. Setting the range or the position
// from code tells the dialog nothing; the user's moves reach it as the scroll messages
// of ui/scroll_messages.h (WM_HSCROLL, or WM_VSCROLL for an upright slider, with the
// slider in lParam), read with GetPos.
#pragma once

#include "ui/scroll_messages.h"
#include "ui/wnd.h"

class CSliderCtrl : public CWnd {
 public:
  int GetPos() const;
  // Moves the thumb to `position`, kept inside the range.
  void SetPos(int position);
  // The range from `minimum` to `maximum`; the position moves inside it.
  void SetRange(int minimum, int maximum);
  int GetRangeMin() const;
  int GetRangeMax() const;
  // Tick marks: one every `frequency` positions, one at `position` (false outside the
  // range), or none.
  void SetTicFreq(int frequency);
  bool SetTic(int position);
  void ClearTics();
};
