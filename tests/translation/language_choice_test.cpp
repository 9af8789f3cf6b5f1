// Which languages are offered, which one is chosen, and the language menu.
#include <gtest/gtest.h>

#include "translation/lang_translator.h"
#include "translation/language_choice.h"
#include "translation/language_list.h"
#include "translation/language_fixture.h"

namespace language_test {
namespace {

// Reads the names back from the shared tree, in the order in which the language menu lists them.
std::vector<std::string> Offered() {
  std::vector<std::string> names;
  XNode languages = DB["LANGUAGE"];
  for (int i = 0; i < languages.count(); ++i) names.push_back(languages[i].name(-1));
  return names;
}

TEST_F(LanguageTest, OnlyLanguagesTheSystemCanShowAreOffered) {
  // Another script than the system's cannot be shown by transliterating it to ASCII;
  // Latin letters of another code page can.
  const std::pair<int, std::vector<std::string>> cases[] = {
      {1252, {"English", "French", "German", "Polish", "Turkish"}},
      {1251, {"English", "French", "German", "Polish", "Russian", "Turkish"}},
      {1253, {"English", "French", "German", "Greek", "Polish", "Turkish"}},
      {932, {"English", "French", "German", "Japanese", "Polish", "Turkish"}},
  };
  WriteLanguageFile();
  for (const auto& [codePage, offered] : cases) {
    // The code page decides what is offered, so it is set before each load. Every load must also
    // drop the earlier list: Russian, offered under 1251, has to be gone under 1253.
    windows_.codePage = codePage;
    EXPECT_EQ(LoadLanguageList(), "English ") << codePage;
    EXPECT_EQ(Offered(), offered) << codePage;
  }
  EXPECT_EQ(LanguageFilePath(), folder_.Path() + "/VXQVorlex.lng");
}

TEST_F(LanguageTest, TheChoiceIsTheStoredOneThenTheSystemsThenEnglish) {
  WriteLanguageFile();
  struct Case {
    const char* stored;
    std::uint32_t system;
    const char* choice;
  };
  // "English " with its trailing space is the name made from the system's id 0x0409, while
  // "English" is the last resort. A stored name that is not offered counts as none: "Klingon"
  // gives way to the system's German. With 0x0419 (Russian) or 0x0411 (Japanese) the system's
  // language is not offered here either, and English is left.
  const Case cases[] = {
      {"", 0x0409, "English "}, {"", 0x0407, "German"}, {"French", 0x0407, "French"},
      {"Klingon", 0x0407, "German"}, {"Klingon", 0x0419, "English"}, {"", 0x0411, "English"},
  };
  for (const Case& c : cases) {
    // Written even when empty, so that the choice stored by the previous case does not carry over.
    ASSERT_TRUE(ProfileWriteString("Settings", "Language", c.stored));
    windows_.languageId = c.system;
    EXPECT_EQ(LoadLanguageList(), c.choice) << c.stored << " " << c.system;
  }
}

TEST_F(LanguageTest, WithoutAShowableLanguageNothingChanges) {
  // A known value to start from, so that a failed call which cleared or replaced the language
  // would be noticed.
  DB["SYS.LANGUAGE"] = "German";
  EXPECT_EQ(ApplyLanguage("", nullptr), 0);  // no file
  WriteLanguageFile("LANGUAGE = {\r\n Greek = {\r\n  MENU.&File = x\r\n }\r\n}\r\n");
  EXPECT_EQ(ApplyLanguage("", nullptr), 0);
  WriteLanguageFile("LANGUAGE = {\r\n}\r\n");
  EXPECT_EQ(ApplyLanguage("", nullptr), 0);
  EXPECT_EQ(Value("SYS.LANGUAGE"), "German");
}

class LanguageChoiceTest : public LanguageTest {
 protected:
  LanguageChoiceTest() : desk_(windows_), frame_(desk_.frame), file_(desk_.file), view_(desk_.view) {}
  // The language menu's items as "text#id" with "+" when checked.
  std::vector<std::string> LanguageItems() const {
    std::vector<std::string> items;
    // The language menu is expected as the last item of the View menu. If that item has no
    // submenu, the empty result says that there is no language menu yet.
    const memory_windows::Item& last = view_->items.back();
    if (!last.submenu) return items;
    for (const memory_windows::Item& item : last.submenu->items) {
      items.push_back(item.text + "#" + std::to_string(item.id) + (item.checked ? "+" : ""));
    }
    return items;
  }

