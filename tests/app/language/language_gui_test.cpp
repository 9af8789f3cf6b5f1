// The program's language on the window layer: a frame's menus and its language menu, a
// dialog, a property sheet and a plug-in box, each translated as the program does it,
// judged by the texts the GTK widgets show.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <fstream>
#include <memory>

#include "app/language/language.h"
#include "authoring/my_message_box.h"
#include "platform/message_box.h"
#include "platform/window_messages.h"
#include "common/language_file.h"
#include "common/scoped_env.h"
#include "common/temp_folder.h"
#include "platform/profile.h"
#include "platform/program_paths.h"
#include "translation/language_choice.h"
#include "ui/dialog.h"
#include "ui/display.h"
#include "ui/doc_template.h"
#include "ui/document.h"
#include "ui/frame_wnd.h"
#include "ui/key_mapping.h"
#include "ui/menu.h"
#include "ui/message_box_dialog.h"
#include "ui/message_loop.h"
#include "ui/property_sheet.h"
#include "ui/resources.h"
#include "ui/text_codepage.h"
#include "ui/win_app.h"
#include "xnode/xnode.h"

extern "C" {
// Declared by hand with void pointers, so no GTK header is needed. The compiler can't check these
// against GTK, so names and parameters must match the library's; int stands for gboolean. The
// returned strings belong to the widgets and are copied into std::string before use.
const char* gtk_label_get_text(void* label);
const char* gtk_menu_item_get_label(void* item);
const char* gtk_button_get_label(void* button);
const char* gtk_window_get_title(void* window);
int gtk_check_menu_item_get_active(void* item);
}

namespace {

// The names are the numeric ids used below: menu bar 128 belongs to the document template, dialog
// 200 to OptionsDialog, and panels 300 and 301 to the sheet's pages. Menu items carry their
// command ids, and buttons 1 and 2 are OK and Cancel. The tests count on the order of the items
// and of the static texts, so a new one shifts the positions they use.
constexpr const char* kResources = R"(<?xml version="1.0"?>
<resource>
  <object class="wxMenuBar" name="128">
    <object class="wxMenu"><label>&amp;File</label>
      <object class="wxMenuItem" name="100"><label>&amp;Open...</label></object>
      <object class="wxMenuItem" name="101"><label>Save</label></object>
      <object class="wxMenuItem" name="102"><label>Save As...</label></object>
      <object class="separator"/>
      <object class="wxMenuItem" name="103"><label>Status Bar</label><checkable>1</checkable><checked>1</checked></object>
      <object class="wxMenu"><label>Recent</label>
        <object class="wxMenuItem" name="110"><label>Clear</label></object>
      </object>
    </object>
    <object class="wxMenu"><label>&amp;View</label>
      <object class="wxMenuItem" name="200"><label>Toolbar</label></object>
    </object>
  </object>
  <object class="wxDialog" name="200">
    <title>Options</title>
    <object class="wxBoxSizer"><orient>wxVERTICAL</orient>
      <object class="sizeritem"><object class="wxStaticText"><label>Camera</label></object></object>
      <object class="sizeritem"><object class="wxStaticText"><label>Keys	F1</label></object></object>
      <object class="sizeritem"><object class="wxTextCtrl" name="1001"/></object>
      <object class="sizeritem"><object class="wxComboBox" name="1002"><content><item>Far</item><item>Near</item></content><value>Far</value></object></object>
      <object class="sizeritem"><object class="wxButton" name="1"><label>OK</label></object></object>
      <object class="sizeritem"><object class="wxButton" name="2"><label>Cancel</label></object></object>
    </object>
  </object>
  <object class="wxPanel" name="300"><object class="wxStaticText"><label>Brightness</label></object></object>
  <object class="wxPanel" name="301"><object class="wxStaticText"><label>Filter</label></object></object>
</resource>
)";

