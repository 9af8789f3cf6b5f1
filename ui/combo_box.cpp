/*
 * Works on whatever list control the window wraps, looked up anew on each call, so nothing is
 * cached here. Without such a control the calls answer CB_ERR, false or empty text, and text is
 * converted between the ANSI code page and the toolkit's strings on the way.
 */
#include "ui/combo_box.h"

#include <wx/ctrlsub.h>

#include "ui/text_codepage.h"

namespace {

// The item interface is a second base beside the window class, so only a dynamic_cast gets there;
// null stays null.
wxItemContainer* Items(const CWnd& window) { return dynamic_cast<wxItemContainer*>(window.GetWxWindow()); }

bool HoldsItem(const wxItemContainer& items, int index) {
  return index >= 0 && static_cast<unsigned>(index) < items.GetCount();
}

}  // namespace

int CComboBox::GetCount() const {
  const wxItemContainer* items = Items(*this);
  return items ? static_cast<int>(items->GetCount()) : CB_ERR;
}

int CComboBox::GetCurSel() const {
  const wxItemContainer* items = Items(*this);
  const int selected = items ? items->GetSelection() : wxNOT_FOUND;
  return selected == wxNOT_FOUND ? CB_ERR : selected;
}

int CComboBox::SetCurSel(int index) {
  wxItemContainer* items = Items(*this);
  if (!items) return CB_ERR;
  // An index of -1 lands here too and clears the selection.
  if (!HoldsItem(*items, index)) {
    items->SetSelection(wxNOT_FOUND);
    return CB_ERR;
  }
  items->SetSelection(index);
  return index;
}

int CComboBox::AddString(const std::string& text) {
  wxItemContainer* items = Items(*this);
  return items ? items->Append(WxFromAnsi(text)) : CB_ERR;
}

bool CComboBox::SetItemText(int index, const std::string& text) {
  wxItemContainer* items = Items(*this);
  if (!items || !HoldsItem(*items, index)) return false;
  items->SetString(static_cast<unsigned>(index), WxFromAnsi(text));
  return true;
}

void CComboBox::ResetContent() {
  if (wxItemContainer* items = Items(*this)) items->Clear();
}

std::string CComboBox::GetLBText(int index) const {
  const wxItemContainer* items = Items(*this);
  return items && HoldsItem(*items, index) ? AnsiFromWx(items->GetString(static_cast<unsigned>(index))) : std::string();
}
