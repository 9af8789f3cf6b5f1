// Menus: built from a resource file's wxMenuBar objects, with the command ids of the
// resource. The toolkit refuses menu ids from 0x7FFF up, so such commands travel under
// ids the toolkit reserves for the layer and are turned back before routing.
#pragma once

#include <cstdint>
#include <string>


class wxMenu;
class wxMenuBar;
class CResourceFile;

constexpr unsigned MF_BYCOMMAND = 0x0000;
constexpr unsigned MF_BYPOSITION = 0x0400;
constexpr unsigned MF_ENABLED = 0x0000;
constexpr unsigned MF_GRAYED = 0x0001;
constexpr unsigned MF_DISABLED = 0x0002;
constexpr unsigned MF_UNCHECKED = 0x0000;
constexpr unsigned MF_CHECKED = 0x0008;
constexpr unsigned MF_STRING = 0x0000;
constexpr unsigned MF_SEPARATOR = 0x0800;
constexpr unsigned MF_POPUP = 0x0010;

// The toolkit id of a command (or control) id and back.
int WxIdFromCommand(unsigned commandId);
unsigned CommandFromWxId(int wxId);

// The menu bar `id` of `file`, null when missing or without a display.
wxMenuBar* LoadMenuBar(CResourceFile* file, unsigned id);
// Frees a menu bar that no frame holds (a frame frees its own).
void DestroyMenuBar(wxMenuBar* bar);

// A menu handled by position or by command, as the Windows menu calls do. Does not own
// the toolkit menu. A frame's menu bar is a menu too: its items are the popups, read and
// renamed by position.
class CMenu {
 public:
  explicit CMenu(wxMenu* menu = nullptr) : menu_(menu) {}
  static CMenu FromMenuBar(wxMenuBar* bar);
  // A new empty popup menu, owned by the menu it is appended to (AppendPopup).
  static CMenu CreatePopupMenu();
  // The menu as one handle (of a popup or a menu bar) and back, for code that keeps
  // menus as plain pointers.
  void* GetHandle() const;
  static CMenu FromHandle(void* handle);
  wxMenu* GetWxMenu() const { return menu_; }

  int GetMenuItemCount() const;
  // The command id at a position: 0 for a separator, -1 for a popup or a bad position.
  int GetMenuItemID(int position) const;
  CMenu GetSubMenu(int position) const;
  std::string GetMenuString(unsigned item, unsigned flags) const;
  bool AppendMenu(unsigned flags, unsigned id, const std::string& text);
  bool InsertMenu(unsigned position, unsigned flags, unsigned id, const std::string& text);
  bool DeleteMenu(unsigned item, unsigned flags);
  // Appends an item opening `popup`, which this menu takes over.
  bool AppendPopup(CMenu popup, const std::string& text);
  // Gives the item at `position` a new text; it keeps its command, submenu and check mark.
  bool SetMenuItemText(unsigned position, const std::string& text);
  // MF_CHECKED, MF_GRAYED, MF_POPUP and MF_SEPARATOR of an item; 0xFFFFFFFF when missing.
  unsigned GetMenuState(unsigned item, unsigned flags) const;
  // Shows a menu bar's changed texts.
  void DrawMenuBar();
  // Return the previous state (MF_GRAYED / MF_CHECKED), -1 for a missing item.
  int EnableMenuItem(unsigned item, unsigned flags);
  int CheckMenuItem(unsigned item, unsigned flags);

 private:
  class wxMenuItem* Item(unsigned item, unsigned flags) const;
  wxMenu* menu_;
  wxMenuBar* bar_ = nullptr;
};
