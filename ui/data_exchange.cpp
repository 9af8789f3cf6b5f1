/*
 * Moves values between a dialog's members and its controls, one field per DDX call, with
 * m_bSaveAndValidate choosing the direction: true reads the controls, false fills them. The
 * numeric text overloads share two templates that parse or format, and the DDV checks test a value
 * the DDX call has already stored. A field that fails goes through CDataExchange::Fail, which
 * throws, so nothing after that call in DoDataExchange runs. Fail finds the field through
 * m_idLastControl, so a DDV check has to come right after the DDX call of its own field.
 */
#include "ui/data_exchange.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>

#include "platform/message_box.h"
#include "ui/dialog.h"
#include "ui/win_app.h"

namespace {

// Records the id before the lookup, so a later Fail focuses this field even where the caller
// ignores the returned pointer. Null when the dialog has no such control.
wxWindow* Control(CDataExchange* dx, int id) {
  dx->PrepareCtrl(id);
  CWnd* control = dx->m_pDlgWnd->GetDlgItem(id);
  return control ? control->GetWxWindow() : nullptr;
}

bool OnlySpace(const char* rest) {
  while (*rest == ' ' || *rest == '\t') ++rest;
  return *rest == '\0';
}

// The whole text must be one decimal number: "12 " passes, "12a" and "" do not. strtoll reports
// overflow through errno alone and never clears it, hence the reset first. `value` is written even
// when the result is false.
bool ParseLong(const std::string& text, long long& value) {
  errno = 0;
  char* end = nullptr;
  value = std::strtoll(text.c_str(), &end, 10);
  return end != text.c_str() && errno == 0 && OnlySpace(end);
}

// A finite number: strtod's "nan" and "inf" are no numbers a field can hold.
bool ParseDouble(const std::string& text, double& value) {
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && errno == 0 && OnlySpace(end) && std::isfinite(value);
}

// The precision counts significant digits, not decimals: with 6 digits 0.1f shows as 0.1 and
// 1234567 as 1.23457e+06.
std::string FormatNumber(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

// The limits are long long so that those of int and unsigned both fit. The range is tested before
// the cast: 4294967296 is refused instead of wrapping to 0.
template <typename Int>
void ExchangeInteger(CDataExchange* dx, int id, Int& value, long long minimum, long long maximum) {
  Control(dx, id);
  if (!dx->m_bSaveAndValidate) {
    dx->m_pDlgWnd->SetDlgItemText(id, std::to_string(value));
    return;
  }
  long long parsed = 0;
  if (!ParseLong(dx->m_pDlgWnd->GetDlgItemText(id), parsed) || parsed < minimum || parsed > maximum) {
    // Fail throws, so the member keeps its old value when the text is refused.
    dx->Fail("Please enter an integer.");
  }
  value = static_cast<Int>(parsed);
}

// Reading back an untouched field rounds the member to the digits shown: a double of 1.0/3 returns
// as 0.333333333333333.
template <typename Real>
void ExchangeReal(CDataExchange* dx, int id, Real& value, int digits) {
  Control(dx, id);
  if (!dx->m_bSaveAndValidate) {
    dx->m_pDlgWnd->SetDlgItemText(id, FormatNumber(value, digits));
    return;
  }
  double parsed = 0;
  // A number past the field's type (1e300 in a float) is refused like "inf".
  if (!ParseDouble(dx->m_pDlgWnd->GetDlgItemText(id), parsed) || !std::isfinite(static_cast<Real>(parsed))) {
    dx->Fail("Please enter a number.");
  }
  value = static_cast<Real>(parsed);
}

void FailRange(CDataExchange* dx, const std::string& what, const std::string& minimum,
               const std::string& maximum) {
  dx->Fail("Please enter " + what + " between " + minimum + " and " + maximum + ".");
}

}  // namespace

// Shows the message before moving the focus, then unwinds through DoDataExchange to UpdateData,
// which returns false. The caption is empty while there is no application object.
void CDataExchange::Fail(const std::string& message) {
  const std::string caption = AfxGetApp() ? AfxGetApp()->m_strAppName : std::string();
  ShowMessageBox(m_pDlgWnd->GetSafeHwnd(), message, caption, MB_OK | MB_ICONEXCLAMATION);
  if (CWnd* control = m_pDlgWnd->GetDlgItem(m_idLastControl)) control->SetFocus();
  throw DataExchangeFailure{};
}

// Exchanges run repeatedly, in both directions; the handle test attaches the control once and
// leaves it alone afterwards.
void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (!control.GetSafeHwnd()) control.SubclassDlgItem(id, dx->m_pDlgWnd);
}

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
  Control(dx, id);
  if (dx->m_bSaveAndValidate) {
    value = dx->m_pDlgWnd->GetDlgItemText(id);
  } else {
    dx->m_pDlgWnd->SetDlgItemText(id, value);
  }
}

