#include "app/scene_options/timing_page.h"

#include "app/scene_options/scene_options_ids.h"
#include "platform/program_paths.h"
#include "ui/data_exchange.h"
#include "vxq/dsk_table.h"

namespace {

constexpr float kDefaultRate = 25;
constexpr float kMillisecondsPerSecond = 1000;
constexpr int kSlowestRate = 1;
constexpr int kFastestRate = 1000;

}  // namespace

CTimingPage::CTimingPage(CDskTbl* desk) : CPropertyPage(IDD_TIMING_PAGE, "Timing"), desk_(desk) {
  AddCommand(IDC_RATE_CHECK, [this] {
    UpdateData(true);
    UpdateData(false);
  });
}

bool CTimingPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  spin_.SubclassDlgItem(IDC_RATE_SPIN, this);
  // The up arrow raises the rate, inside the rates a frame time can hold.
  spin_.SetRange(kSlowestRate, kFastestRate);
  if (desk_) {
    rateCheck_ = desk_->env.rateCheck;
    fps_ = desk_->env.frameTime != 0 ? kMillisecondsPerSecond / desk_->env.frameTime : kMillisecondsPerSecond;
    custom_ = fps_ != kDefaultRate ? 1 : 0;
  }
  UpdateData(false);
  clip_.SubclassDlgItem(IDC_TIMING_CLIP, this);
  if (clip_.Open(ProgramFolder() + kTimingClipName)) clip_.Play(0, 0xFFFF, 0xFFFF);
  return true;
}

void CTimingPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Check(dx, IDC_RATE_CHECK, rateCheck_);
  DDX_Radio(dx, IDC_RATE_DEFAULT, custom_);
  // A custom rate becomes the frame time 1000 / fps: only a positive rate makes one, and
  // a refused one leaves the rate as it was.
  float fps = fps_;
  DDX_Text(dx, IDC_RATE_FPS, fps);
  if (dx->m_bSaveAndValidate && custom_ == 1 && !(fps > 0)) dx->Fail("Please enter a number.");
  fps_ = fps;
  if (dx->m_bSaveAndValidate) return;
  for (int id : {IDC_RATE_DEFAULT, IDC_RATE_CUSTOM, IDC_RATE_FPS}) {
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(rateCheck_ == 1);
  }
}

void CTimingPage::OnOK() {
  if (!desk_) return;
  UpdateData(true);
  desk_->env.rateCheck = rateCheck_;
  desk_->env.frameTime = custom_ == 1 ? kMillisecondsPerSecond / fps_ : kMillisecondsPerSecond / kDefaultRate;
}