  // Must stay ahead of the three pointers below: members are initialised in the order of their
  // declaration, and the pointers are taken from the desk.
  memory_windows::MenuDesk desk_;
  Window* frame_;
  Menu* file_;
  Menu* view_;
};

TEST_F(LanguageChoiceTest, TheViewMenuOffersTheLanguagesAndTheirCommandsChooseThem) {
  WriteLanguageFile("LANGUAGE = {\r\n German = {\r\n  MENU.&View = &Ansicht {\r\n   Language = Sprache\r\n  }\r\n }\r\n"
                    " Russian = {\r\n  MENU.&View = x\r\n }\r\n}\r\n");
  ASSERT_EQ(ApplyLanguage("", Handle(frame_)), 1);
  EXPECT_EQ(Value("SYS.LANGUAGE"), "English ");
  // The last argument is the popup's place on the menu bar, where View is item 1. The call adds an
  // item without text and the language item behind it.
  UpdateLanguageMenu(Handle(frame_), Handle(view_), 1);
  ASSERT_EQ(view_->items.size(), 3u);
  EXPECT_EQ(view_->items[1].text, "");
  EXPECT_EQ(view_->items[2].text, "Language");
  // The commands count up from 32102 in the order of the offered names, and Russian takes no
  // number because it is not offered. No item is checked, since the current "English " differs
  // from "English" by its space.
  EXPECT_EQ(LanguageItems(), (std::vector<std::string>{"English#32102", "German#32103"}));

  // One command switches the language, stores the choice in the profile and translates the menu
  // bar at once.
  EXPECT_TRUE(ChooseLanguageCommand(32103, Handle(frame_)));
  EXPECT_EQ(Value("SYS.LANGUAGE"), "German");
  EXPECT_EQ(Value("SYS.LANGUAGE.CONVERT"), "");
  EXPECT_EQ(ProfileGetString("Settings", "Language"), "German");
  EXPECT_EQ(frame_->menuBar->items[1].text, "&Ansicht");
  // Opened again, the menu finds its translated language item and fills it anew.
  UpdateLanguageMenu(Handle(frame_), Handle(view_), 1);
  // Still three items. If the item now called "Sprache" were not recognised, another pair would be
  // added and make five.
  ASSERT_EQ(view_->items.size(), 3u);
  EXPECT_EQ(view_->items[2].text, "Sprache");
  EXPECT_EQ(LanguageItems(), (std::vector<std::string>{"English#32102", "German#32103+"}));

  EXPECT_TRUE(ChooseLanguageCommand(32102, Handle(frame_)));
  // Going back works from the German text on the screen, which must first be traced to its source.
  EXPECT_EQ(frame_->menuBar->items[1].text, "&View");
  EXPECT_EQ(view_->items[2].text, "Language");
  // With two languages only 32102 and 32103 are valid. The numbers just outside and one far beyond
  // must be turned down and leave the language as it is.
  for (unsigned command : {32101u, 32104u, 32201u}) {
    EXPECT_FALSE(ChooseLanguageCommand(command, Handle(frame_))) << command;
  }
  EXPECT_EQ(Value("SYS.LANGUAGE"), "English");
}

TEST_F(LanguageChoiceTest, OtherPopupsAreTranslatedAndLeftWithoutALanguageMenu) {
  WriteLanguageFile();
  // An empty name leaves the choice to the stored or the system's language; a given name then
  // switches to that one.
  ASSERT_EQ(ApplyLanguage("", Handle(frame_)), 1);
  ASSERT_EQ(ApplyLanguage("German", Handle(frame_)), 1);
  // Made after the switch to German, so its text can only have been translated by the update
  // below.
  Menu* context = windows_.NewMenu();
  windows_.AddItem(context, "Copy", 400);
  UpdateLanguageMenu(Handle(frame_), Handle(context), 0);
  EXPECT_EQ(context->items[0].text, "Kopieren");
  UpdateLanguageMenu(Handle(frame_), Handle(file_), 0);
  UpdateLanguageMenu(Handle(frame_), Handle(context), 2);  // a command on the bar
  // Neither popup has gained an item: the file menu, at place 0 on the bar, keeps its six and the
  // context menu its one.
  EXPECT_EQ(file_->items.size(), 6u);
  EXPECT_EQ(context->items.size(), 1u);
}

TEST_F(LanguageChoiceTest, OtherLatinCodePagesAreTransliteratedOtherScriptsShownAsTheyAre) {
  WriteLanguageFile();
  ASSERT_EQ(ApplyLanguage("", Handle(frame_)), 1);
  ASSERT_EQ(ApplyLanguage("Polish", Handle(frame_)), 1);
  // Polish belongs to another Latin code page, so its texts are turned into ASCII and the flag is
  // set. The menu text below is the result.
  EXPECT_EQ(Value("SYS.LANGUAGE.CONVERT"), "1");
  EXPECT_EQ(frame_->menuBar->items[0].text, "&Plik zzcl");
  ASSERT_EQ(ApplyLanguage("German", Handle(frame_)), 1);
  // The transliterated Polish text must lead back to its source too, or it could not be replaced
  // by the German one.
  EXPECT_EQ(frame_->menuBar->items[0].text, "&Datei");

  windows_.codePage = 1251;
  // The list depends on the code page, so it is loaded again after the change; only then is
  // Russian offered.
  ASSERT_EQ(ApplyLanguage("", Handle(frame_)), 1);
  ASSERT_EQ(ApplyLanguage("Russian", Handle(frame_)), 1);
  EXPECT_EQ(Value("SYS.LANGUAGE.CONVERT"), "");
  // The bytes stay as they are in the file, because code page 1251 shows them as Cyrillic letters.
  EXPECT_EQ(frame_->menuBar->items[0].text, "&\xD4\xE0\xE9\xEB");
}

}  // namespace
}  // namespace language_test
