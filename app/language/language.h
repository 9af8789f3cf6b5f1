// The program's language: dialogs translated as they are set up, the plug-in's message
// boxes translated, the main window translated when the language changes, and the
// "Language" submenu of its View menu.
#pragma once

#include <string>

class CFrameWnd;
class CMenu;
class CWnd;

// From the main window's creation to its destruction: installs DialogTranslationHook on
// the window layer, hands the plug-in's boxes the translation and makes `mainWnd` the
// window SetLanguage translates. Returns the hook's handle for RemoveLanguageHook.
int InstallLanguageHook(CFrameWnd* mainWnd);
void RemoveLanguageHook(int handle);

// Makes `name` the current language and translates the main window; an empty name reads
// the language file again and applies the stored or default language (start-up, command
// 4009). 0 when no language results, else 1.
int SetLanguage(const std::string& name);

// Translates a dialog that has just been set up (message boxes too).
void DialogTranslationHook(CWnd* dialog);

// After the frame's own handling of WM_INITMENUPOPUP (popup, its position `index` in the
// menu that holds it): translates context menus and fills the language menu of View.
void LanguageMenuPopup(CMenu* popup, unsigned index, bool systemMenu);

// A command of the language menu (32102 up to 32200): applies the language it names.
// False for a command that names none.
bool OnLanguageCommand(unsigned command);
