// Menus and dialogs translated, translated again, into another language and back.
#include <gtest/gtest.h>

#include "authoring/my_message_box.h"
#include "platform/message_box.h"
#include "translation/lang_translator.h"
#include "translation/language_choice.h"
#include "translation/language_list.h"
#include "translation/language_fixture.h"

namespace language_test {
namespace {

// Each item as "depth:text#id" with "+" when checked, submenus below their item.
void Describe(const Menu* menu, int depth, std::vector<std::string>* out) {
  for (const memory_windows::Item& item : menu->items) {
    out->push_back(std::to_string(depth) + ":" + item.text + "#" + std::to_string(item.id) +
                   (item.checked ? "+" : ""));
    // The same vector goes down the recursion, so a whole menu becomes one flat list that == can
    // compare; Clear inside Recent inside File gives "2:Clear#110".
    if (item.submenu) Describe(item.submenu, depth + 1, out);
  }
}

// Builds the sample desk in the base class's windows_, which already exists by then, and loads the
// language file before the test body runs. frame_ must stay declared after desk_, from which it is
// set.
class TranslatorTest : public LanguageTest {
 protected:
  TranslatorTest() : desk_(windows_), frame_(desk_.frame) {
    WriteLanguageFile();
    // EXPECT rather than ASSERT, because the ASSERT macros return from the function and cannot be
    // used in a constructor.
    EXPECT_FALSE(LoadLanguageList().empty());
  }

  std::vector<std::string> MenuTexts() const {
    std::vector<std::string> out;
    Describe(frame_->menuBar, 0, &out);
    return out;
  }

