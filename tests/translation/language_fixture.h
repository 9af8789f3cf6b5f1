// A language file beside a stand-in program, a private profile, and the translation
// working on windows and menus in memory.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/language_file.h"
#include "common/memory_lang_windows.h"
#include "common/scoped_env.h"
#include "common/temp_folder.h"
#include "platform/profile.h"
#include "platform/program_paths.h"
#include "translation/lang_system.h"
#include "xnode/xnode.h"

using memory_windows::Handle;
using memory_windows::Kind;
using memory_windows::Menu;
using memory_windows::Window;

namespace language_test {

// Gives a test its own temporary program and profile folder, windows held in memory, and language
// nodes emptied before and after, so one test's language does not reach the next. A test calls
// WriteLanguageFile before it loads languages, then can read the tree through Value.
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
    // Detached first, because windows_ is destroyed as soon as this body ends.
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

  // Stays declared before profile_: members are built in declaration order, and profile_ takes
  // this folder's path.
  TempFolder folder_;
  ScopedEnv profile_;
  memory_windows::MemoryLangWindows windows_;
};

}  // namespace language_test