void DDX_Text(CDataExchange* dx, int id, int& value) { ExchangeInteger(dx, id, value, INT_MIN, INT_MAX); }

// The minimum of 0 refuses "-1", which would otherwise become a huge unsigned value.
void DDX_Text(CDataExchange* dx, int id, unsigned& value) { ExchangeInteger(dx, id, value, 0, UINT_MAX); }

void DDX_Text(CDataExchange* dx, int id, float& value) { ExchangeReal(dx, id, value, FLT_DIG); }

void DDX_Text(CDataExchange* dx, int id, double& value) { ExchangeReal(dx, id, value, DBL_DIG); }

void DDX_Check(CDataExchange* dx, int id, int& value) {
  Control(dx, id);
  if (dx->m_bSaveAndValidate) {
    value = static_cast<int>(dx->m_pDlgWnd->IsDlgButtonChecked(id));
  } else {
    dx->m_pDlgWnd->CheckDlgButton(id, static_cast<unsigned>(value));
  }
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  if (dx->m_bSaveAndValidate) value = -1;
  for (int index = 0;; ++index) {
    auto* radio = dynamic_cast<wxRadioButton*>(Control(dx, id + index));
    // The group ends at the first id that is no radio button or that starts another group. The
    // button at index 0 is exempt, since it carries wxRB_GROUP itself.
    if (!radio || (index > 0 && radio->HasFlag(wxRB_GROUP))) break;
    if (dx->m_bSaveAndValidate) {
      if (radio->GetValue()) value = index;
    } else {
      radio->SetValue(index == value);
    }
  }
  // The loop's last lookup recorded the id past the group; this points a later Fail back at the
  // first button.
  dx->PrepareCtrl(id);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& value) {
  wxWindow* control = Control(dx, id);
  // wxItemContainer is a base that choices, combo boxes and list boxes share beside wxWindow, so
  // this cross cast serves them all. For other controls `value` stays as it was.
  auto* items = dynamic_cast<wxItemContainer*>(control);
  if (!items) return;
  if (dx->m_bSaveAndValidate) {
    value = items->GetSelection();
  } else {
    items->SetSelection(value);
  }
}

void DDX_LBIndex(CDataExchange* dx, int id, int& value) { DDX_CBIndex(dx, id, value); }

void DDX_Slider(CDataExchange* dx, int id, int& value) {
  auto* slider = dynamic_cast<wxSlider*>(Control(dx, id));
  if (!slider) return;
  if (dx->m_bSaveAndValidate) {
    value = slider->GetValue();
  } else {
    slider->SetValue(value);
  }
}

// Both limits are allowed values. The DDX call has stored the number by now, so a refused one
// stays in the member.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum) {
  if (dx->m_bSaveAndValidate && (value < minimum || value > maximum)) {
    FailRange(dx, "an integer", std::to_string(minimum), std::to_string(maximum));
  }
}

void DDV_MinMaxFloat(CDataExchange* dx, float value, float minimum, float maximum) {
  if (dx->m_bSaveAndValidate && (value < minimum || value > maximum)) {
    FailRange(dx, "a number", FormatNumber(minimum, FLT_DIG), FormatNumber(maximum, FLT_DIG));
  }
}

void DDV_MinMaxDouble(CDataExchange* dx, double value, double minimum, double maximum) {
  if (dx->m_bSaveAndValidate && (value < minimum || value > maximum)) {
    FailRange(dx, "a number", FormatNumber(minimum, DBL_DIG), FormatNumber(maximum, DBL_DIG));
  }
}

// The length is in bytes, and exactly `count` of them still pass.
void DDV_MaxChars(CDataExchange* dx, const std::string& value, int count) {
  if (dx->m_bSaveAndValidate && static_cast<int>(value.size()) > count) {
    dx->Fail("Enter no more than " + std::to_string(count) + " characters.");
  }
}
