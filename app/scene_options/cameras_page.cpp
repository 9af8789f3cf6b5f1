/*
 * Edits a private copy of the desk's cameras, one record at a time. g_cameraSelection names the
 * record whose values are in the controls: a new selection stores that record before loading the
 * next, and both go through values_ and DoDataExchange. The desk itself changes in OnOK, which
 * stores the shown record, writes the copy back and sets the viewport's camera.
 */
#include "app/scene_options/cameras_page.h"

#include "app/scene_options/radio_pair.h"
#include "app/scene_options/remembered_selection.h"
#include "app/scene_options/scene_options_ids.h"
#include "scene/runtime/scene_runtime.h"
#include "ui/data_exchange.h"
#include "vxq/fixed_text.h"

namespace {

std::string CameraName(const camera& record) { return std::string(FixedText(record.name)); }

}  // namespace

// A null desk gives an empty copy, on which loading and storing do nothing. Without a current
// camera (0xFFFF) the mark starts at camera 0.
CCamerasPage::CCamerasPage(CDskTbl* desk)
    : CPropertyPage(IDD_CAMERAS_PAGE, "Cameras"),
      desk_(desk),
      cameras_(desk, desk ? desk->cameraEntry : kNoIndex),
      current_(desk && desk->view.currentCamera != 0xFFFF ? desk->view.currentCamera : 0) {
  // 0xFFFF means that no selection is remembered yet. The global outlives the page, so it is then
  // fitted to this desk's camera count.
  if (g_cameraSelection == 0xFFFF) g_cameraSelection = current_;
  if (!cameras_.Empty()) g_cameraSelection = SelectionWithin(g_cameraSelection, cameras_.Count());
  AddNotify(IDC_CAMERA_LIST, LBN_SELCHANGE, [this] { OnSelectionChange(); });
  for (int radio : {IDC_NEAR_AUTO, IDC_NEAR_MANUAL, IDC_FAR_AUTO, IDC_FAR_MANUAL}) {
    AddCommand(static_cast<unsigned>(radio), [this] { OnRadio(); });
  }
  AddCommand(IDC_CAMERA_SET_CURRENT, [this] { OnSetCurrent(); });
  AddNotify(IDC_CAMERA_LIST, LBN_DBLCLK, [this] { OnSetCurrent(); });
}

bool CCamerasPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  list_.SubclassDlgItem(IDC_CAMERA_LIST, this);
  for (std::size_t i = 0; i < cameras_.Count(); ++i) {
    list_.AddString((i == current_ ? " * " : "   ") + CameraName(*cameras_.At(i)));
  }
  list_.SetCurSel(cameras_.Empty() ? -1 : g_cameraSelection);
  LoadCamera(g_cameraSelection);
  return true;
}

void CCamerasPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_CAMERA_NAME, name_);
  DDX_Text(dx, IDC_CAMERA_FOV, values_.fov);
  DDX_RadioPair(dx, IDC_NEAR_AUTO, IDC_NEAR_MANUAL, values_.nearManual);
  DDX_Text(dx, IDC_NEAR_VALUE, values_.nearValue);
  DDX_RadioPair(dx, IDC_FAR_AUTO, IDC_FAR_MANUAL, values_.farManual);
  DDX_Text(dx, IDC_FAR_VALUE, values_.farValue);
  DDX_Text(dx, IDC_FOG_NEAR, values_.fogNear);
  DDX_Text(dx, IDC_FOG_FAR, values_.fogFar);
  if (dx->m_bSaveAndValidate) {
    // Corrected values are shown at once, so the next reading finds them.
    if (CorrectCameraValues(values_, this)) {
      CDataExchange show(this, false);
      DDX_Text(&show, IDC_NEAR_VALUE, values_.nearValue);
      DDX_Text(&show, IDC_FAR_VALUE, values_.farValue);
      DDX_Text(&show, IDC_FOG_FAR, values_.fogFar);
    }
    return;
  }
  // Reached only when showing: an edit field is open for input while its plane is manual.
  if (CWnd* nearValue = GetDlgItem(IDC_NEAR_VALUE)) nearValue->EnableWindow(values_.nearManual == 1);
  if (CWnd* farValue = GetDlgItem(IDC_FAR_VALUE)) farValue->EnableWindow(values_.farManual == 1);
}

