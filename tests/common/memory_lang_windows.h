// Windows and menus in memory behind the language translation's operations, with the
// system's locales, code page and language as a test sets them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "vxq/lang_windows.h"

namespace memory_windows {

// Keeps windows and menus as plain structs that a test builds and inspects directly, while the
// code under test reaches the same objects through the ILangWindows overrides. A handle is just
// the struct's address cast to the handle type, so both sides see each other's changes at once.
// MemoryLangWindows owns every window and menu it creates until it is destroyed; the pointers
// between them own nothing. Null handles and positions out of range are answered with null, zero,
// false or empty text, or ignored, but a handle to anything else is not detected.
struct Menu;

struct Item {
  std::string text;  // empty for a separator
  unsigned id = 0;
  bool checked = false;
  Menu* submenu = nullptr;
};

struct Menu {
  std::vector<Item> items;
};

enum class Kind { kPlain, kFrame, kComboBox, kEdit, kPropertySheet };

struct Window {
  std::string text;
  int id = 0;
  std::uint32_t style = 0;
  Kind kind = Kind::kPlain;
  // At most one of parent and owner is set by the Add functions: AddChild fills parent,
  // AddTopLevel fills owner. Level relies on parent being null to recognise a top-level window.
  Window* parent = nullptr;  // a child's parent
  Window* owner = nullptr;   // a top-level window's owner
  std::vector<Window*> children;
  std::vector<std::string> tabs;
  Menu* menuBar = nullptr;
  // Nothing is drawn; DrawMenuBar only counts here, so a test can check that a redraw was
  // requested.
  int menuBarDraws = 0;
};

inline LangWindow Handle(Window* window) { return reinterpret_cast<LangWindow>(window); }
inline LangMenu Handle(Menu* menu) { return reinterpret_cast<LangMenu>(menu); }

class MemoryLangWindows : public ILangWindows {
 public:
  // A top-level window (owned by `owner` when given).
  Window* AddTopLevel(const std::string& text, Kind kind = Kind::kPlain, Window* owner = nullptr) {
    Window* window = NewWindow(text, kind);
    window->owner = owner;
    topLevel_.push_back(window);
    return window;
  }
  Window* AddChild(Window* parent, const std::string& text, int id, Kind kind = Kind::kPlain) {
    Window* window = NewWindow(text, kind);
    window->id = id;
    window->parent = parent;
    parent->children.push_back(window);
    return window;
  }
  // The returned address stays valid because appending to a deque does not move its elements; in a
  // vector, growth would leave submenu and menuBar pointers dangling.
  Menu* NewMenu() { return &menus_.emplace_back(); }
  // Appends an item; a text starting with ">" opens a new submenu (returned).
  Menu* AddItem(Menu* menu, const std::string& text, unsigned id = 0, bool checked = false) {
    Item item{text, id, checked, nullptr};
    // The marker is stripped from the stored text: ">&File" becomes an item "&File" with a new
    // empty submenu. Any other text gives an item without a submenu, and the function returns
    // null.
    if (!text.empty() && text[0] == '>') {
      item.text = text.substr(1);
      item.submenu = NewMenu();
    }
    menu->items.push_back(item);
    return item.submenu;
  }

  std::vector<LangLocale> locales;
  int codePage = 1252;
  std::uint32_t languageId = 0x0409;

