// The "Timing" page: whether the frame rate is checked, and the rate (the default 25
// frames per second or a custom one), beside a small playing clip.
#pragma once

#include "ui/animate_ctrl.h"
#include "ui/property_sheet.h"
#include "ui/spin_button_ctrl.h"

class CDskTbl;

// The clip the page plays, beside the program.
inline constexpr char kTimingClipName[] = "dino.avi";

class CTimingPage : public CPropertyPage {
 public:
  explicit CTimingPage(CDskTbl* desk);

  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

 private:
  CDskTbl* desk_;
  CAnimateCtrl clip_;
  CSpinButtonCtrl spin_;
  int rateCheck_ = 0;
  int custom_ = 0;  // 0 Default, 1 Custom
  float fps_ = 0;
};
