// Drop-down lists (combo boxes) and list boxes of a dialog's resource, taken over with SubclassDlgItem
// or DDX_Control. Items are counted from 0; a list has no selection after ResetContent
// or a SetCurSel of -1. Changing the items or the selection from code tells the dialog
// nothing: only the user's choice reaches it, as WM_COMMAND CBN_SELCHANGE.
#pragma once

#include <string>

#include "ui/wnd.h"

constexpr int CB_ERR = -1;

class CComboBox : public CWnd {
 public:
  // The number of items; CB_ERR without a list.
  int GetCount() const;
  // The selected item; CB_ERR when none is.
  int GetCurSel() const;
  // Selects item `index` and answers it; -1 or an index outside the items clears the
  // selection and answers CB_ERR.
  int SetCurSel(int index);
  // Appends `text` as the last item and answers its index; CB_ERR without a list.
  int AddString(const std::string& text);
  // Puts `text` in place of item `index`'s text; false for an index outside the items.
  bool SetItemText(int index, const std::string& text);
  // Removes every item.
  void ResetContent();
  // The text of item `index`; empty for an index outside the items.
  std::string GetLBText(int index) const;
};