// The frame as the main window uses the language: popups opening, language commands.
class LanguageFrame : public CFrameWnd {
 public:
  LanguageFrame() {
    // As in Win32, wParam carries the menu, the low word of lParam its position and the high word
    // whether it is the system menu. The CMenu is a short-lived wrapper around the wxMenu that is
    // opening.
    AddMessage(WM_INITMENUPOPUP, [this](WPARAM wParam, LPARAM lParam) {
      CMenu popup(reinterpret_cast<wxMenu*>(wParam));
      LanguageMenuPopup(&popup, LOWORD(lParam), HIWORD(lParam) != 0);
      return LRESULT{0};
    });
    // The range starts one id below kFirstLanguageCommand, so that command reaches
    // OnLanguageCommand as well.
    AddCommandRange(kFirstLanguageCommand - 1, kLastLanguageCommand, [](unsigned id) { OnLanguageCommand(id); });
  }
};

class OptionsDialog : public CDialog {
 public:
  explicit OptionsDialog(CWnd* parent) : CDialog(200, parent) {}
  bool OnInitDialog() override {
    // Filled in before the base class runs; the dialog test expects this text unchanged after each
    // translation.
    SetDlgItemText(1001, "Far Cam");  // a camera's name, data of the scene
    return CDialog::OnInitDialog();
  }
};

// GTK returns null for a window without a title, and a std::string must not be built from null;
// "(none)" also reads clearly in a failed comparison.
std::string Utf8(const char* text) { return text ? text : "(none)"; }
// This and the next two helpers ask the GTK widget and not wxWidgets, whose stored label could
// differ from what is on the screen. The window must be of the matching kind: a static text here,
// then a button, then a top-level window.
std::string Label(wxWindow* window) { return Utf8(gtk_label_get_text(window->GetHandle())); }
std::string ButtonLabel(wxWindow* window) { return Utf8(gtk_button_get_label(window->GetHandle())); }
std::string Title(wxWindow* window) { return Utf8(gtk_window_get_title(window->GetHandle())); }

class LanguageGuiTest : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping leaves SetUp at once, but googletest still calls TearDown, which therefore returns
    // early when app_ is empty.
    if (!DisplayAvailable()) GTEST_SKIP() << "window tests need a display (run under xvfb-run)";
    folder_ = std::make_unique<TempFolder>("vxq-language-gui-");
    // The variable must point to the temporary folder before ProfileReload, so that the test
    // neither reads nor changes the user's own profile.
    profile_ = std::make_unique<ScopedEnv>("VXQ_PROFILE_DIR", folder_->Path().c_str());
    locale_ = std::make_unique<ScopedEnv>("LC_ALL", "en_US.UTF-8");
    ProfileReload();
    SetProgramPathForTesting(folder_->Path() + "/VXQVorlex");
    // The language file lies beside the program path set just above and bears the program's name.
    std::ofstream(folder_->Path() + "/VXQVorlex.lng", std::ios::binary) << language_test::kLanguageFile;
    // DB is global and outlives a test, so the language nodes an earlier test left there are
    // removed before this one chooses a language.
    for (const char* node : {"LANGUAGE", "SYS", "LANG_SRC"}) DB[node].destroy();
    ASSERT_TRUE(SetACP(1252));
    const std::string path = folder_->Path() + "/test.xrc";
    std::ofstream(path) << kResources;
    ASSERT_TRUE(resources_.Load(path));
    AfxSetResourceFile(&resources_);
    app_ = std::make_unique<CWinApp>("Test");
    // OnFileNew builds the document, frame and view from this template, with resource 128 for the
    // frame's menu bar. The resource file must already be loaded and set by then.
    app_->AddDocTemplate(new CSingleDocTemplate(
        128, [] { return new CDocument; }, [] { return new LanguageFrame; }, [] { return new CView; }));
    app_->OnFileNew();
    frame_ = dynamic_cast<CFrameWnd*>(app_->m_pMainWnd);
    ASSERT_NE(frame_, nullptr);
    // The hook needs the finished frame. TearDown removes it before that frame is destroyed.
    hook_ = InstallLanguageHook(frame_);
  }
  void TearDown() override {
    if (!app_) return;
    RemoveLanguageHook(hook_);
    if (CWnd::FromHandle(app_->m_pMainWnd)) app_->m_pMainWnd->DestroyWindow();
    // Pending window events run first, then the message queue is emptied, so that nothing
    // addressed to this test's windows reaches the next test.
    DispatchGuiEvents();
    MSG drain;
    while (PeekUiMessage(drain, PM_REMOVE)) {
    }
    // The application goes while the resource file is still set; the global pointer is then
    // cleared, because resources_ dies with the fixture.
    app_.reset();
    AfxSetResourceFile(nullptr);
  }

  wxMenuBar* Bar() const { return frame_->GetMenuBar(); }
  // In wxGTK the title of a menu on the bar is the label of the GTK item that owns the menu. GTK
  // marks the access key with "_" where the resource has "&", so "&File" reads "_File".
  std::string BarLabel(int index) const { return Utf8(gtk_menu_item_get_label(Bar()->GetMenu(index)->m_owner)); }
  // An item's text as GTK shows it, "+" when its check mark is on.
  static std::string ItemLabel(wxMenu* menu, int position) {
    wxMenuItem* item = menu->FindItemByPosition(position);
    if (item->IsSeparator()) return "-";
    std::string label = Utf8(gtk_menu_item_get_label(item->GetMenuItem()));
    if (item->IsCheckable() && gtk_check_menu_item_get_active(item->GetMenuItem())) label += "+";
    return label;
  }
  static std::vector<std::string> ItemLabels(wxMenu* menu) {
    std::vector<std::string> labels;
    for (int i = 0; i < static_cast<int>(menu->GetMenuItemCount()); ++i) labels.push_back(ItemLabel(menu, i));
    return labels;
  }
  // The popup opening as the user opens it.
  void OpenMenu(wxMenu* menu) {
    // Both events are handled before ProcessWindowEvent returns, so the caller can read the
    // updated items at once. The menu is never really put on the screen.
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, menu);
    frame_->GetWxFrame()->ProcessWindowEvent(open);
    wxMenuEvent close(wxEVT_MENU_CLOSE, 0, menu);
    frame_->GetWxFrame()->ProcessWindowEvent(close);
  }
  // A click on a menu item.
  void Choose(unsigned command) {
    wxCommandEvent click(wxEVT_MENU, WxIdFromCommand(command));
    frame_->GetWxFrame()->ProcessWindowEvent(click);
  }

  // Members are destroyed in reverse order: the environment variables are restored before the
  // folder they refer to is removed, and resources_ outlives app_.
  std::unique_ptr<TempFolder> folder_;
  std::unique_ptr<ScopedEnv> profile_;
  std::unique_ptr<ScopedEnv> locale_;
  CResourceFile resources_;
  std::unique_ptr<CWinApp> app_;
  CFrameWnd* frame_ = nullptr;
  int hook_ = 0;
};

