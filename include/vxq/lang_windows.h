// The window, menu and system operations the language translation works through. The
// program puts its window layer behind them; tests and fuzz targets put an in-memory tree
// of windows and menus. Texts are 8-bit, in the ANSI code page of GetACP().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Handles: never dereferenced by the translation, only handed back.
struct LangWindowObject;
using LangWindow = LangWindowObject*;
struct LangMenuObject;
using LangMenu = LangMenuObject*;

struct LangLocale {
  std::uint32_t lcid;
  int ansiCodePage;
};

// The identifier that dialog templates give static texts, and the style that centres them.
inline constexpr int kStaticTextId = 0xFFFF;
inline constexpr std::uint32_t kCentredTextStyle = 0x0001;

// Every operation has a harmless answer for a missing window or menu (null, 0, empty).
class ILangWindows {
 public:
  virtual ~ILangWindows() {}

  // Windows.
  virtual std::string GetWindowText(LangWindow) { return {}; }
  virtual void SetWindowText(LangWindow, const std::string&) {}
  // The parent, or for a top-level window its owner.
  virtual LangWindow GetParentOrOwner(LangWindow) { return nullptr; }
  virtual LangWindow GetFirstChild(LangWindow) { return nullptr; }
  // The first window of the window's own level (its siblings, or the top-level windows).
  virtual LangWindow GetFirstOfLevel(LangWindow) { return nullptr; }
  // The next window of the same level in z-order.
  virtual LangWindow GetNextWindow(LangWindow) { return nullptr; }
  virtual int GetControlId(LangWindow) { return 0; }
  virtual std::uint32_t GetStyle(LangWindow) { return 0; }
  virtual void SetStyle(LangWindow, std::uint32_t) {}
  virtual bool IsFrameWindow(LangWindow) { return false; }
  virtual bool IsComboBox(LangWindow) { return false; }
  virtual bool IsEdit(LangWindow) { return false; }
  // A property sheet and the texts of its tabs.
  virtual bool IsPropertySheet(LangWindow) { return false; }
  virtual int GetTabCount(LangWindow) { return 0; }
  virtual std::string GetTabText(LangWindow, int) { return {}; }
  virtual void SetTabText(LangWindow, int, const std::string&) {}
  // A frame's menu bar (a menu whose items hold the popups), and its redraw.
  virtual LangMenu GetMenuBar(LangWindow) { return nullptr; }
  virtual void DrawMenuBar(LangWindow) {}

  // Menus, items by position. A separator's text is empty.
  virtual int GetMenuItemCount(LangMenu) { return 0; }
  virtual std::string GetMenuItemText(LangMenu, int) { return {}; }
  virtual LangMenu GetSubMenu(LangMenu, int) { return nullptr; }
  virtual bool IsMenuItemChecked(LangMenu, int) { return false; }
  virtual void CheckMenuItem(LangMenu, int, bool) {}
  // Checks or unchecks the item of a command anywhere in the menu or its submenus.
  virtual void CheckMenuCommand(LangMenu, unsigned, bool) {}
  // Changes an item's text; it keeps its command, submenu and check mark.
  virtual void SetMenuItemText(LangMenu, int, const std::string&) {}
  virtual void AppendMenuItem(LangMenu, unsigned, const std::string&) {}
  virtual void AppendMenuSeparator(LangMenu) {}
  // Appends an item opening `submenu`, which the menu takes over.
  virtual void AppendPopup(LangMenu, LangMenu, const std::string&) {}
  virtual void RemoveMenuItem(LangMenu, int) {}
  virtual LangMenu CreateMenu() { return nullptr; }

  // The system: its locales with their ANSI code pages, its ANSI code page, its language.
  virtual std::vector<LangLocale> SupportedLocales() { return {}; }
  virtual int GetACP() { return 0; }
  virtual std::uint32_t GetSystemDefaultLangID() { return 0x0409; }
};