  std::string GetWindowText(LangWindow w) override { return W(w) ? W(w)->text : std::string(); }
  void SetWindowText(LangWindow w, const std::string& text) override {
    if (W(w)) W(w)->text = text;
  }
  LangWindow GetParentOrOwner(LangWindow w) override {
    if (!W(w)) return nullptr;
    // The parent wins over the owner; a top-level window without an owner gives null, which ends a
    // walk upwards.
    return Handle(W(w)->parent ? W(w)->parent : W(w)->owner);
  }
  LangWindow GetFirstChild(LangWindow w) override {
    return W(w) && !W(w)->children.empty() ? Handle(W(w)->children.front()) : nullptr;
  }
  LangWindow GetFirstOfLevel(LangWindow w) override {
    const std::vector<Window*>* level = Level(W(w));
    return level && !level->empty() ? Handle(level->front()) : nullptr;
  }
  LangWindow GetNextWindow(LangWindow w) override {
    const std::vector<Window*>* level = Level(W(w));
    if (!level) return nullptr;
    auto at = std::find(level->begin(), level->end(), W(w));
    // The end test must come first, since at + 1 may not be formed from end(). The last window of
    // a level yields null, which ends a walk over its siblings.
    return at == level->end() || at + 1 == level->end() ? nullptr : Handle(*(at + 1));
  }
  int GetControlId(LangWindow w) override { return W(w) ? W(w)->id : 0; }
  std::uint32_t GetStyle(LangWindow w) override { return W(w) ? W(w)->style : 0; }
  void SetStyle(LangWindow w, std::uint32_t style) override {
    if (W(w)) W(w)->style = style;
  }
  bool IsFrameWindow(LangWindow w) override { return Is(w, Kind::kFrame); }
  bool IsComboBox(LangWindow w) override { return Is(w, Kind::kComboBox); }
  bool IsEdit(LangWindow w) override { return Is(w, Kind::kEdit); }
  bool IsPropertySheet(LangWindow w) override { return Is(w, Kind::kPropertySheet); }
  int GetTabCount(LangWindow w) override { return W(w) ? static_cast<int>(W(w)->tabs.size()) : 0; }
  std::string GetTabText(LangWindow w, int tab) override { return Tab(w, tab) ? *Tab(w, tab) : std::string(); }
  void SetTabText(LangWindow w, int tab, const std::string& text) override {
    if (Tab(w, tab)) *Tab(w, tab) = text;
  }
  LangMenu GetMenuBar(LangWindow w) override { return W(w) ? Handle(W(w)->menuBar) : nullptr; }
  void DrawMenuBar(LangWindow w) override {
    if (W(w)) ++W(w)->menuBarDraws;
  }

  int GetMenuItemCount(LangMenu m) override { return M(m) ? static_cast<int>(M(m)->items.size()) : 0; }
  std::string GetMenuItemText(LangMenu m, int p) override { return I(m, p) ? I(m, p)->text : std::string(); }
  LangMenu GetSubMenu(LangMenu m, int p) override { return I(m, p) ? Handle(I(m, p)->submenu) : nullptr; }
  bool IsMenuItemChecked(LangMenu m, int p) override { return I(m, p) && I(m, p)->checked; }
  void CheckMenuItem(LangMenu m, int p, bool checked) override {
    if (I(m, p)) I(m, p)->checked = checked;
  }
  void CheckMenuCommand(LangMenu m, unsigned id, bool checked) override {
    if (!M(m)) return;
    for (Item& item : M(m)->items) {
      // Searches the whole tree and changes every match, not just the first. An item that opens a
      // submenu is never checked itself, even if its id matches, and separators are skipped
      // because their id is 0, which a command could share. A menu that contains itself would make
      // this recurse without end.
      if (item.submenu) CheckMenuCommand(Handle(item.submenu), id, checked);
      if (!item.submenu && item.id == id && !item.text.empty()) item.checked = checked;
    }
  }
  void SetMenuItemText(LangMenu m, int p, const std::string& text) override {
    if (I(m, p)) I(m, p)->text = text;
  }
  void AppendMenuItem(LangMenu m, unsigned id, const std::string& text) override {
    // Unlike AddItem, the text is stored as it is, so a leading ">" opens no submenu here.
    if (M(m)) M(m)->items.push_back(Item{text, id, false, nullptr});
  }
  void AppendMenuSeparator(LangMenu m) override {
    if (M(m)) M(m)->items.push_back(Item{});
  }
  void AppendPopup(LangMenu m, LangMenu submenu, const std::string& text) override {
    // Links the existing menu rather than copying it, so items added to the submenu afterwards
    // show up under this entry too.
    if (M(m)) M(m)->items.push_back(Item{text, 0, false, M(submenu)});
  }
  void RemoveMenuItem(LangMenu m, int p) override {
    // Later items move down one position, so a loop removing several should run from the end. A
    // removed item's submenu stays in menus_, and handles to it remain valid.
    if (I(m, p)) M(m)->items.erase(M(m)->items.begin() + p);
  }
  LangMenu CreateMenu() override { return Handle(NewMenu()); }

