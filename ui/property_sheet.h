// Property sheets: pages (panels of the resource file, each a dialog of its own with
// data exchange) on tabs, with OK, Cancel and Apply buttons that are children of the
// sheet. A page is set up (WM_INITDIALOG) when first shown; leaving it runs its
// OnKillActive, which can veto the change (its data exchange failed).
#pragma once

#include <string>
#include <vector>

#include "ui/dialog.h"

class wxNotebook;
class CPropertySheet;

constexpr int ID_APPLY_NOW = 0x3021;
constexpr int IDHELP = 9;

class CPropertyPage : public CDialog {
 public:
  explicit CPropertyPage(unsigned templateId, const std::string& caption = {});

  virtual bool OnSetActive() { return true; }
  // Validates before the page is left or the sheet ends with OK; false keeps it.
  virtual bool OnKillActive() { return UpdateData(true); }
  virtual void OnOK() override {}
  virtual void OnCancel() override {}
  virtual bool OnApply() {
    OnOK();
    return true;
  }

  const std::string& Caption() const { return caption_; }
  bool IsSetUp() const { return setUp_; }
  // The sheet the page was added to (the window it lies in, whatever holds its tab).
  CPropertySheet* GetSheet() const { return sheet_; }

 private:
  friend class CPropertySheet;
  // Makes the page's panel on the sheet's notebook; false when the template is missing.
  bool CreatePanel(wxNotebook* notebook);
  void SetUp();

  std::string caption_;
  CPropertySheet* sheet_ = nullptr;
  bool setUp_ = false;
  wxWindow* panel_ = nullptr;
};

class CPropertySheet : public CDialog {
 public:
  explicit CPropertySheet(const std::string& caption, CWnd* parent = nullptr, unsigned selectPage = 0);

  void AddPage(CPropertyPage* page);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  CPropertyPage* GetPage(int index) const;
  int GetActiveIndex() const { return active_; }
  CPropertyPage* GetActivePage() const { return GetPage(active_); }
  // Before the sheet runs: the page it opens on; while it runs: a page change (false
  // when the current page vetoed it).
  bool SetActivePage(int index);
  // The tabs' texts while the sheet runs (for translation).
  int GetTabCount() const;
  std::string GetTabText(int index) const;
  bool SetTabText(int index, const std::string& text);

  void OnOK() override;
  void OnCancel() override;
  LRESULT DefWindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam) override;

 protected:
  wxDialog* CreateWxDialog(wxWindow* owner) override;
  bool OnInitDialog() override;

 private:
  bool ChangePage(int index);

  std::string caption_;
  std::vector<CPropertyPage*> pages_;
  int active_;
  wxNotebook* notebook_ = nullptr;
  bool changing_ = false;
};
