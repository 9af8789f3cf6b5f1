// Spin buttons (up-down controls) of a dialog's resource, taken over with
// SubclassDlgItem. The control keeps a position inside its range; an arrow click moves
// it by one toward the upper (up arrow) or lower end. Before a step
// the dialog gets WM_NOTIFY UDN_DELTAPOS with an NMUPDOWN (position and proposed delta;
// the handler may change the delta, or answer non-zero to refuse the step); the step
// is kept inside the range (or wraps round with UDS_WRAP). After every click the dialog
// gets WM_VSCROLL (WM_HSCROLL with UDS_HORZ) with SB_THUMBPOSITION and the position
// in wParam and the control in lParam.
//
// With UDS_SETBUDDYINT the buddy window shows the position as a whole number, and a
// step starts from the number the buddy holds. With UDS_AUTOBUDDY (from the dialog's
// template) the buddy is the control before the spin in the dialog's order, taken when
// the dialog is built: such a spin works without any code of the dialog's.
//
// A control whose range was never set runs from 0 up to UD_MAXVAL, the up arrow
// counting up.
#pragma once

#include <cstdint>

#include "ui/scroll_messages.h"
#include "ui/wnd.h"

constexpr std::uint32_t UDS_WRAP = 0x0001;
constexpr std::uint32_t UDS_SETBUDDYINT = 0x0002;
constexpr std::uint32_t UDS_AUTOBUDDY = 0x0010;
constexpr std::uint32_t UDS_HORZ = 0x0040;

constexpr int UD_MAXVAL = 0x7FFF;
constexpr int UD_MINVAL = -UD_MAXVAL;

constexpr std::uint32_t UDN_DELTAPOS = 0u - 722u;

struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};

class CSpinButtonCtrl : public CWnd {
 public:
  // `lower` is the end the down arrow goes to; it may be above `upper`.
  void SetRange(int lower, int upper);
  void SetRange32(int lower, int upper) { SetRange(lower, upper); }
  void GetRange(int& lower, int& upper) const;
  // Sets the position (kept inside the range); answers the previous one.
  int SetPos(int position);
  // The position; with UDS_SETBUDDYINT the buddy's number when it holds one.
  int GetPos() const;
  // The window whose text follows the position; answers the previous one.
  CWnd* SetBuddy(CWnd* buddy);
  // The buddy, null when it has none or it was destroyed. A control's buddy stays the
  // same when a class takes the control over.
  CWnd* GetBuddy() const;

 protected:
  void PreSubclassWindow() override;

 private:
  // One arrow step: +1 toward the upper end, -1 toward the lower.
  void Step(int direction);
  int Clamp(int position) const;
  void ShowInBuddy();

  int lower_ = 0;
  int upper_ = UD_MAXVAL;
  int position_ = 0;
  // A buddy with a toolkit window is held by it (its window object may change); a
  // lightweight one by its handle.
  wxWindow* buddyWx_ = nullptr;
  HWND buddy_ = nullptr;
};
