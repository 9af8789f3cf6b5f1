/*
 * Passes each call on to the toolkit slider behind the window and keeps no state of its own.
 */
#include "ui/slider_ctrl.h"

#include <wx/slider.h>

namespace {

// Null when there is no toolkit window or it is not a slider. Setters then do nothing and getters
// return 0, which looks the same as a real position of 0.
wxSlider* Slider(const CWnd& window) { return dynamic_cast<wxSlider*>(window.GetWxWindow()); }

}  // namespace

int CSliderCtrl::GetPos() const {
  const wxSlider* slider = Slider(*this);
  return slider ? slider->GetValue() : 0;
}

void CSliderCtrl::SetPos(int position) {
  if (wxSlider* slider = Slider(*this)) slider->SetValue(position);
}

void CSliderCtrl::SetRange(int minimum, int maximum) {
  if (wxSlider* slider = Slider(*this)) slider->SetRange(minimum, maximum);
}

int CSliderCtrl::GetRangeMin() const {
  const wxSlider* slider = Slider(*this);
  return slider ? slider->GetMin() : 0;
}

int CSliderCtrl::GetRangeMax() const {
  const wxSlider* slider = Slider(*this);
  return slider ? slider->GetMax() : 0;
}

void CSliderCtrl::SetTicFreq(int frequency) {
  if (wxSlider* slider = Slider(*this)) slider->SetTickFreq(frequency);
}

bool CSliderCtrl::SetTic(int position) {
  wxSlider* slider = Slider(*this);
  // Both ends belong to the range: from 0 to 10, a tick at 10 is accepted and one at 11 returns
  // false.
  if (!slider || position < slider->GetMin() || position > slider->GetMax()) return false;
  slider->SetTick(position);
  return true;
}

void CSliderCtrl::ClearTics() {
  if (wxSlider* slider = Slider(*this)) slider->ClearTicks();
}
