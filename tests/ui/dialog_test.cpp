// Dialogs from the resource file: data exchange and its failures, the modal loop, Esc.
#include <wx/app.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include "platform/message_box.h"
#include "ui/data_exchange.h"
#include "ui/dialog.h"
#include "ui/key_mapping.h"
#include "ui/gui_fixture.h"

using gui_test::GuiTest;

namespace {

// Ties five members to the controls of template 200. DoDataExchange serves both directions, and
// its calls run in the written order: each range check comes right after the exchange of its own
// field, and a failure keeps the fields below it from being read.
class ValuesDialog : public CDialog {
 public:
  explicit ValuesDialog(CWnd* parent) : CDialog(200, parent) {}
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, 1001, count);
    DDV_MinMaxInt(dx, count, 0, 10);
    DDX_Text(dx, 1002, scale);
    DDV_MinMaxFloat(dx, scale, 0.5f, 2.0f);
    DDX_Check(dx, 1003, check);
    DDX_Radio(dx, 1004, radio);
    DDX_CBIndex(dx, 1007, choice);
  }
  int count = 3;
  float scale = 1.5f;
  // 2 is the third state of a three-state check box, neither clear nor checked.
  int check = 2;
  int radio = 1;
  int choice = 1;
};

}  // namespace

TEST_F(GuiTest, DataExchangeFillsControlsAndStopsAtTheFirstBadField) {
  std::vector<std::string> boxes;
  const MessageBoxHandler saved = SetMessageBoxHandler([&](const MessageBoxRequest& box) {
    boxes.push_back(box.text);
    return IDOK;
  });
  ValuesDialog dialog(frame_);
  ASSERT_TRUE(dialog.Create(200, frame_));
  EXPECT_EQ(dialog.GetDlgItemText(1001), "3");
  EXPECT_EQ(dialog.GetDlgItemText(1002), "1.5");
  EXPECT_EQ(dialog.IsDlgButtonChecked(1003), 2u);
  // The radio member is an index counted from 0 within the group that starts at 1004, so 1 means
  // button 1005.
  EXPECT_EQ(dialog.IsDlgButtonChecked(1005), 1u);

  struct Case {
    const char* count;
    const char* scale;
    bool valid;
    const char* box;
    int focusId;
    int countAfter;
  };
  // The first row expects 3, the constructed value, because text that is no integer leaves the
  // member alone. In the second, 50 is stored before the range check rejects it, so the member
  // holds 50 afterwards. The last row shows that spaces around a number are accepted.
  const Case cases[] = {
      {"abc", "1.0", false, "Please enter an integer.", 1001, 3},
      {"50", "1.0", false, "Please enter an integer between 0 and 10.", 1001, 50},
      {"7", "x", false, "Please enter a number.", 1002, 7},
      {"8", "9", false, "Please enter a number between 0.5 and 2.", 1002, 8},
      {" 9 ", "0.75", true, "", 0, 9},
  };
  for (const Case& c : cases) {
    boxes.clear();
    // Member and control are made to differ, 2 against 0, so the value afterwards tells whether
    // the exchange got as far as the check box.
    dialog.check = 2;
    dialog.SetDlgItemText(1001, c.count);
    dialog.SetDlgItemText(1002, c.scale);
    dialog.CheckDlgButton(1003, 0);
    EXPECT_EQ(dialog.UpdateData(true), c.valid) << c.count << " " << c.scale;
    EXPECT_EQ(dialog.count, c.countAfter) << c.count;
    if (c.valid) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_FLOAT_EQ(dialog.scale, 0.75f);
      EXPECT_EQ(dialog.check, 0);
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u) << c.count;
    EXPECT_EQ(boxes[0], c.box);
    EXPECT_EQ(dialog.check, 2) << "fields after the failing one keep their values";
    // Gives the focus change time to take effect before it is asked for.
    PumpFor(50);
    EXPECT_EQ(wxWindow::FindFocus(), dialog.GetDlgItem(c.focusId)->GetWxWindow()) << c.count;
  }
  SetMessageBoxHandler(saved);
}

TEST_F(GuiTest, ModalDialogsEndWithOkOrEscAndLeaveThreadMessagesWaiting) {
  int hookCalls = 0;
  const int hook = AddInitDialogHook([&](CWnd*) { ++hookCalls; });
  // Posted before both modal loops run and read only after them, to show that neither loop
  // consumes it.
  PostThreadMessage(WM_USER + 9, 0, 0);

  ValuesDialog ok(frame_);
  // DoModal blocks, so the input is queued beforehand and runs inside its loop, once the controls
  // exist.
  wxTheApp->CallAfter([&] {
    ok.SetDlgItemText(1001, "4");
    ok.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  EXPECT_EQ(ok.DoModal(), IDOK);
  EXPECT_EQ(ok.count, 4);

  ValuesDialog escaped(frame_);
  wxTheApp->CallAfter([&] {
    const POINT centre = escaped.ClientToScreen(POINT{20, 10});
    wxUIActionSimulator input;
    input.MouseMove(centre.x, centre.y);
    // With the focus in a text field, Esc reaches a child control first and must still close the
    // dialog.
    escaped.GetDlgItem(1001)->SetFocus();
    input.Char(WXK_ESCAPE);
  });
  EXPECT_EQ(escaped.DoModal(), IDCANCEL);
  // One call for each of the two dialogs.
  EXPECT_EQ(hookCalls, 2);
  RemoveInitDialogHook(hook);

  MSG msg{};
  ASSERT_TRUE(PeekMessage(msg, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 9) << "the modal loops left the thread message alone";
}

TEST_F(GuiTest, DialogChildrenWalkInOrderWithIdsTextsAndStyles) {
  ValuesDialog dialog(frame_);
  ASSERT_TRUE(dialog.Create(200, frame_));
  CWnd* first = dialog.GetWindow(GW_CHILD);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetDlgCtrlID(), 1001);
  EXPECT_EQ(first->GetParent(), &dialog);
  CWnd* second = first->GetWindow(GW_HWNDNEXT);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetDlgCtrlID(), 1002);
  // Compares pointers: walking back must give the same CWnd object, not another one for the same
  // control.
  EXPECT_EQ(second->GetWindow(GW_HWNDPREV), first);
  CWnd* label = second->GetWindow(GW_HWNDNEXT);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetDlgCtrlID(), 0xFFFF) << "statics answer the template's static id";
  EXPECT_EQ(label->GetWindowText(), "Scale of the scene");
  EXPECT_EQ(label->GetStyle() & SS_CENTER, 0u);
  label->ModifyStyle(0, SS_CENTER);
  EXPECT_EQ(label->GetStyle() & SS_CENTER, SS_CENTER);
  label->SetWindowText("Ma\xDF" "stab");  // 8-bit text in the ANSI code page
  EXPECT_EQ(label->GetWindowText(), "Ma\xDF" "stab");
  int count = 0;
  // The walk ends on the null that follows the last sibling.
  for (CWnd* w = first; w; w = w->GetWindow(GW_HWNDNEXT)) ++count;
  EXPECT_EQ(count, 10);
}
