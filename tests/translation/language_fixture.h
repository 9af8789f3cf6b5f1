// A language file beside a stand-in program, a private profile, and the translation
// working on windows and menus in memory.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/memory_lang_windows.h"
#include "common/scoped_env.h"
#include "common/temp_folder.h"
#include "platform/profile.h"
#include "platform/program_paths.h"
#include "translation/lang_system.h"
#include "xnode/xnode.h"

namespace language_test {

// German and French with menus and a dialog, Polish and Turkish (Latin letters of
// other code pages), Russian, Greek and Japanese (other scripts), texts in their ANSI
// code pages. A name holding another one (Save As, Save) comes first: written later, it
// would find the earlier child, whose name it contains, and set that one's value.
constexpr const char* kLanguageFile =
    "LANGUAGE = {\r\n"
    " German = {\r\n"
    "  MENU = {\r\n"
    "   &File = &Datei {\r\n"
    "    \"&Open...\" = \"&\xD6" "ffnen...\"\r\n"
    "    Save As = Speichern unter\r\n"
    "    Save = Speichern\r\n"
    "    Status Bar = Statusleiste\r\n"
    "    Recent = Zuletzt {\r\n"
    "     Clear = Leeren\r\n"
    "    }\r\n"
    "   }\r\n"
    "   &View = &Ansicht {\r\n"
    "    Toolbar = Werkzeugleiste\r\n"
    "    Language = Sprache\r\n"
    "   }\r\n"
    "   POPUP = {\r\n"
    "    Copy = Kopieren\r\n"
    "   }\r\n"
    "  }\r\n"
    "  DIALOG = {\r\n"
    "   Options = Optionen {\r\n"
    "    Far = Fern\r\n"
    "    Camera = Kamera\r\n"
    "    Cancel = Abbrechen\r\n"
    "   }\r\n"
    "   Settings = Einstellungen {\r\n"
    "    Lights = Lichter\r\n"
    "    Textures = Texturen\r\n"
    "   }\r\n"
    "   Notice = Hinweis {\r\n"
    "    \"Cannot read %s.\" = \"%s ist nicht lesbar.\"\r\n"
    "   }\r\n"
    "  }\r\n"
    " }\r\n"
    " French = {\r\n"
    "  MENU = {\r\n"
    "   &File = &Fichier {\r\n"
    "    Save As = Enregistrer sous\r\n"
    "    Save = Enregistrer\r\n"
    "   }\r\n"
    "  }\r\n"
    "  DIALOG = {\r\n"
    "   Options = Options {\r\n"
    "    Cancel = Annuler\r\n"
    "   }\r\n"
    "  }\r\n"
    " }\r\n"
    " Polish = {\r\n"
    "  MENU = {\r\n"
    "   &File = \"&Plik \x9F\xBF\xE6\xB3\"\r\n"
    "  }\r\n"
    " }\r\n"
    " Russian = {\r\n"
    "  MENU = {\r\n"
    "   &File = \"&\xD4\xE0\xE9\xEB\"\r\n"
    "  }\r\n"
    " }\r\n"
    " Greek = {\r\n"
    "  MENU = {\r\n"
    "   &File = \"&\xC1\xF1\xF7\xE5\xDF\xEF\"\r\n"
    "  }\r\n"
    " }\r\n"
    " Turkish = {\r\n"
    "  MENU.&File = Dosya\r\n"
    " }\r\n"
    " Japanese = {\r\n"
    "  MENU.&File = \"\x83\x74\x83\x40\x83\x43\x83\x8B\"\r\n"
    " }\r\n"
    "}\r\n";

class LanguageTest : public ::testing::Test {
 protected:
  LanguageTest() : folder_("vxq-language-"), profile_("VXQ_PROFILE_DIR", folder_.Path().c_str()) {
    SetProgramPathForTesting(folder_.Path() + "/VXQVorlex");
    ProfileReload();
    ForgetLanguages();
    windows_.locales = memory_windows::SomeLocales();
    SetLangWindows(&windows_);
  }
  ~LanguageTest() override {
    SetLangWindows(nullptr);
    ForgetLanguages();
  }

  static void ForgetLanguages() {
    for (const char* node : {"LANGUAGE", "SYS", "LANG_SRC"}) DB[node].destroy();
  }
  void WriteLanguageFile(const std::string& text = kLanguageFile) {
    std::ofstream(folder_.Path() + "/VXQVorlex.lng", std::ios::binary) << text;
  }
  static std::string Value(const char* path) { return static_cast<const char*>(DB[path]); }

  TempFolder folder_;
  ScopedEnv profile_;
  memory_windows::MemoryLangWindows windows_;
};

}  // namespace language_test
