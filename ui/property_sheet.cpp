/*
 * Runs a tabbed dialog whose pages are loaded from the current resource file. CreateWxDialog loads
 * each page's panel before the sheet opens, but a page's controls are attached only when it is
 * first shown, so the set-up flag decides which pages take part in validation, OK and Cancel. Tab
 * clicks and SetActivePage both go through ChangePage, which asks the current page before moving
 * active_. The sheet keeps plain pointers to its pages and never deletes them, so they must
 * outlive it.
 */
#include "ui/property_sheet.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "platform/message_box.h"
#include "ui/key_mapping.h"
#include "ui/resources.h"
#include "ui/text_codepage.h"
#include "ui/ui_trace.h"

CPropertyPage::CPropertyPage(unsigned templateId, const std::string& caption)
    : CDialog(templateId), caption_(caption) {}

bool CPropertyPage::CreatePanel(wxNotebook* notebook) {
  wxXmlResource* xrc = Resources() ? Resources()->Xrc() : nullptr;
  panel_ = xrc ? xrc->LoadPanel(notebook, std::to_string(TemplateId())) : nullptr;
  if (!panel_) UiTrace("Property page " + std::to_string(TemplateId()) + " is not in the resource file");
  return panel_ != nullptr;
}

void CPropertyPage::SetUp() {
  // Later visits stop here, so the controls are attached once per run of the sheet.
  if (setUp_ || !panel_) return;
  setUp_ = true;
  AttachControls(panel_);
}

CPropertySheet::CPropertySheet(const std::string& caption, CWnd* parent, unsigned selectPage)
    : CDialog(0, parent), caption_(caption), active_(static_cast<int>(selectPage)) {}

void CPropertySheet::AddPage(CPropertyPage* page) {
  pages_.push_back(page);
  page->sheet_ = this;
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[index] : nullptr;
}

wxDialog* CPropertySheet::CreateWxDialog(wxWindow* owner) {
  auto* dialog = new wxDialog(owner, wxID_ANY, WxFromAnsi(caption_), wxDefaultPosition, wxDefaultSize,
                              wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  notebook_ = new wxNotebook(dialog, wxID_ANY);
  for (CPropertyPage* page : pages_) {
    // One page that cannot load ends the whole sheet: the half-built dialog is destroyed and the
    // caller gets null.
    if (!page->CreatePanel(notebook_)) {
      dialog->Destroy();
      notebook_ = nullptr;
      return nullptr;
    }
    notebook_->AddPage(page->panel_, WxFromAnsi(page->Caption()));
  }
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  const struct {
    int id;
    const char* label;
  } kButtons[] = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}, {ID_APPLY_NOW, "&Apply"}};
  for (const auto& button : kButtons) {
    buttons->Add(new wxButton(dialog, button.id, button.label), 0, wxALL, 4);
  }
  static_cast<wxButton*>(dialog->FindWindow(IDOK))->SetDefault();
  auto* layout = new wxBoxSizer(wxVERTICAL);
  layout->Add(notebook_, 1, wxEXPAND | wxALL, 6);
  layout->Add(buttons, 0, wxEXPAND);
  dialog->SetSizerAndFit(layout);
  notebook_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [this](wxBookCtrlEvent& event) {
    // SetSelection raises this same event. The flag lets the sheet's own moves through, otherwise
    // ChangePage would run a second time for them.
    if (changing_) return;
    if (!ChangePage(event.GetSelection())) event.Veto();
  });
  return dialog;
}

bool CPropertySheet::OnInitDialog() {
  // The start page is stored unchecked until now, when the page count is known: index 5 of 3 pages
  // opens page 0.
  if (active_ < 0 || active_ >= GetPageCount()) active_ = 0;
  CPropertyPage* page = GetActivePage();
  if (page) {
    changing_ = true;
    notebook_->SetSelection(static_cast<std::size_t>(active_));
    changing_ = false;
    page->SetUp();
    page->OnSetActive();
  }
  return true;
}

bool CPropertySheet::ChangePage(int index) {
  CPropertyPage* current = GetActivePage();
  CPropertyPage* next = GetPage(index);
  if (!next) return false;
  // A page that was never set up has no attached controls to validate, so it cannot veto. On a
  // veto active_ still names the old page.
  if (current && current->IsSetUp() && !current->OnKillActive()) return false;
  active_ = index;
  next->SetUp();
  next->OnSetActive();
  return true;
}

bool CPropertySheet::SetActivePage(int index) {
  // Without a running window the index is only remembered for OnInitDialog, and nothing is
  // validated.
  if (!notebook_ || !GetSafeHwnd()) {
    active_ = index;
    return true;
  }
  if (index == active_) return true;
  // The page change comes before the tab moves, so a veto leaves the tab where it was.
  if (!ChangePage(index)) return false;
  changing_ = true;
  notebook_->SetSelection(static_cast<std::size_t>(index));
  changing_ = false;
  return true;
}

LRESULT CPropertySheet::DefWindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCDESTROY) {
    // The pages' panels went with the sheet; a page can join another sheet run.
    for (CPropertyPage* page : pages_) {
      page->setUp_ = false;
      page->panel_ = nullptr;
    }
    // With no notebook, GetTabCount gives 0 and SetActivePage goes back to only storing the index.
    notebook_ = nullptr;
  }
  return CDialog::DefWindowProc(message, wParam, lParam);
}

int CPropertySheet::GetTabCount() const { return notebook_ ? static_cast<int>(notebook_->GetPageCount()) : 0; }

std::string CPropertySheet::GetTabText(int index) const {
  if (index < 0 || index >= GetTabCount()) return std::string();
  return AnsiFromWx(notebook_->GetPageText(static_cast<std::size_t>(index)));
}

bool CPropertySheet::SetTabText(int index, const std::string& text) {
  if (index < 0 || index >= GetTabCount()) return false;
  return notebook_->SetPageText(static_cast<std::size_t>(index), WxFromAnsi(text));
}

void CPropertySheet::OnOK() {
  CPropertyPage* current = GetActivePage();
  // Checking the current page is enough here, since ChangePage validated the others when they were
  // left.
  if (current && current->IsSetUp() && !current->OnKillActive()) return;
  for (CPropertyPage* page : pages_) {
    if (page->IsSetUp()) page->OnOK();
  }
  EndDialog(IDOK);
}

void CPropertySheet::OnCancel() {
  // Nothing is validated on Cancel, so invalid input cannot keep the sheet open.
  for (CPropertyPage* page : pages_) {
    if (page->IsSetUp()) page->OnCancel();
  }
  EndDialog(IDCANCEL);
}
