// Choosing the language: the current one in SYS.LANGUAGE (with SYS.LANGUAGE.CONVERT when
// it is shown transliterated), stored in the profile under Settings/Language, and the
// "Language" submenu of the View menu that offers the languages of LANGUAGE.
#pragma once

#include <string>

#include "vxq/export.h"
#include "vxq/lang_windows.h"

// Commands of the language menu: the first language's, and the last one routed.
inline constexpr unsigned kFirstLanguageCommand = 32102;
inline constexpr unsigned kLastLanguageCommand = 32200;

// Makes `name` the current language and translates `mainWindow`; an empty name reloads
// the language file and applies the stored or default language. 0 when no language
// results, else 1.
VXQ_EXPORT int ApplyLanguage(const std::string& name, LangWindow mainWindow);
// A popup of the main window opening: `index` is its position on the menu bar. Popups
// that are not on the menu bar are translated; the View menu gets the language menu.
VXQ_EXPORT void UpdateLanguageMenu(LangWindow mainWindow, LangMenu popup, int index);
// A command of the language menu: applies the language it names. False for a command
// that names none.
VXQ_EXPORT bool ChooseLanguageCommand(unsigned command, LangWindow mainWindow);
