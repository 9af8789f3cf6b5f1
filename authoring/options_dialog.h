// The "Options" dialog of the output settings: spin-edit fields for the viewer's size,
// the frames' scale and quality and the zoom, the page and tone switches, the output
// format and the alternate each format keeps, and a "Set Default" per frame. Only OK
// changes the settings.
#pragma once

#include <array>
#include <cstdint>

#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"

class CSpinEdit;

// A "<" or ">" button of a spin-edit field, taken over from the dialog's resource: one
// step when released, and while it is held a step after the initial delay and then
// every fifth of it (timer 1001 of the button).
class CRepeatButton : public CButton {
 public:
  CRepeatButton();
  // Joins the button to its field when the dialog opens; `step` is -1 for "<" and +1
  // for ">". The steps read and show the fields through `dialog`.
  void Prepare(CDialog* dialog, CSpinEdit* owner, float step);

  float initialDelay = 200.0f;  // milliseconds
  float step = 1.0f;
  CSpinEdit* owner = nullptr;

 private:
  // False when the fields could not be read (the repeat stops).
  bool Step();

  CDialog* dialog_ = nullptr;
  bool pressed_ = false;
};

// A number edited in an edit box between a "<" and a ">" button, kept in its range.
class CSpinEdit {
 public:
  float Clamp(float v) const { return v < minimum ? minimum : v > maximum ? maximum : v; }

  CRepeatButton down;
  CRepeatButton up;
  float minimum = -1.0f;
  float maximum = -1.0f;
  int editId = 0;
  int downId = 0;
  int upId = 0;
  float value = 0.0f;
  // The user's own value while the viewer panel forces the screen size.
  float remembered = 0.0f;
};

class COptionsDlg : public CDialog {
 public:
  static constexpr unsigned kTemplate = 160;
  // The icons of the "<" and ">" buttons in the plug-in's resources.
  static constexpr unsigned kDownIcon = 179;
  static constexpr unsigned kUpIcon = 180;
  enum Field { kScreenWidth, kScreenHeight, kImageResolution, kImageQuality, kMaximumZoom, kFieldCount };

  explicit COptionsDlg(CWnd* parent = nullptr);

  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

  // Reads the controls into the fields and limits every value to its range.
  void ClampFields();
  // Refills the alternate list for the selected output format and selects its alternate.
  void FillAlternates();
  // The screen size can be edited only while the viewer panel is off.
  void EnableSizeFields();

  std::array<CSpinEdit, kFieldCount> fields;
  int saveHtml = 0;
  int savePanel = 0;
  int autoBlend = 0;
  int autoContrast = 0;
  // The alternate format kept per output format (profile keys "AlterFormat0" to "3").
  std::array<int, 4> alternates{};

 private:
  int SelectedFormat() const;
  void OnSwitchClicked();
  void OnPageDefaults();
  void OnImageDefaults();

  bool filling_ = false;  // the dialog is filling its own controls
  CComboBox outputList_;
  CComboBox alternateList_;
};

// Runs the options dialog on the plug-in's resources; IDOK, IDCANCEL or -1 when it could
// not be shown.
std::intptr_t RunOptionsDialog(CWnd* parent);