TEST_F(LanguageGuiTest, MenusSwitchLanguagesFromTheLanguageMenu) {
  ASSERT_EQ(SetLanguage(""), 1);  // English, by the system's language
  wxMenu* file = Bar()->GetMenu(0);
  wxMenu* view = Bar()->GetMenu(1);
  // Position 5, as the separator counts too. The pointer is kept to show later that translating
  // leaves the submenu object in place.
  wxMenu* recent = file->FindItemByPosition(5)->GetSubMenu();
  const std::vector<std::string> english = {"_Open...", "Save", "Save As...", "-", "Status Bar+", "Recent"};
  EXPECT_EQ(ItemLabels(file), english);

  OpenMenu(view);
  // The resource gives this menu one item; opening it adds a separator and the language submenu.
  ASSERT_EQ(view->GetMenuItemCount(), 3u);
  EXPECT_EQ(ItemLabel(view, 1), "-");
  EXPECT_EQ(ItemLabel(view, 2), "Language");
  wxMenu* languages = view->FindItemByPosition(2)->GetSubMenu();
  ASSERT_NE(languages, nullptr);
  // English is offered always, Russian, Greek and Japanese not on a Latin system;
  // "English " is current and so no item is checked.
  EXPECT_EQ(ItemLabels(languages), (std::vector<std::string>{"English", "French", "German", "Polish", "Turkish"}));
  // The ids follow the list: English is 32102, French 32103, German 32104 and Polish 32105.
  EXPECT_EQ(CommandFromWxId(languages->FindItemByPosition(2)->GetId()), 32104u);
  OpenMenu(languages);  // its items are updated through the command route
  EXPECT_TRUE(languages->FindItemByPosition(2)->IsEnabled());

  Choose(32104);
  EXPECT_EQ(BarLabel(0), "_Datei");
  EXPECT_EQ(BarLabel(1), "_Ansicht");
  // The literal is split after \x96 because a hex escape takes in every hex digit that follows,
  // and the "f" of the word is one.
  const std::vector<std::string> german = {"_\xC3\x96" "ffnen...", "Speichern", "Speichern unter", "-",
                                           "Statusleiste+", "Zuletzt"};
  EXPECT_EQ(ItemLabels(file), german);
  EXPECT_EQ(file->FindItemByPosition(5)->GetSubMenu(), recent);
  // This submenu was never opened, so choosing a language has to translate nested menus by itself.
  EXPECT_EQ(ItemLabels(recent), std::vector<std::string>{"Leeren"});
  EXPECT_EQ(ProfileGetString("Settings", "Language"), "German");
  OpenMenu(view);
  // The second opening must not add the separator and the submenu again: there are still three
  // items, now in German.
  EXPECT_EQ(ItemLabels(view), (std::vector<std::string>{"Werkzeugleiste", "-", "Sprache"}));
  EXPECT_EQ(ItemLabels(languages), (std::vector<std::string>{"English", "French", "German+", "Polish", "Turkish"}));

  // Translating again changes nothing; French, English and back.
  ASSERT_EQ(SetLanguage("German"), 1);
  EXPECT_EQ(ItemLabels(file), german);
  Choose(32103);
  EXPECT_EQ(BarLabel(0), "_Fichier");
  // Three labels stay English in French. Each of them was German a moment ago, so a switch has to
  // start from the English texts and not from the labels on show.
  EXPECT_EQ(ItemLabels(file), (std::vector<std::string>{"_Open...", "Enregistrer", "Enregistrer sous", "-",
                                                         "Status Bar+", "Recent"}));
  Choose(32102);
  EXPECT_EQ(BarLabel(0), "_File");
  EXPECT_EQ(BarLabel(1), "_View");
  OpenMenu(view);
  EXPECT_EQ(ItemLabels(view), (std::vector<std::string>{"Toolbar", "-", "Language"}));
  EXPECT_EQ(ItemLabels(languages), (std::vector<std::string>{"English+", "French", "German", "Polish", "Turkish"}));

  // Polish, not in this system's code page, is shown in ASCII with its own letters.
  Choose(32105);
  EXPECT_EQ(BarLabel(0), "_Plik zzcl");
}

