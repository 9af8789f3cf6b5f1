/*
 * Loads the languages on offer and picks one to use. LoadLanguageList replaces LANGUAGE from the
 * file, removes what LanguageShowable refuses, and then settles the choice. Code pages come from
 * the system's locales, so a language that matches no locale is dropped.
 */
#include "translation/language_list.h"

#include "platform/profile.h"
#include "platform/program_paths.h"
#include "translation/lang_system.h"
#include "translation/lang_text.h"
#include "xnode/xnode.h"

int LanguageCodePage(const std::string& name) {
  for (const LangLocale& locale : LangWindows().SupportedLocales()) {
    // A substring search lets "English" match the table's "English ".
    if (LanguageName(locale.lcid).find(name) != std::string::npos) return locale.ansiCodePage;
  }
  return 0;
}

bool LanguageShowable(int codePage, int systemCodePage) {
  if (codePage == 0) return false;
  if (codePage == systemCodePage) return true;
  // Transliteration turns the Latin letters of these code pages into ASCII; the letters
  // of other scripts would come out as wrong letters and dashes.
  return codePage == 1250 || codePage == 1252 || codePage == 1254 || codePage == 1257;
}

std::string LanguageFilePath() { return ProgramPath() + ".lng"; }

std::string LoadLanguageList() {
  XNode languages = DB["LANGUAGE"];
  languages.destroy();
  if (!DB.load(LanguageFilePath().c_str())) return {};
  languages = DB["LANGUAGE"];
  if (languages.count() == 0) return {};
  const int systemCodePage = LangWindows().GetACP();
  // The index moves on only past a kept language, because removing one brings the next to the same
  // position.
  for (int i = 0; i < languages.count();) {
    XNode language = languages[i];
    if (LanguageShowable(LanguageCodePage(language.name(-1)), systemCodePage)) {
      ++i;
    } else {
      language.destroy();
    }
  }
  if (languages.count() == 0) return {};
  languages["English"] = "";
  std::string choice = ProfileGetString("Settings", "Language");
  if (!choice.empty() && !languages.has_child(choice.c_str())) choice.clear();
  if (choice.empty()) {
    choice = LanguageName(LangWindows().GetSystemDefaultLangID());
    // A name with a trailing blank, such as "English ", may match no child; English is then used.
    if (!languages.has_child(choice.c_str())) choice = "English";
  }
  return choice;
}
