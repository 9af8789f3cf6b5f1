/*
 * Kinds are told by the toolkit class behind a CWnd, not by the CWnd's own class; a null window,
 * or one with no toolkit window, is of neither kind.
 */
#include "ui/window_kind.h"

#include <wx/choice.h>
#include <wx/combo.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "ui/wnd.h"

bool IsComboBoxWindow(const CWnd* window) {
  const wxWindow* wx = window ? window->GetWxWindow() : nullptr;
  return dynamic_cast<const wxComboBox*>(wx) || dynamic_cast<const wxChoice*>(wx) ||
         dynamic_cast<const wxComboCtrl*>(wx);
}

bool IsEditWindow(const CWnd* window) {
  const wxWindow* wx = window ? window->GetWxWindow() : nullptr;
  return dynamic_cast<const wxTextCtrl*>(wx) || dynamic_cast<const wxSpinCtrl*>(wx) ||
         dynamic_cast<const wxSpinCtrlDouble*>(wx);
}

std::vector<CWnd*> TopLevelWindows() {
  std::vector<CWnd*> windows;
  for (wxWindow* window : wxTopLevelWindows) {
    CWnd* known = window->IsBeingDeleted() ? nullptr : WndFromWx(window);
    if (known) windows.push_back(known);
  }
  return windows;
}