  std::vector<LangLocale> SupportedLocales() override { return locales; }
  int GetACP() override { return codePage; }
  std::uint32_t GetSystemDefaultLangID() override { return languageId; }

 private:
  static Window* W(LangWindow w) { return reinterpret_cast<Window*>(w); }
  static Menu* M(LangMenu m) { return reinterpret_cast<Menu*>(m); }
  static Item* I(LangMenu m, int p) {
    // The pointer leads into the items vector, so it holds only until an item is added to or
    // removed from that menu.
    return M(m) && p >= 0 && p < static_cast<int>(M(m)->items.size()) ? &M(m)->items[p] : nullptr;
  }
  static std::string* Tab(LangWindow w, int tab) {
    return W(w) && tab >= 0 && tab < static_cast<int>(W(w)->tabs.size()) ? &W(w)->tabs[tab] : nullptr;
  }
  static bool Is(LangWindow w, Kind kind) { return W(w) && W(w)->kind == kind; }
  Window* NewWindow(const std::string& text, Kind kind) {
    // Each window is allocated on its own so that its address, which serves as its handle,
    // survives growth of windows_.
    windows_.push_back(std::make_unique<Window>());
    windows_.back()->text = text;
    windows_.back()->kind = kind;
    return windows_.back().get();
  }
  const std::vector<Window*>* Level(const Window* window) const {
    if (!window) return nullptr;
    // Siblings come in the order they were added. An owned window has no parent, so it is listed
    // among the top-level windows and not under its owner.
    return window->parent ? &window->parent->children : &topLevel_;
  }

  std::vector<std::unique_ptr<Window>> windows_;
  std::vector<Window*> topLevel_;
  std::deque<Menu> menus_;
};

// A program's frame: a menu bar with File (commands, a separator, a checked item, a
// submenu), View (a checked item) and a plain command.
struct MenuDesk {
  // The pointers kept here belong to `windows`, which must outlive the desk. Positions follow the
  // order of the calls: in File, the separator is 3, "Status Bar" 4 and "Recent" 5.
  explicit MenuDesk(MemoryLangWindows& windows) {
    frame = windows.AddTopLevel("Scene - VXQVorlex", Kind::kFrame);
    frame->menuBar = windows.NewMenu();
    file = windows.AddItem(frame->menuBar, ">&File");
    windows.AddItem(file, "&Open...", 100);
    windows.AddItem(file, "Save", 101);
    windows.AddItem(file, "Save As...", 102);
    windows.AddItem(file, "");
    windows.AddItem(file, "Status Bar", 103, true);
    recent = windows.AddItem(file, ">Recent");
    windows.AddItem(recent, "Clear", 110);
    view = windows.AddItem(frame->menuBar, ">&View");
    windows.AddItem(view, "Toolbar", 200, true);
    windows.AddItem(frame->menuBar, "&Help", 300);
  }
  Window* frame;
  Menu* file;
  Menu* recent;
  Menu* view;
};

// Windows locales: the language of each and its ANSI code page.
inline std::vector<LangLocale> SomeLocales() {
  // Three of the entries share code page 1252, so a code page alone does not single out a language
  // in this list.
  return {{0x0407, 1252}, {0x0409, 1252}, {0x040C, 1252}, {0x0415, 1250}, {0x0419, 1251},
          {0x0408, 1253}, {0x040D, 1255}, {0x041F, 1254}, {0x0425, 1257}, {0x0411, 932}};
}

}  // namespace memory_windows
