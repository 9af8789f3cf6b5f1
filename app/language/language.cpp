/*
 * Connects the translation system to the program's dialogs, main window and menus.
 * InstallLanguageHook stores the main window that later language changes and menu updates work on,
 * and RemoveLanguageHook must run before that window goes, since the pointer is used unchecked for
 * liveness.
 */
#include "app/language/language.h"

#include "app/language/ui_lang_windows.h"
#include "authoring/my_message_box.h"
#include "translation/lang_system.h"
#include "translation/lang_translator.h"
#include "translation/language_choice.h"
#include "ui/dialog.h"
#include "ui/frame_wnd.h"
#include "ui/menu.h"

namespace {

CFrameWnd* g_languageWindow = nullptr;

// The translation works on this program's windows from its first use on.
void UseWindowLayer() {
  // Static, so the pointer handed over below stays valid after this returns and repeated calls
  // pass the same object.
  static CUiLangWindows windows;
  SetLangWindows(&windows);
}

}  // namespace

int InstallLanguageHook(CFrameWnd* mainWnd) {
  UseWindowLayer();
  g_languageWindow = mainWnd;
  SetDialogTranslator(&TranslateBoxText);
  return AddInitDialogHook(&DialogTranslationHook);
}

void RemoveLanguageHook(int handle) {
  RemoveInitDialogHook(handle);
  SetDialogTranslator(nullptr);
  g_languageWindow = nullptr;
}

int SetLanguage(const std::string& name) {
  UseWindowLayer();
  // Before a main window is installed the handle passed here is null.
  return ApplyLanguage(name, LangHandle(g_languageWindow));
}

void DialogTranslationHook(CWnd* dialog) {
  UseWindowLayer();
  // The object's construction and destruction do all the work; no method is called on it.
  CLangTranslator translator(LangHandle(dialog));
}

void LanguageMenuPopup(CMenu* popup, unsigned index, bool systemMenu) {
  if (systemMenu || !popup || !g_languageWindow) return;
  UpdateLanguageMenu(LangHandle(g_languageWindow), LangHandle(*popup), static_cast<int>(index));
}

bool OnLanguageCommand(unsigned command) {
  UseWindowLayer();
  return ChooseLanguageCommand(command, LangHandle(g_languageWindow));
}
