/*
 * Exchanges an int with two radio buttons, reading only the second on save, so neither checked
 * gives 0.
 */
#include "app/scene_options/radio_pair.h"

#include "ui/data_exchange.h"
#include "ui/dialog.h"

void DDX_RadioPair(CDataExchange* dx, int firstId, int secondId, int& value) {
  dx->PrepareCtrl(firstId);
  CDialog* page = dx->m_pDlgWnd;
  if (dx->m_bSaveAndValidate) {
    value = page->IsDlgButtonChecked(secondId) ? 1 : 0;
  } else {
    page->CheckDlgButton(firstId, value == 0 ? 1 : 0);
    page->CheckDlgButton(secondId, value == 0 ? 0 : 1);
  }
}
