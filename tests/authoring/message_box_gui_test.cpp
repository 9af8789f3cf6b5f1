// The plug-in's message box while the windows are up: translated, asked in the layer's
// dialog and answered by its user (a timer that presses the box's buttons); in a batch
// run or while the boxes are watched no dialog opens. Needs a display (label gui).
#include <gtest/gtest.h>

#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/timer.h>

#include <memory>

#include "authoring/my_message_box.h"
#include "authoring/plugin_state.h"
#include "platform/message_box.h"
#include "ui/display.h"
#include "vxq/bus_status.h"

namespace {

// Plays the user: presses `button` on the first modal message box it finds.
class BoxUser : public wxTimer {
 public:
  void Answer(int pressed) {
    button = pressed;
    shown = false;
    StartOnce(20);
  }
  void Notify() override {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* box = dynamic_cast<wxGenericMessageDialog*>(window);
      if (!box || !box->IsModal()) continue;
      shown = true;
      text = box->GetMessage().ToStdString();
      title = box->GetTitle().ToStdString();
      style = box->GetMessageDialogStyle();
      box->EndModal(button);
      return;
    }
    StartOnce(20);
  }
  int button = wxID_OK;
  bool shown = false;
  std::string text;
  std::string title;
  long style = 0;
};

class MessageBoxGuiTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!DisplayAvailable()) GTEST_SKIP() << "window tests need a display (run under xvfb-run)";
    ASSERT_TRUE(EnsureGui("message box test"));
    g_vorlex = VorlexState();
    user = std::make_unique<BoxUser>();  // timers need the toolkit
  }
  void TearDown() override { SetDialogTranslator(nullptr); }

  std::unique_ptr<BoxUser> user;
};

TEST_F(MessageBoxGuiTest, TheUserAnswersTheTranslatedBox) {
  SetDialogTranslator([](const std::string& prefix, const std::string& text) -> std::string {
    if (prefix == "DIALOG.WARNING" && text == "Can't %s, no images loaded.") return "Kein %s ohne Bilder.";
    return "";
  });
  const struct {
    int type;
    const char* caption;
    int pressed;
    int result;
    long buttons;
    bool errorIcon;
  } cases[] = {
      {kBoxOkCancel, "WARNING", wxID_CANCEL, IDCANCEL, wxOK | wxCANCEL, false},
      {kBoxYesNoCancel, "WARNING", wxID_NO, IDNO, wxYES_NO | wxCANCEL, false},
      {kBoxYesNo, "WARNING", wxID_YES, IDYES, wxYES_NO, false},
      {BUS_E_PATH, "Load Error", wxID_OK, BUS_E_PATH, wxOK, true},
  };
  for (const auto& c : cases) {
    user->Answer(c.pressed);
    EXPECT_EQ(MyMessageBox(c.type, c.caption, "Can't %s, no images loaded.", "save object"), c.result) << c.type;
    ASSERT_TRUE(user->shown) << c.type;
    EXPECT_EQ(user->title, c.caption);
    EXPECT_EQ(user->text, std::string(c.caption) == "WARNING" ? "Kein save object ohne Bilder."
                                                              : "Can't save object, no images loaded.");
    EXPECT_EQ(user->style & (wxOK | wxCANCEL | wxYES_NO), c.buttons) << c.type;
    EXPECT_EQ((user->style & wxICON_ERROR) != 0, c.errorIcon) << c.type;
  }
}

TEST_F(MessageBoxGuiTest, NoDialogOpensInABatchRunOrWhileTheBoxesAreWatched) {
  g_vorlex.batch = 1;
  user->Answer(wxID_CANCEL);
  EXPECT_EQ(MyMessageBox(kBoxOkCancel, "WARNING", "batch %d", 1), IDOK);  // the default button
  g_vorlex.batch = 0;
  std::vector<std::string> watched;
  const MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxRequest& box) {
    watched.push_back(box.text);
    return IDCANCEL;
  });
  EXPECT_EQ(MyMessageBox(kBoxOkCancel, "WARNING", "watched %d", 2), IDCANCEL);
  SetMessageBoxHandler(previous);
  EXPECT_EQ(watched, std::vector<std::string>{"watched 2"});
  // Let the user look for a box a while: none was shown.
  for (int i = 0; i < 10; ++i) DispatchGuiEvents(10);
  EXPECT_FALSE(user->shown);
}

}  // namespace
