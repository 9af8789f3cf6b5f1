// A language file as the program reads it beside itself, then each language it offers
// chosen and a desk of windows and menus in memory translated into it: menus with
// submenus, a dialog translated twice, a property sheet, a context menu and the language
// menu. Input: the system's code page (byte 0, one of a few), its language (byte 1), then
// the file. Besides crashes and hangs it stops when lookups made more tree nodes than
// their key paths can hold: each lookup makes at most one node per component of its
// path, and a component is a text of the desk or its translation (more than one only
// where a '.' splits it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/fuzz_input.h"
#include "common/memory_lang_windows.h"
#include "common/temp_folder.h"
#include "platform/profile.h"
#include "platform/program_paths.h"
#include "translation/lang_system.h"
#include "translation/lang_translator.h"
#include "translation/language_choice.h"
#include "translation/language_list.h"
#include "xnode/xnode.h"

namespace {

using memory_windows::Handle;
using memory_windows::Kind;
using memory_windows::Menu;
using memory_windows::Window;

constexpr std::size_t kMaxInput = 16 * 1024;
// Languages chosen per input: each one translates the whole desk and stores the choice.
constexpr int kMaxLanguages = 8;
// Texts of the desk, and how deep its menus and windows nest (below the key's
// LANGUAGE.<language>.DIALOG.<title> or MENU part).
constexpr long kDeskTexts = 32;
constexpr long kDeskDepth = 8;

const TempFolder& Folder() {
  static const TempFolder folder("vxq-language-fuzz-");
  return folder;
}

long CountNodes(XNode node) {
  long count = 1;
  for (int i = 0; i < node.count(); ++i) count += CountNodes(node[i]);
  return count;
}

// The frame with its menus, a dialog, a property sheet and a context menu.
struct Desk : memory_windows::MenuDesk {
  explicit Desk(memory_windows::MemoryLangWindows& w) : MenuDesk(w) {
    dialog = w.AddTopLevel("Options", Kind::kPlain, frame);
    w.AddChild(dialog, "Camera", kStaticTextId);
    w.AddChild(dialog, "Keys\tF1", kStaticTextId);
    w.AddChild(dialog, "Cancel", 2);
    w.AddChild(dialog, "Far Cam", 1001, Kind::kEdit);
    w.AddChild(dialog, "Far", 1002, Kind::kComboBox);
    Window* group = w.AddChild(dialog, "Far", 1004);
    w.AddChild(group, "Cancel", 1005);
    sheet = w.AddTopLevel("Settings", Kind::kPropertySheet, frame);
    sheet->tabs = {"Lights", "Textures"};
    Window* page = w.AddChild(sheet, "Lights", 0);
    w.AddChild(page, "Near", kStaticTextId);
    popup = w.NewMenu();
    w.AddItem(popup, "Copy", 400);
    w.AddItem(popup, "Save", 401);
  }
  Window* dialog;
  Window* sheet;
  Menu* popup;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("VXQ_PROFILE_DIR", Folder().Path().c_str(), 1);
  SetProgramPathForTesting(Folder().Path() + "/VXQVorlex");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  static const int kCodePages[] = {1252, 1251, 1250, 1253, 932};
  static const std::uint32_t kLanguages[] = {0x0409, 0x0407, 0x0419, 0x0415, 0x0408};
  FuzzInput input(data, size);
  memory_windows::MemoryLangWindows windows;
  windows.locales = memory_windows::SomeLocales();
  windows.codePage = kCodePages[input.Byte() % std::size(kCodePages)];
  windows.languageId = kLanguages[input.Byte() % std::size(kLanguages)];
  const std::string file(reinterpret_cast<const char*>(data) + (size < 2 ? size : 2), size < 2 ? 0 : size - 2);
  std::ofstream(LanguageFilePath(), std::ios::binary | std::ios::trunc) << file;
  for (const char* node : {"LANGUAGE", "SYS", "LANG_SRC"}) DB[node].destroy();
  ProfileDeleteKey("Settings", "Language");
  SetLangWindows(&windows);
  Desk desk(windows);

  ApplyLanguage("", Handle(desk.frame));
  const long before = CountNodes(DB);
  XNode languages = DB["LANGUAGE"];
  int passes = 1;
  for (int n = 0; n < languages.count() && n < kMaxLanguages; ++n, ++passes) {
    ApplyLanguage(languages[n].name(-1), Handle(desk.frame));
    CLangTranslator dialog(Handle(desk.dialog));
    CLangTranslator again(Handle(desk.dialog));
    CLangTranslator sheet(Handle(desk.sheet));
    CLangTranslator popup(Handle(desk.popup));
    UpdateLanguageMenu(Handle(desk.frame), Handle(desk.view), 1);
  }
  ChooseLanguageCommand(kFirstLanguageCommand, Handle(desk.frame));
  long dots = 0;
  for (char c : file) dots += c == '.';
  const long made = CountNodes(DB) - before;
  // Each pass: the desk's texts (and the language menu's), a handful of lookups each.
  const long bound = 8L * (passes + 2) * (kDeskTexts + kMaxLanguages) * (kDeskDepth + dots + 2);
  SetLangWindows(nullptr);
  if (made > bound) std::abort();
  return 0;
}