  memory_windows::MenuDesk desk_;
  Window* frame_;
};

TEST_F(TranslatorTest, MenusKeepTheirShapeThroughLanguagesAndComeBackInEnglish) {
  const std::vector<std::string> english = MenuTexts();
  // The literal after \xD6 is split because a hex escape takes every hex digit that follows, and
  // the two f's of "ffnen" would join it. Ids, check marks and the empty separator must match the
  // English menu, and "&Help", without a German text, stays.
  const std::vector<std::string> german = {
      "0:&Datei#0", "1:&\xD6" "ffnen...#100", "1:Speichern#101", "1:Speichern unter#102", "1:#0",
      "1:Statusleiste#103+", "1:Zuletzt#0", "2:Leeren#110", "0:&Ansicht#0", "1:Werkzeugleiste#200+",
      "0:&Help#300",
  };
  ASSERT_EQ(ApplyLanguage("German", Handle(frame_)), 1);
  EXPECT_EQ(MenuTexts(), german);
  // Compares the pointer, since equal texts would not show that the submenu had been replaced by a
  // copy.
  EXPECT_EQ(frame_->menuBar->items[0].submenu->items[5].submenu, desk_.recent);
  // One redraw for the whole translation, not one for each changed item.
  EXPECT_EQ(frame_->menuBarDraws, 1);

  // Translating what is shown again changes nothing.
  CLangTranslator again(Handle(frame_));
  EXPECT_EQ(MenuTexts(), german);

  // Shown German texts become French ones; what French leaves out comes back in English.
  ASSERT_EQ(ApplyLanguage("French", Handle(frame_)), 1);
  const std::vector<std::string> french = {
      "0:&Fichier#0", "1:&Open...#100", "1:Enregistrer#101", "1:Enregistrer sous#102", "1:#0",
      "1:Status Bar#103+", "1:Recent#0", "2:Clear#110", "0:&View#0", "1:Toolbar#200+",
      "0:&Help#300",
  };
  EXPECT_EQ(MenuTexts(), french);
  ASSERT_EQ(ApplyLanguage("English", Handle(frame_)), 1);
  EXPECT_EQ(MenuTexts(), english);
}

// "Save" stays English here although the menu bar shows "Speichern", so the menu bar's entries
// must not leak into popups.
TEST_F(TranslatorTest, PopupMenusUseTheirOwnTable) {
  ASSERT_EQ(ApplyLanguage("German", Handle(frame_)), 1);
  Menu* popup = windows_.NewMenu();
  windows_.AddItem(popup, "Copy", 300);
  windows_.AddItem(popup, "Save", 301);
  CLangTranslator translator(Handle(popup));
  EXPECT_EQ(popup->items[0].text, "Kopieren");
  EXPECT_EQ(popup->items[1].text, "Save");
}

TEST_F(TranslatorTest, DialogsTranslateTitleControlsAndTabsButNeverData) {
  Window* dialog = windows_.AddTopLevel("Options", Kind::kPlain, frame_);
  Window* centred = windows_.AddChild(dialog, "Camera", kStaticTextId);
  Window* plain = windows_.AddChild(dialog, "No entry here", kStaticTextId);
  Window* tabbed = windows_.AddChild(dialog, "Keys\tF1", kStaticTextId);
  Window* cancel = windows_.AddChild(dialog, "Cancel", 2);
  Window* name = windows_.AddChild(dialog, "Far Cam", 1001, Kind::kEdit);
  Window* combo = windows_.AddChild(dialog, "Far", 1002, Kind::kComboBox);
  // A combo box's own children must be left alone as well, hence this inner "Far".
  windows_.AddChild(combo, "Far", 1003);
  Window* group = windows_.AddChild(dialog, "Far", 1004);
  Window* inner = windows_.AddChild(group, "Cancel", 1005);
  Window* sheet = windows_.AddTopLevel("Settings", Kind::kPropertySheet, frame_);
  sheet->tabs = {"Lights", "Textures", ""};
  // No window is passed; the translators built in the loop below change the dialog and the sheet.
  ASSERT_EQ(ApplyLanguage("German", nullptr), 1);

  // The second pass meets texts that are already German and must leave the same result, for
  // instance "Abbrechen" unchanged.
  for (int pass = 0; pass < 2; ++pass) {
    CLangTranslator dialogTranslator(Handle(dialog));
    CLangTranslator sheetTranslator(Handle(sheet));
    EXPECT_EQ(dialog->text, "Optionen");
    // A static text without TAB is centred.
    EXPECT_EQ(centred->text, "Kamera f\xE4hrt");
    EXPECT_EQ(centred->style, kCentredTextStyle);
    EXPECT_EQ(plain->text, "No entry here");
    EXPECT_EQ(plain->style, kCentredTextStyle);
    EXPECT_EQ(tabbed->text, "Keys\tF1");
    EXPECT_EQ(tabbed->style, 0u);
    EXPECT_EQ(cancel->text, "Abbrechen");
    // An edit holds a name, a combo box a choice: both stay as they are.
    EXPECT_EQ(name->text, "Far Cam");
    EXPECT_EQ(combo->text, "Far");
    EXPECT_EQ(combo->children[0]->text, "Far");
    // The same word "Far" stays in the combo box above, so the kind of control decides, not the
    // text.
    EXPECT_EQ(group->text, "Fern");
    EXPECT_EQ(inner->text, "Cancel");  // below the group's own table
    EXPECT_EQ(sheet->text, "Einstellungen");
    EXPECT_EQ(sheet->tabs, (std::vector<std::string>{"Lichter", "Texturen", ""}));
  }

  // The dialog still shows German here, so "Abbrechen" has to lead to "Annuler", and "Kamera
  // f\xE4hrt" back to "Camera".
  ASSERT_EQ(ApplyLanguage("French", nullptr), 1);
  CLangTranslator french(Handle(dialog));
  EXPECT_EQ(dialog->text, "Options");
  EXPECT_EQ(cancel->text, "Annuler");
  EXPECT_EQ(centred->text, "Camera");
}

TEST_F(TranslatorTest, WithoutALanguageTextsStayButStaticTextsAreCentred) {
  Window* dialog = windows_.AddTopLevel("Options", Kind::kPlain, frame_);
  Window* text = windows_.AddChild(dialog, "  Far \n away  ", kStaticTextId);
  const std::string tables = DB["LANGUAGE"].dump();
  CLangTranslator translator(Handle(dialog));
  EXPECT_EQ(dialog->text, "Options");
  // Blanks at both ends of each line go, while the line break stays.
  EXPECT_EQ(text->text, "Far\naway");
  EXPECT_EQ(text->style, kCentredTextStyle);
  EXPECT_EQ(translator.Lookup("Cancel", "."), "Cancel");
  EXPECT_EQ(DB["LANGUAGE"].dump(), tables);  // the lookups made no tables
}

TEST_F(TranslatorTest, PluginBoxesAreTranslatedUnderTheirCaption) {
  ASSERT_EQ(ApplyLanguage("German", nullptr), 1);
  EXPECT_EQ(TranslateBoxText("DIALOG.Notice", "Cannot read %s."), "%s ist nicht lesbar.");
  // A miss gives an empty string here, unlike Lookup, which hands back the text it was asked for.
  EXPECT_EQ(TranslateBoxText("DIALOG.Notice", "Something else"), "");
  EXPECT_EQ(TranslateBoxText("DIALOG.Other", "Cannot read %s."), "");

  std::vector<std::string> boxes;
  // The handler holds a reference to the local boxes, so the saved one must be put back before
  // this test returns. It answers IDOK in place of a real box.
  const MessageBoxHandler saved = SetMessageBoxHandler([&](const MessageBoxRequest& box) {
    boxes.push_back(box.caption + "|" + box.text);
    return IDOK;
  });
  SetDialogTranslator(&TranslateBoxText);
  // The format is translated before its argument is filled in, which lets German move the file
  // name to the front. The caption itself stays "Notice".
  MyMessageBox(kBoxOk, "Notice", "Cannot read %s.", "a.jpg");
  SetDialogTranslator(nullptr);
  SetMessageBoxHandler(saved);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Notice|a.jpg ist nicht lesbar."}));
}

}  // namespace
}  // namespace language_test
