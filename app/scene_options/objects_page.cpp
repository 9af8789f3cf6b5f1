/*
 * Edits the forced fill mode of the desk's objects in a private copy; name and counts are only
 * shown. g_objectSelection names the record in the controls, which is stored before another is
 * loaded and again in OnOK, ahead of the write-back to the desk.
 */
#include "app/scene_options/objects_page.h"

#include "app/scene_options/remembered_selection.h"
#include "app/scene_options/scene_options_ids.h"
#include "ui/data_exchange.h"
#include "vxq/fixed_text.h"

namespace {

// Serves both as the number of radios and as the mirror point between radio index and stored fill
// value.
constexpr int kFillRadios = 3;

}  // namespace

CObjectsPage::CObjectsPage(CDskTbl* desk)
    : CPropertyPage(IDD_OBJECTS_PAGE, "Objects"), objects_(desk, desk ? desk->objectEntry : kNoIndex) {
  if (g_objectSelection == 0xFFFF) g_objectSelection = 0;
  if (!objects_.Empty()) g_objectSelection = SelectionWithin(g_objectSelection, objects_.Count());
  AddNotify(IDC_OBJECT_LIST, LBN_SELCHANGE, [this] { OnSelectionChange(); });
  AddCommand(IDC_FORCE_FILL, [this] {
    // Reading first keeps the new tick; showing then enables or disables the fill radios.
    UpdateData(true);
    UpdateData(false);
  });
}

bool CObjectsPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  list_.SubclassDlgItem(IDC_OBJECT_LIST, this);
  for (object& record : objects_.All()) list_.AddString(std::string(FixedText(record.name)));
  list_.SetCurSel(objects_.Empty() ? -1 : g_objectSelection);
  LoadObject(g_objectSelection);
  return true;
}

void CObjectsPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  if (!dx->m_bSaveAndValidate) {
    // Read-only fields: shown, never read back.
    DDX_Text(dx, IDC_OBJECT_NAME, name_);
    DDX_Text(dx, IDC_OBJECT_FACES, faces_);
    DDX_Text(dx, IDC_OBJECT_VERTICES, vertices_);
  }
  DDX_Check(dx, IDC_FORCE_FILL, forceFill_);
  DDX_Radio(dx, IDC_FILL_SOLID, fillMode_);
  if (dx->m_bSaveAndValidate) return;
  // The radios' control ids must run on from IDC_FILL_SOLID without gaps.
  for (int radio = 0; radio < kFillRadios; ++radio) {
    if (CWnd* control = GetDlgItem(IDC_FILL_SOLID + radio)) control->EnableWindow(forceFill_ == 1);
  }
}

void CObjectsPage::LoadObject(std::uint16_t index) {
  const object* record = objects_.At(index);
  if (!record) return;
  name_ = std::string(FixedText(record->name));
  faces_ = record->faceCount;
  vertices_ = record->vertexCount;
  // The fill mode sits from bit 1 upwards, and 0 means not forced. The radios run the other way:
  // stored 3 is radio 0, 2 is radio 1, 1 is radio 2.
  const int fill = (record->flags & objectflag::fillModeMask) >> 1;
  forceFill_ = fill != 0 ? 1 : 0;
  fillMode_ = fill != 0 ? kFillRadios - fill : 0;
  UpdateData(false);
}

void CObjectsPage::StoreObject(std::uint16_t index) {
  object* record = objects_.At(index);
  if (!record) return;
  UpdateData(true);
  // The reverse of LoadObject: radio 0 gives 3, stored as 6 after the shift. An unticked box or no
  // chosen radio gives 0, which clears the mode; the other flag bits stay.
  const int fill = forceFill_ == 1 && fillMode_ >= 0 && fillMode_ < kFillRadios ? kFillRadios - fillMode_ : 0;
  record->flags = static_cast<std::uint8_t>((record->flags & ~objectflag::fillModeMask) | (fill << 1));
}

void CObjectsPage::OnSelectionChange() {
  const int line = list_.GetCurSel();
  if (line < 0 || static_cast<std::size_t>(line) >= objects_.Count()) return;
  // Must run before the selection moves, as the controls still hold the old object's choice.
  StoreObject(g_objectSelection);
  g_objectSelection = static_cast<std::uint16_t>(line);
  LoadObject(g_objectSelection);
}

void CObjectsPage::OnOK() {
  if (objects_.Empty()) return;
  StoreObject(g_objectSelection);
  objects_.WriteBack();
}