void CCamerasPage::LoadCamera(std::uint16_t index) {
  const camera* record = cameras_.At(index);
  if (!record) return;
  name_ = CameraName(*record);
  values_.fov = record->fov;
  values_.fogNear = record->fogNear;
  values_.fogFar = record->fogFar;
  values_.nearManual = (record->flags & cameraflag::manualNear) ? 1 : 0;
  values_.farManual = (record->flags & cameraflag::manualFar) ? 1 : 0;
  // An automatic near plane of 0 shows the scene's value, while a manual 0 shows as 0 and becomes
  // 1 at the next reading. A far plane of 0 shows g_sceneFar in either mode.
  values_.nearValue = record->nearClip == 0 && values_.nearManual == 0 ? g_sceneNear : record->nearClip;
  values_.farValue = record->farClip == 0 ? g_sceneFar : record->farClip;
  UpdateData(false);
}

void CCamerasPage::StoreCamera(std::uint16_t index) {
  camera* record = cameras_.At(index);
  if (!record) return;
  // Brings values_ up to date with what was typed since the last exchange, corrections included.
  UpdateData(true);
  record->fov = values_.fov;
  // Both mode bits are cleared and set anew; the record's other flags stay as they were.
  std::uint16_t flags = record->flags & ~(cameraflag::manualNear | cameraflag::manualFar);
  if (values_.nearManual == 1) flags |= cameraflag::manualNear;
  if (values_.farManual == 1) flags |= cameraflag::manualFar;
  record->flags = flags;
  // A plane the page only shows (automatic) is never written.
  if (values_.nearManual == 1) record->nearClip = values_.nearValue;
  if (values_.farManual == 1) record->farClip = values_.farValue;
  record->fogNear = values_.fogNear;
  record->fogFar = values_.fogFar;
}

void CCamerasPage::OnSelectionChange() {
  const int line = list_.GetCurSel();
  if (line < 0 || static_cast<std::size_t>(line) >= cameras_.Count()) return;
  // Must come before the global moves on, or the old camera's values would land in the newly
  // selected record.
  StoreCamera(g_cameraSelection);
  g_cameraSelection = static_cast<std::uint16_t>(line);
  LoadCamera(g_cameraSelection);
}

void CCamerasPage::OnRadio() {
  // The reading takes in the clicked radio, and the showing then enables or disables the edit
  // fields. Showing alone would put the old choice back.
  UpdateData(true);
  UpdateData(false);
}

void CCamerasPage::ShowLine(std::uint16_t index, bool current) {
  if (const camera* record = cameras_.At(index)) {
    list_.SetItemText(index, (current ? " * " : "   ") + CameraName(*record));
  }
}

void CCamerasPage::OnSetCurrent() {
  const int line = list_.GetCurSel();
  if (line < 0 || static_cast<std::size_t>(line) >= cameras_.Count()) return;
  // The old mark goes before the new one is set, so choosing the current camera again still leaves
  // it marked. The desk learns of the choice in OnOK.
  ShowLine(current_, false);
  current_ = static_cast<std::uint16_t>(line);
  ShowLine(current_, true);
  list_.SetCurSel(line);
}

void CCamerasPage::OnOK() {
  // Leaving here keeps the viewport's camera as it is when there are no cameras, and covers a null
  // desk_ before its use below.
  if (cameras_.Empty()) return;
  StoreCamera(g_cameraSelection);
  cameras_.WriteBack();
  desk_->view.currentCamera = current_;
}
