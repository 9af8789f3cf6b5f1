// The dialogs on the screen, played by a user: the engine choice that waits for Enter,
// the status window that ends the program on Esc, the About box whose picture opens the
// maker's page. Needs a display (label gui).
#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/dialogs/about_dlg.h"
#include "app/dialogs/dialog_resources.h"
#include "app/dialogs/render_engine_dlg.h"
#include "app/dialogs/splash_dlg.h"
#include "app/view_app.h"
#include "bus/bus_fixture.h"
#include "common/user_script.h"
#include "dialogs_fixture.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "ui/display.h"
#include "ui/input_state.h"
#include "ui/key_mapping.h"
#include "ui/resources.h"

namespace {

// The screen point at the centre of `window`.
wxPoint Centre(const CWnd& window) {
  // A client rectangle starts at 0, 0, so half of right and bottom is its centre.
  const RECT rect = window.GetClientRect();
  const POINT centre = window.ClientToScreen(POINT{rect.right / 2, rect.bottom / 2});
  return {centre.x, centre.y};
}

// Opens the GUI for each test, or skips the test where there is no display, on top of the private
// program folder and profile.
class DialogsGuiTest : public DialogsFixture {
 protected:
  void SetUp() override {
    if (!DisplayAvailable()) GTEST_SKIP() << "window tests need a display (run under xvfb-run)";
    ASSERT_TRUE(EnsureGui("dialogs test"));
  }
  // Presses a key with the pointer over `window` (the keyboard follows the pointer
  // without a window manager), focused on `control` when one is given.
  static void Press(CWnd& window, int key, CWnd* control = nullptr) {
    wxUIActionSimulator input;
    input.MouseMove(Centre(window));
    // The focus is set after the pointer has moved, since moving it can change which window gets
    // the keyboard.
    if (control) control->SetFocus();
    input.Char(key);
  }
};

TEST_F(DialogsGuiTest, WithTwoEnginesAndNoneStoredTheChoiceWaitsForEnterAndIsRemembered) {
  PutEngine("0500", "Alpha.dlr");
  const std::string second = PutEngine("0512", "Beta.dlr");
  CRenderEngineDlg* shown = nullptr;
  // The dialog is created inside ChooseStartupRenderEngine, so the hook is the test's way to get
  // hold of it.
  const int hook = AddInitDialogHook([&](CWnd* dialog) { shown = dynamic_cast<CRenderEngineDlg*>(dialog); });
  std::vector<std::string> texts;
  // The script plays the user while the call below is inside the dialog's modal loop. A step that
  // waits for something answers false until it has happened.
  UserScript user({
      // The dialog shows and waits: nothing chose for the user.
      [&] { return shown && shown->IsWindowVisible(); },
      [&] {
        // The texts are copied while the dialog is open and compared after it has closed. The
        // version field shows the two bytes in decimal: 0512 is 5 and hexadecimal 12, so it reads
        // 5 . 18.
        texts = {shown->GetDlgItemText(IDC_RENDER_VERSION), shown->GetDlgItemText(IDC_RENDER_FILE),
                 shown->GetDlgItemText(IDC_RENDER_DESCRIPTION)};
        Press(*shown, WXK_RETURN, shown->GetDlgItem(IDOK));
        return true;
      },
  });
  std::string title, file;
  ASSERT_TRUE(ChooseStartupRenderEngine(title, file));
  // The hook refers to a local variable of this test, so it must be gone before the test returns.
  RemoveInitDialogHook(hook);
  // Nothing stored names a file in each engine's path: the last engine is preselected.
  EXPECT_EQ(texts, (std::vector<std::string>{"5 . 18", second, "Test Engine 0512"}));
  // The title is the file's name without its folder and extension.
  EXPECT_EQ(title, "Beta");
  EXPECT_EQ(file, second);
  // The full path is stored, which is what a later start compares with the engines it finds.
  EXPECT_EQ(ProfileGetString("Settings", "RenderEngine"), second);
}

TEST_F(DialogsGuiTest, AForcedChoiceShowsTheEngineTheUserSelectsAndEscCancels) {
  const std::string first = PutEngine("0500", "Alpha.dlr");
  const std::string second = PutEngine("0512", "Beta.dlr");
  ASSERT_TRUE(ProfileWriteString("Settings", "RenderEngine", second));
  // The second argument forces the dialog to open although the profile already names an engine
  // that exists.
  CRenderEngineDlg dialog("", 1);
  std::vector<std::string> items, before, after;
  UserScript user({
      [&] { return dialog.IsWindowVisible(); },
      [&] {
        auto* list = dynamic_cast<wxChoice*>(dialog.GetDlgItem(IDC_RENDER_ENGINES)->GetWxWindow());
        for (unsigned i = 0; i < list->GetCount(); ++i) items.push_back(list->GetString(i).ToStdString());
        before = {list->GetStringSelection().ToStdString(), dialog.GetDlgItemText(IDC_RENDER_VERSION),
                  dialog.GetDlgItemText(IDC_RENDER_FILE)};
        // The user picks the first engine from the list.
        list->SetSelection(0);
        // Setting the selection from code raises no event in wxWidgets, so the choice event is
        // built and sent by hand; the dialog updates its texts in answer to it.
        wxCommandEvent picked(wxEVT_CHOICE, list->GetId());
        picked.SetInt(0);
        picked.SetEventObject(list);
        list->ProcessWindowEvent(picked);
        after = {dialog.GetDlgItemText(IDC_RENDER_VERSION), dialog.GetDlgItemText(IDC_RENDER_FILE),
                 dialog.GetDlgItemText(IDC_RENDER_DESCRIPTION)};
        Press(dialog, WXK_RETURN, dialog.GetDlgItem(IDOK));
        return true;
      },
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(items, (std::vector<std::string>{"Alpha", "Beta"}));
  // The stored engine is preselected, not the first in the list.
  EXPECT_EQ(before, (std::vector<std::string>{"Beta", "5 . 18", second}));
  EXPECT_EQ(after, (std::vector<std::string>{"5 . 0", first, "Test Engine 0500"}));
  EXPECT_EQ(dialog.title, "Alpha");
  EXPECT_EQ(dialog.file, first);

  CRenderEngineDlg cancelled("", 1);
  UserScript escape({
      [&] { return cancelled.IsWindowVisible(); },
      [&] {
        // The focus is on the OK button, and Esc must still cancel.
        Press(cancelled, WXK_ESCAPE, cancelled.GetDlgItem(IDOK));
        return true;
      },
  });
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
}

TEST_F(DialogsGuiTest, EscInTheStatusWindowAsksTheBusToEndTheProgram) {
  VXQManager bus;
  RecordingStream main;
  ASSERT_EQ(bus.addStream("MAIN", &main, "test"), 0);
  // The status window finds its bus through this global.
  g_manager = &bus;
  {
    CSplashDlg splash("Loading...");
    ASSERT_NE(splash.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(splash.IsWindowVisible());
    EXPECT_EQ(splash.GetDlgItemText(IDC_SPLASH_TEXT), "Loading...");
    splash.SetText("Init Main Frame...");
    EXPECT_EQ(splash.GetDlgItemText(IDC_SPLASH_TEXT), "Init Main Frame...");
    // Shown centred on the screen.
    const RECT rect = splash.GetWindowRect();
    const DisplayFacts screen = PrimaryDisplayFacts();
    EXPECT_NEAR((rect.left + rect.right) / 2, screen.width / 2, 2);
    EXPECT_NEAR((rect.top + rect.bottom) / 2, screen.height / 2, 2);

    // The window system works in its own time, so the test handles events until the window shows,
    // for at most 50 rounds. The key below needs a visible window with the focus.
    for (int i = 0; i < 50 && !splash.IsWindowVisible(); ++i) DispatchGuiEvents(10);
    splash.SetFocus();
    DispatchGuiEvents(50);
    Press(splash, WXK_ESCAPE);
    // The key press takes the way through the display and the event loop, hence a second bounded
    // wait.
    for (int i = 0; i < 300 && splash.IsWindowVisible(); ++i) DispatchGuiEvents(10);
    EXPECT_FALSE(splash.IsWindowVisible());
  }
  // The status window has only posted its message, and it is delivered here, after the window
  // itself is destroyed.
  bus.handleMessage();
  ASSERT_EQ(main.received.size(), 1u);
  EXPECT_EQ(main.received[0].path, "MAIN.EXIT");
  // The payload is a single 32-bit zero.
  EXPECT_EQ(main.received[0].payload, Bytes({0, 0, 0, 0}));

  // Without a bus the window only goes.
  g_manager = nullptr;
  CSplashDlg alone("");
  // Sends the cancel command directly, which reaches the dialog's handler without the keyboard.
  alone.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_FALSE(alone.IsWindowVisible());
  // The stream is a local that is destroyed before the bus, so it is taken off the bus first.
  bus.deleteStream(&main);
}

TEST_F(DialogsGuiTest, TheAboutPictureShowsAHandAndOpensTheLinkAsOneArgument) {
  // A second picture in the resource file, chosen by the profile.
  std::string resources = ReadBytes(home.ProgramFolder() + "VXQVorlex.dialogs.xrc");
  // The new entry goes in front of the first object of the file, and the file is written back
  // before the dialog is built.
  resources.insert(resources.find("<object"), "<object class=\"wxBitmap\" name=\"900\">other.xpm</object>\n");
  WriteBytes(home.ProgramFolder() + "VXQVorlex.dialogs.xrc", resources);
  WriteBytes(home.ProgramFolder() + "other.xpm",
             "/* XPM */\nstatic const char* other[] = {\"2 2 1 1\", \"a c #FF0000\", \"aa\", \"aa\"};\n");
  ASSERT_TRUE(ProfileWriteString("Settings", "Bitmap", "900"));
  ASSERT_TRUE(ProfileWriteString("Settings", "Link", "example.org/tour?a=1&b=$(id)"));

  CAboutDlg about;
  std::vector<std::vector<std::string>> launched;
  // The replacement records the command and reports success, so no browser starts.
  about.picture.launcher = [&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  };
  std::string title;
  HICON picture = nullptr;
  bool hand = false;
  UserScript user({
      [&] { return about.IsWindowVisible(); },
      [&] {
        title = about.TitleText()->GetWindowText();
        picture = about.picture.GetIcon();
        // The pointer is only moved here. The click comes after the next step has seen the hand
        // cursor, which proves that the picture received the pointer.
        wxUIActionSimulator().MouseMove(Centre(about.picture));
        return true;
      },
      [&] { return hand = GetCursor() == LoadCursor(nullptr, IDC_HAND); },
      [&] {
        wxUIActionSimulator().MouseClick();
        return true;
      },
      [&] { return !launched.empty(); },
      [&] {
        // The dialog is closed after the launch has been recorded, so the click cannot be lost to
        // a closing window.
        Press(about, WXK_RETURN, about.GetDlgItem(IDOK));
        return true;
      },
  });
  EXPECT_EQ(about.DoModal(), IDOK);
  EXPECT_EQ(title, "VXQVorlex " VXQ_VERSION ".0");
  ASSERT_NE(picture, nullptr);
  // The same handle as the resource's own, so the dialog shows the stored picture 900.
  EXPECT_EQ(picture, DialogResources()->Icon(900));
  EXPECT_TRUE(hand);
  EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"xdg-open", "http://example.org/tour?a=1&b=$(id)"}}));
}

TEST_F(DialogsGuiTest, TheAboutBoxKeepsItsPictureWhenTheProfileNamesNoneThatLoads) {
  // Nothing stored, a number that the resource file does not hold, and a text that only begins
  // with a number: none of them gives a picture.
  for (const char* bitmap : {"", "901", "159x"}) {
    ASSERT_TRUE(ProfileWriteString("Settings", "Bitmap", bitmap));
    CAboutDlg about;
    // Starts as a value that is not null, so the null expected below must have been read from the
    // dialog.
    HICON picture = reinterpret_cast<HICON>(1);
    std::string link;
    UserScript user({
        [&] { return about.IsWindowVisible(); },
        [&] {
          picture = about.picture.GetIcon();
          link = about.picture.Link();
          // Ends the modal loop from inside the script, with no need for a key press.
          about.EndDialog(IDCANCEL);
          return true;
        },
    });
    EXPECT_EQ(about.DoModal(), IDCANCEL);
    EXPECT_EQ(picture, nullptr) << bitmap;
    // The profile has no link here, so the default address is used with the same prefix.
    EXPECT_EQ(link, std::string("http://") + kDefaultAboutLink);
  }
}

}  // namespace
