/*
 * Keeps the position, range and buddy of an up-down control itself and uses the toolkit's spin
 * button only as a pair of arrows. A click goes to Step, which takes the position from the buddy's
 * text, lets the parent refuse or change the step, moves, and then sends a scroll message.
 */
#include "ui/spin_button_ctrl.h"

#include <algorithm>
#include <cstdlib>

#include <wx/spinbutt.h>

#include "ui/key_mapping.h"

void CSpinButtonCtrl::PreSubclassWindow() {
  auto* spin = dynamic_cast<wxSpinButton*>(GetWxWindow());
  if (!spin) return;
  // The toolkit's value only tells the direction of a click: every change is refused
  // and taken as a step of this control.
  spin->SetRange(-1, 1);
  // Resting at 0 between -1 and 1 leaves room for a click in both directions, and the veto keeps
  // it there.
  spin->SetValue(0);
  const auto onArrow = [this, spin](wxSpinEvent& event, int direction) {
    // The binding stays with the toolkit window. If another object has taken that window over,
    // this one lets the event pass.
    if (WndFromWx(spin) != this) return event.Skip();
    event.Veto();
    Step(direction);
  };
  spin->Bind(wxEventTypeTag<wxSpinEvent>(wxEVT_SPIN_UP), [onArrow](wxSpinEvent& event) { onArrow(event, 1); });
  spin->Bind(wxEventTypeTag<wxSpinEvent>(wxEVT_SPIN_DOWN), [onArrow](wxSpinEvent& event) { onArrow(event, -1); });
  if ((GetStyle() & UDS_AUTOBUDDY) && !GetBuddy()) {
    // Only the control before is met here: the dialog readies its controls in order,
    // and those after the spin have not had their template styles yet.
    wxWindow* previous = spin->GetPrevSibling();
    while (previous && previous->IsTopLevel()) previous = previous->GetPrevSibling();
    if (previous) SetBuddy(WrapWx(previous));
  }
}

int CSpinButtonCtrl::Clamp(int position) const {
  // The limits may be reversed, as in 100 to 0, while std::clamp needs them in ascending order.
  return std::clamp(position, std::min(lower_, upper_), std::max(lower_, upper_));
}

void CSpinButtonCtrl::SetRange(int lower, int upper) {
  lower_ = std::clamp(lower, UD_MINVAL, UD_MAXVAL);
  upper_ = std::clamp(upper, UD_MINVAL, UD_MAXVAL);
  // The position follows the new range, but the buddy's text is left as it is.
  position_ = Clamp(position_);
}

void CSpinButtonCtrl::GetRange(int& lower, int& upper) const {
  lower = lower_;
  upper = upper_;
}

int CSpinButtonCtrl::SetPos(int position) {
  const int previous = position_;
  position_ = Clamp(position);
  ShowInBuddy();
  return previous;
}

int CSpinButtonCtrl::GetPos() const {
  CWnd* buddy = GetBuddy();
  if (buddy && (GetStyle() & UDS_SETBUDDYINT)) {
    const std::string text = buddy->GetWindowText();
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Typed text wins over the stored position: "12abc" counts as 12, while "abc" falls through to
    // position_. The value is limited as a long before it is narrowed to int.
    if (end != text.c_str()) return Clamp(static_cast<int>(std::clamp<long>(value, UD_MINVAL, UD_MAXVAL)));
  }
  return position_;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
  CWnd* previous = GetBuddy();
  // The toolkit window is preferred over the handle, so GetBuddy finds whichever object wraps it
  // at that moment.
  buddyWx_ = buddy ? buddy->GetWxWindow() : nullptr;
  buddy_ = buddy && !buddyWx_ ? buddy->GetSafeHwnd() : nullptr;
  return previous;
}

CWnd* CSpinButtonCtrl::GetBuddy() const { return buddyWx_ ? WndFromWx(buddyWx_) : CWnd::FromHandle(buddy_); }

void CSpinButtonCtrl::ShowInBuddy() {
  CWnd* buddy = GetBuddy();
  if (buddy && (GetStyle() & UDS_SETBUDDYINT)) buddy->SetWindowText(std::to_string(position_));
}

void CSpinButtonCtrl::Step(int direction) {
  // Picks up what the user typed, so the step starts from the visible number.
  position_ = GetPos();
  NMUPDOWN info{};
  info.hdr.hwndFrom = this;
  info.hdr.idFrom = static_cast<std::uintptr_t>(GetDlgCtrlID());
  info.hdr.code = UDN_DELTAPOS;
  info.iPos = position_;
  // The up arrow moves towards the upper limit: with a range of 100 to 0 it gives -1.
  info.iDelta = upper_ >= lower_ ? direction : -direction;
  CWnd* parent = GetParent();
  const bool refused =
      parent && parent->SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info)) != 0;
  // The parent received a pointer to info, so iDelta may have changed; 0 means no move.
  if (!refused && info.iDelta != 0) {
    const int low = std::min(lower_, upper_);
    const int high = std::max(lower_, upper_);
    const long wanted = static_cast<long>(position_) + info.iDelta;
    int next = Clamp(static_cast<int>(std::clamp<long>(wanted, UD_MINVAL, UD_MAXVAL)));
    // With wrapping and a range of 0 to 10, a step up from 10 wants 11 and lands on 0. Without it
    // the clamp holds the position at 10.
    if ((GetStyle() & UDS_WRAP) && (wanted > high || wanted < low)) next = wanted > high ? low : high;
    if (next != position_) {
      position_ = next;
      ShowInBuddy();
    }
  }
  // The step's message follows even when nothing moved.
  if (parent && CWnd::FromHandle(this)) {
    // The handler may have destroyed the control, hence the lookup before this. The message
    // carries only 16 bits of the position, so -1 would arrive as 65535.
    const std::uint32_t message = (GetStyle() & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    parent->SendMessage(message, MAKEWPARAM(SB_THUMBPOSITION, static_cast<std::uint16_t>(position_)),
                        reinterpret_cast<LPARAM>(this));
  }
}
