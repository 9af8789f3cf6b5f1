/*
 * Switches the current language and maintains the menu that offers the choice. UpdateLanguageMenu
 * numbers the commands by position in LANGUAGE, ChooseLanguageCommand turns a command back into a
 * name by the same positions, and ApplyLanguage records the name and translates the window. The
 * list must therefore not change between filling the menu and handling its command.
 */
#include "translation/language_choice.h"

#include "platform/profile.h"
#include "translation/lang_system.h"
#include "translation/lang_text.h"
#include "translation/lang_translator.h"
#include "translation/language_list.h"
#include "xnode/xnode.h"

int ApplyLanguage(const std::string& name, LangWindow mainWindow) {
  std::string language = name;
  if (language.empty()) {
    language = LoadLanguageList();
    if (language.empty()) return 0;
  } else if (language == static_cast<const char*>(DB["SYS.LANGUAGE"])) {
    // The language is already current, so neither the window nor the profile is touched.
    return 1;
  }
  const bool ownCodePage = LangWindows().GetACP() == LanguageCodePage(language);
  DB["SYS.LANGUAGE.CONVERT"] = ownCodePage ? "" : "1";
  DB["SYS.LANGUAGE"] = language.c_str();
  // The constructor reads both settings and translates at once, so they have to be stored before
  // this line.
  CLangTranslator translator(mainWindow);
  ProfileWriteString("Settings", "Language", language);
  return 1;
}

void UpdateLanguageMenu(LangWindow mainWindow, LangMenu popup, int index) {
  ILangWindows& windows = LangWindows();
  const LangMenu bar = windows.GetMenuBar(mainWindow);
  if (!bar || !popup || index < 0) return;
  const bool onBar = index < windows.GetMenuItemCount(bar);
  const LangMenu barPopup = onBar ? windows.GetSubMenu(bar, index) : nullptr;
  if (onBar && !barPopup) return;  // a plain command on the menu bar
  if (barPopup && barPopup != popup) {
    CLangTranslator translator(popup);
    return;
  }
  CLangTranslator translator;
  translator.Load("");
  const std::string barText = onBar ? windows.GetMenuItemText(bar, index) : std::string();
  // The menu bar may already show a translation, so the title is led back to its source before it
  // is compared with "View".
  const std::string source = translator.SourceText(barText, "MENU");
  XNode languages = DB["LANGUAGE"];
  if (source.find("View") == std::string::npos || languages.count() <= 1) return;
  const std::string prefix = JoinKey("MENU", QuoteKey(source));
  LangMenu languageMenu = nullptr;
  for (int p = 0; p < windows.GetMenuItemCount(popup) && !languageMenu; ++p) {
    // An entry without a submenu leaves languageMenu null, and the search goes on.
    if (translator.SourceText(windows.GetMenuItemText(popup, p), prefix) == "Language") {
      languageMenu = windows.GetSubMenu(popup, p);
    }
  }
  if (!languageMenu) {
    languageMenu = windows.CreateMenu();
    if (!languageMenu) return;
    windows.AppendMenuSeparator(popup);
    windows.AppendPopup(popup, languageMenu, "Language");
  }
  while (windows.GetMenuItemCount(languageMenu) > 0) windows.RemoveMenuItem(languageMenu, 0);
  const std::string current = static_cast<const char*>(DB["SYS.LANGUAGE"]);
  for (int n = 0; n < languages.count(); ++n) {
    const std::string name = languages[n].name(-1);
    // The third language (n = 2) gets command 32104.
    const unsigned command = kFirstLanguageCommand + static_cast<unsigned>(n);
    windows.AppendMenuItem(languageMenu, command, name);
    windows.CheckMenuCommand(popup, command, name == current);
  }
  // The submenu title was added as source text, so the window is translated again.
  translator.Translate(mainWindow);
}

bool ChooseLanguageCommand(unsigned command, LangWindow mainWindow) {
  // Testing the range first keeps the unsigned subtraction below from wrapping.
  if (command < kFirstLanguageCommand || command > kLastLanguageCommand) return false;
  XNode languages = DB["LANGUAGE"];
  const int index = static_cast<int>(command - kFirstLanguageCommand);
  if (index >= languages.count()) return false;
  ApplyLanguage(languages[index].name(-1), mainWindow);
  return true;
}