TEST_F(LanguageGuiTest, CyrillicIsOfferedOnlyOnACyrillicSystem) {
  // Set before the code page is derived from the system's language; the scope's end puts the
  // fixture's locale back.
  ScopedEnv russian("LC_ALL", "ru_RU.UTF-8");
  ASSERT_TRUE(SetACP(LocaleAnsiCodePage(GetSystemDefaultLangID())));
  ASSERT_EQ(GetACP(), 1251);
  ASSERT_EQ(SetLanguage(""), 1);
  EXPECT_EQ(Utf8(DB["SYS.LANGUAGE"]), "Russian");
  // Four Cyrillic letters of two bytes each: GTK takes UTF-8, although the code page in force is
  // 1251.
  EXPECT_EQ(BarLabel(0), "_\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB");
  // The code page is global state, so it goes back to the one SetUp chose.
  SetACP(1252);
}

TEST_F(LanguageGuiTest, DialogsAndSheetsAreTranslatedButTheirDataIsNot) {
  ASSERT_EQ(SetLanguage(""), 1);
  ASSERT_EQ(SetLanguage("German"), 1);
  OptionsDialog dialog(frame_);
  // The language is chosen before the dialog exists, so the first pass below checks what the
  // installed hook did while the dialog was created.
  ASSERT_TRUE(dialog.Create(200, frame_));
  wxWindow* window = dialog.GetWxWindow();
  std::vector<wxStaticText*> statics;
  // Children come in the order of the resource: statics[0] is "Camera" and statics[1] the text
  // with a tab.
  for (wxWindow* child : window->GetChildren()) {
    if (auto* text = dynamic_cast<wxStaticText*>(child)) statics.push_back(text);
  }
  ASSERT_EQ(statics.size(), 2u);
  // The first pass checks the dialog as created, the second after the hook ran on it once more, so
  // texts already translated must survive another translation.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(Title(window), "Optionen");
    EXPECT_EQ(Label(statics[0]), "Kamera f\xC3\xA4hrt");  // cp1252 0xE4
    // A static text that was translated is centred; the one left as it was keeps its alignment.
    EXPECT_TRUE(statics[0]->HasFlag(wxALIGN_CENTRE_HORIZONTAL));
    EXPECT_EQ(Label(statics[1]), "Keys\tF1");
    EXPECT_FALSE(statics[1]->HasFlag(wxALIGN_CENTRE_HORIZONTAL));
    EXPECT_EQ(ButtonLabel(dialog.GetDlgItem(2)->GetWxWindow()), "Abbrechen");
    // The edit field and the combo box hold data, so their texts stay as they were set.
    EXPECT_EQ(dialog.GetDlgItemText(1001), "Far Cam");
    EXPECT_EQ(dialog.GetDlgItemText(1002), "Far");
    DialogTranslationHook(&dialog);
  }
  dialog.DestroyWindow();

  CPropertyPage lights(300, "Lights");
  CPropertyPage textures(301, "Textures");
  CPropertySheet sheet("Settings", frame_);
  sheet.AddPage(&lights);
  sheet.AddPage(&textures);
  std::vector<std::string> seen;
  // DoModal blocks until the sheet closes, so the reading is queued beforehand and runs inside its
  // event loop. EndDialog at its end is what lets DoModal return. The texts are copied into seen
  // because the widgets may be gone by the time they are compared.
  wxTheApp->CallAfter([&] {
    seen = {Title(sheet.GetWxWindow()), sheet.GetTabText(0), sheet.GetTabText(1),
            ButtonLabel(sheet.GetDlgItem(IDCANCEL)->GetWxWindow())};
    // A page's texts stand below the sheet's title and the page's caption.
    for (wxWindow* child : lights.GetWxWindow()->GetChildren()) seen.push_back(Label(child));
    sheet.EndDialog(IDCANCEL);
  });
  sheet.DoModal();
  EXPECT_EQ(seen, (std::vector<std::string>{"Einstellungen", "Lichter", "Texturen", "Abbrechen", "Helligkeit"}));
}

