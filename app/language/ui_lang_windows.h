// The language translation's window, menu and system operations on the window layer:
// window handles are the layer's windows, menu handles its menus (popups and menu bars).
#pragma once

#include "vxq/lang_windows.h"

class CMenu;
class CWnd;

// The two overloads turn the layer's objects into the handles that the methods below take, so code
// holding a CWnd or CMenu goes through them before calling the interface.
LangWindow LangHandle(CWnd* window);
LangMenu LangHandle(const CMenu& menu);

// Declares no data of its own: what a call works on comes from the handle, position or command id
// passed in. Each method overrides one of ILangWindows, so translation code can be written against
// that interface alone.
class CUiLangWindows : public ILangWindows {
 public:
  std::string GetWindowText(LangWindow window) override;
  void SetWindowText(LangWindow window, const std::string& text) override;
  LangWindow GetParentOrOwner(LangWindow window) override;
  LangWindow GetFirstChild(LangWindow window) override;
  LangWindow GetFirstOfLevel(LangWindow window) override;
  LangWindow GetNextWindow(LangWindow window) override;
  int GetControlId(LangWindow window) override;
  std::uint32_t GetStyle(LangWindow window) override;
  // Takes a complete style word, so a caller changing one bit starts from GetStyle's value and
  // keeps the rest.
  void SetStyle(LangWindow window, std::uint32_t style) override;
  bool IsFrameWindow(LangWindow window) override;
  bool IsComboBox(LangWindow window) override;
  bool IsEdit(LangWindow window) override;
  bool IsPropertySheet(LangWindow window) override;
  int GetTabCount(LangWindow window) override;
  std::string GetTabText(LangWindow window, int tab) override;
  void SetTabText(LangWindow window, int tab, const std::string& text) override;
  LangMenu GetMenuBar(LangWindow window) override;
  void DrawMenuBar(LangWindow window) override;

  int GetMenuItemCount(LangMenu menu) override;
  std::string GetMenuItemText(LangMenu menu, int position) override;
  LangMenu GetSubMenu(LangMenu menu, int position) override;
  bool IsMenuItemChecked(LangMenu menu, int position) override;
  void CheckMenuItem(LangMenu menu, int position, bool checked) override;
  // Finds the item by command id, whereas CheckMenuItem goes by position.
  void CheckMenuCommand(LangMenu menu, unsigned command, bool checked) override;
  void SetMenuItemText(LangMenu menu, int position, const std::string& text) override;
  void AppendMenuItem(LangMenu menu, unsigned command, const std::string& text) override;
  void AppendMenuSeparator(LangMenu menu) override;
  void AppendPopup(LangMenu menu, LangMenu submenu, const std::string& text) override;
  // Removing an item moves the later ones up, so positions read before the call no longer fit
  // them.
  void RemoveMenuItem(LangMenu menu, int position) override;
  LangMenu CreateMenu() override;

  std::vector<LangLocale> SupportedLocales() override;
  int GetACP() override;
  std::uint32_t GetSystemDefaultLangID() override;
};
