// Property sheets: page order, the start page, set-up on first show, vetoes, buttons.
#include <wx/app.h>

#include "platform/message_box.h"
#include "ui/data_exchange.h"
#include "ui/key_mapping.h"
#include "ui/property_sheet.h"
#include "ui/gui_fixture.h"

using gui_test::GuiTest;

namespace {

// A page with one number field that writes its callbacks to a log. Both pages share the log by
// reference, which records the order of calls between them, and it must outlive them.
class NumberPage : public CPropertyPage {
 public:
  NumberPage(unsigned templateId, int field, std::vector<std::string>& log)
      : CPropertyPage(templateId, "Page " + std::to_string(templateId)), field_(field), log_(log) {}
  bool OnInitDialog() override {
    log_.push_back("init " + std::to_string(TemplateIdForLog()));
    return CPropertyPage::OnInitDialog();
  }
  bool OnSetActive() override {
    log_.push_back("active " + std::to_string(TemplateIdForLog()));
    return true;
  }
  void OnOK() override { log_.push_back("ok " + std::to_string(TemplateIdForLog())); }
  // The text is moved into value before its range is checked. With 99 in the field the check fails
  // and the sheet does not leave the page.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, field_, value);
    DDV_MinMaxInt(dx, value, 0, 10);
  }
  // Works back from the edit field to the template number: 1101 gives 300, any other field 301.
  int TemplateIdForLog() const { return field_ == 1101 ? 300 : 301; }
  int value = 5;

 private:
  int field_;
  std::vector<std::string>& log_;
};

}  // namespace

TEST_F(GuiTest, PropertySheetPagesVetoLeavingWhileInvalid) {
  int boxes = 0;
  std::vector<std::string> steps;
  // Answers each message box at once, so that the validation message cannot block the test, and
  // puts its text among the steps in order.
  const MessageBoxHandler saved = SetMessageBoxHandler([&](const MessageBoxRequest& box) {
    steps.push_back(box.text);
    ++boxes;
    return IDOK;
  });
  std::vector<std::string> log;
  NumberPage first(300, 1101, log);
  NumberPage second(301, 1201, log);
  // The last argument is the start page: index 1 is the second page, so page 301 is set up first.
  CPropertySheet sheet("Scene Options", frame_, 1);
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  // Queued before DoModal and run by its event loop, as DoModal does not return until the sheet
  // closes. The locals captured by reference are therefore still alive.
  wxTheApp->CallAfter([&] {
    steps.push_back(sheet.GetDlgItem(ID_APPLY_NOW) && sheet.GetDlgItem(IDOK) && sheet.GetDlgItem(IDCANCEL)
                        ? "buttons"
                        : "no buttons");
    steps.push_back("start " + std::to_string(sheet.GetActiveIndex()));
    sheet.SetTabText(0, "Kameras");
    steps.push_back(std::to_string(sheet.GetTabCount()) + " " + sheet.GetTabText(0) + " " + sheet.GetTabText(1));
    second.SetDlgItemText(1201, "99");
    steps.push_back(sheet.SetActivePage(0) ? "left" : "vetoed");
    // The click is refused while 99 is in the field: a second message box appears and the sheet
    // stays open for the steps below.
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);  // vetoed as well
    second.SetDlgItemText(1201, "7");
    steps.push_back(sheet.SetActivePage(0) ? "left" : "vetoed");
    // This field can be filled only now, because page 300 is set up when it is first shown, by the
    // SetActivePage(0) just before.
    first.SetDlgItemText(1101, "2");
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  SetMessageBoxHandler(saved);
  const std::string range = "Please enter an integer between 0 and 10.";
  EXPECT_EQ(steps, (std::vector<std::string>{"buttons", "start 1", "2 Kameras Page 301", range, "vetoed", range,
                                             "left"}));
  EXPECT_EQ(boxes, 2);
  EXPECT_EQ(second.value, 7);
  EXPECT_EQ(first.value, 2);
  // OK reaches the pages in sheet order, 300 then 301, not in the order visited. Each appears
  // once, so the refused click called no OnOK.
  EXPECT_EQ(log, (std::vector<std::string>{"init 301", "active 301", "init 300", "active 300", "ok 300",
                                           "ok 301"}));
}