// Plays the user of a plug-in box: reads what it shows and presses its button.
class BoxReader : public wxTimer {
 public:
  // Looks for a modal box among the top-level windows. Until one is up, the one-shot timer starts
  // itself again every 20 ms; once a box has been read and closed, it returns without a restart,
  // so each start serves one box.
  void Notify() override {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* box = dynamic_cast<wxGenericMessageDialog*>(window);
      if (!box || !box->IsModal()) continue;
      // The title comes first, then texts and button in the order of the box's children; the test
      // compares the list in that order.
      seen.push_back(Title(box));
      for (wxWindow* child : box->GetChildren()) {
        if (dynamic_cast<wxStaticText*>(child)) seen.push_back(Label(child));
        if (child->GetId() == wxID_OK) seen.push_back(ButtonLabel(child));
      }
      box->EndModal(wxID_OK);
      return;
    }
    StartOnce(20);
  }
  std::vector<std::string> seen;
};

TEST_F(LanguageGuiTest, PluginBoxesShowTitleTextAndButtonsTranslated) {
  ASSERT_EQ(SetLanguage(""), 1);
  ASSERT_EQ(SetLanguage("German"), 1);
  // Boxes asked on the screen, as in the interactive program.
  const MessageBoxHandler saved = SetMessageBoxHandler(&ShowMessageBoxDialog);
  BoxReader reader;
  // Started before the box is asked for, because MyMessageBox does not return until the box is
  // closed and the timer has to fire within the box's own event loop.
  reader.StartOnce(20);
  // The file name ends the English sentence but opens the German one, so the translation has to
  // move the argument and leave it unchanged.
  MyMessageBox(kBoxOk, "Notice", "Cannot read %s.", "a.jpg");
  // The handler is global, so the saved one is put back before the results are judged.
  SetMessageBoxHandler(saved);
  EXPECT_EQ(reader.seen, (std::vector<std::string>{"Hinweis", "a.jpg ist nicht lesbar.", "Gut"}));
}

}  // namespace
