/*
 * Lets the translation code work on windows and menus through opaque handles. Each window call
 * turns its handle back into a live object, and a handle that is null or whose window is gone
 * gives an empty, zero, false or null result, or no action. Calls meant for one kind of window,
 * such as a frame or a property sheet, treat other kinds in the same way. Walking a level has two
 * paths, because top-level windows are taken from a list while child windows are reached through
 * their siblings.
 */
#include "app/language/ui_lang_windows.h"

#include <algorithm>

#include "ui/frame_wnd.h"
#include "ui/menu.h"
#include "ui/property_sheet.h"
#include "ui/text_codepage.h"
#include "ui/window_kind.h"
#include "ui/wnd.h"

namespace {

// The live window of a handle; null for a window that is gone.
CWnd* Wnd(LangWindow window) { return window ? CWnd::FromHandle(window) : nullptr; }
// A null handle becomes an empty CMenu, so callers need no test of their own.
CMenu Menu(LangMenu menu) { return menu ? CMenu::FromHandle(menu) : CMenu(); }
unsigned Position(int position) { return static_cast<unsigned>(position); }

// The windows of a top-level window's level: the top-level windows. A child's level
// is walked through its siblings.
bool IsTopLevelLevel(CWnd* window) { return window && !window->GetWindow(GW_HWNDFIRST); }

}  // namespace

LangWindow LangHandle(CWnd* window) {
  return window ? static_cast<LangWindow>(window->GetSafeHwnd()) : nullptr;
}

LangMenu LangHandle(const CMenu& menu) { return static_cast<LangMenu>(menu.GetHandle()); }

// A property page is named by its tab's caption and lies in its sheet, as the dialogs
// of a sheet do; the toolkit's tab control between them has no text.
std::string CUiLangWindows::GetWindowText(LangWindow window) {
  CWnd* w = Wnd(window);
  if (auto* page = dynamic_cast<CPropertyPage*>(w)) return page->Caption();
  return w ? w->GetWindowText() : std::string();
}

void CUiLangWindows::SetWindowText(LangWindow window, const std::string& text) {
  if (CWnd* w = Wnd(window)) w->SetWindowText(text);
}

LangWindow CUiLangWindows::GetParentOrOwner(LangWindow window) {
  CWnd* w = Wnd(window);
  // A page without a sheet falls through to the ordinary parent below.
  if (auto* page = dynamic_cast<CPropertyPage*>(w); page && page->GetSheet()) return LangHandle(page->GetSheet());
  return w ? LangHandle(w->GetParent()) : nullptr;
}

LangWindow CUiLangWindows::GetFirstChild(LangWindow window) {
  CWnd* w = Wnd(window);
  return w ? LangHandle(w->GetWindow(GW_CHILD)) : nullptr;
}

LangWindow CUiLangWindows::GetFirstOfLevel(LangWindow window) {
  CWnd* w = Wnd(window);
  // A window that is gone also takes this branch, because IsTopLevelLevel is false for null; the
  // inner test then returns null.
  if (!IsTopLevelLevel(w)) return w ? LangHandle(w->GetWindow(GW_HWNDFIRST)) : nullptr;
  const std::vector<CWnd*> level = TopLevelWindows();
  return level.empty() ? nullptr : LangHandle(level.front());
}

LangWindow CUiLangWindows::GetNextWindow(LangWindow window) {
  CWnd* w = Wnd(window);
  if (!IsTopLevelLevel(w)) return w ? LangHandle(w->GetWindow(GW_HWNDNEXT)) : nullptr;
  // The list is fetched anew for each step, so a walk sees windows that open or close between
  // calls.
  const std::vector<CWnd*> level = TopLevelWindows();
  const auto at = std::find(level.begin(), level.end(), w);
  // The end test must come first, as at + 1 is not valid at the end. With a list A, B, C, the
  // window B gives C, while C and a window not in the list give null.
  return at == level.end() || at + 1 == level.end() ? nullptr : LangHandle(*(at + 1));
}

int CUiLangWindows::GetControlId(LangWindow window) {
  CWnd* w = Wnd(window);
  return w ? w->GetDlgCtrlID() : 0;
}

std::uint32_t CUiLangWindows::GetStyle(LangWindow window) {
  CWnd* w = Wnd(window);
  return w ? w->GetStyle() : 0;
}

void CUiLangWindows::SetStyle(LangWindow window, std::uint32_t style) {
  // Removing every bit outside the new style and adding all bits inside it makes the result
  // exactly `style`. For an old style of 5 and a new one of 6, removing ~6 leaves 4, and adding 6
  // gives 6.
  if (CWnd* w = Wnd(window)) w->ModifyStyle(~style, style);
}

// A dynamic_cast of null is null, so a window that is gone counts as no frame.
bool CUiLangWindows::IsFrameWindow(LangWindow window) { return dynamic_cast<CFrameWnd*>(Wnd(window)); }

bool CUiLangWindows::IsComboBox(LangWindow window) { return IsComboBoxWindow(Wnd(window)); }

bool CUiLangWindows::IsEdit(LangWindow window) { return IsEditWindow(Wnd(window)); }

bool CUiLangWindows::IsPropertySheet(LangWindow window) { return dynamic_cast<CPropertySheet*>(Wnd(window)); }

int CUiLangWindows::GetTabCount(LangWindow window) {
  auto* sheet = dynamic_cast<CPropertySheet*>(Wnd(window));
  return sheet ? sheet->GetTabCount() : 0;
}

std::string CUiLangWindows::GetTabText(LangWindow window, int tab) {
  auto* sheet = dynamic_cast<CPropertySheet*>(Wnd(window));
  return sheet ? sheet->GetTabText(tab) : std::string();
}

void CUiLangWindows::SetTabText(LangWindow window, int tab, const std::string& text) {
  if (auto* sheet = dynamic_cast<CPropertySheet*>(Wnd(window))) sheet->SetTabText(tab, text);
}

LangMenu CUiLangWindows::GetMenuBar(LangWindow window) {
  auto* frame = dynamic_cast<CFrameWnd*>(Wnd(window));
  // Null for a window that is not a frame as well as for a frame without a menu bar.
  return frame && frame->GetMenuBar() ? LangHandle(CMenu::FromMenuBar(frame->GetMenuBar())) : nullptr;
}

void CUiLangWindows::DrawMenuBar(LangWindow window) {
  auto* frame = dynamic_cast<CFrameWnd*>(Wnd(window));
  if (frame && frame->GetMenuBar()) CMenu::FromMenuBar(frame->GetMenuBar()).DrawMenuBar();
}

// A negative count, which reports an error, becomes 0, so a loop over the items does not run.
int CUiLangWindows::GetMenuItemCount(LangMenu menu) { return std::max(Menu(menu).GetMenuItemCount(), 0); }

std::string CUiLangWindows::GetMenuItemText(LangMenu menu, int position) {
  return Menu(menu).GetMenuString(Position(position), MF_BYPOSITION);
}

LangMenu CUiLangWindows::GetSubMenu(LangMenu menu, int position) {
  return LangHandle(Menu(menu).GetSubMenu(position));
}

bool CUiLangWindows::IsMenuItemChecked(LangMenu menu, int position) {
  const unsigned state = Menu(menu).GetMenuState(Position(position), MF_BYPOSITION);
  // The value with all bits set means there is no such item. It has to be ruled out first, since
  // it would pass the MF_CHECKED test too.
  return state != 0xFFFFFFFF && (state & MF_CHECKED);
}

void CUiLangWindows::CheckMenuItem(LangMenu menu, int position, bool checked) {
  Menu(menu).CheckMenuItem(Position(position), MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void CUiLangWindows::CheckMenuCommand(LangMenu menu, unsigned command, bool checked) {
  // Finds the item by its command id, so the call stays right when items before it are added or
  // removed.
  Menu(menu).CheckMenuItem(command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void CUiLangWindows::SetMenuItemText(LangMenu menu, int position, const std::string& text) {
  Menu(menu).SetMenuItemText(Position(position), text);
}

void CUiLangWindows::AppendMenuItem(LangMenu menu, unsigned command, const std::string& text) {
  // Checkable, so it can show which language is the current one.
  CMenu target = Menu(menu);
  // The mark needed to make the item checkable is taken off at once, and only if the item was
  // really appended.
  if (target.AppendMenu(MF_STRING | MF_CHECKED, command, text)) target.CheckMenuItem(command, MF_UNCHECKED);
}

void CUiLangWindows::AppendMenuSeparator(LangMenu menu) { Menu(menu).AppendMenu(MF_SEPARATOR, 0, ""); }

void CUiLangWindows::AppendPopup(LangMenu menu, LangMenu submenu, const std::string& text) {
  Menu(menu).AppendPopup(Menu(submenu), text);
}

void CUiLangWindows::RemoveMenuItem(LangMenu menu, int position) {
  // Later items move up: after item 2 is removed, the former item 3 is at position 2. Removing
  // several by position therefore works from the last one back.
  Menu(menu).DeleteMenu(Position(position), MF_BYPOSITION);
}

// The new popup hangs under no menu until AppendPopup attaches it.
LangMenu CUiLangWindows::CreateMenu() { return LangHandle(CMenu::CreatePopupMenu()); }

std::vector<LangLocale> CUiLangWindows::SupportedLocales() {
  std::vector<LangLocale> locales;
  // The leading :: selects the window layer's function; without it the name would mean this
  // method. Only the locale id and the ANSI code page are passed on.
  for (const LocaleInfo& locale : ::SupportedLocales()) locales.push_back({locale.lcid, locale.ansiCodePage});
  return locales;
}

// Here too the :: is essential, as the method would otherwise call itself without end.
int CUiLangWindows::GetACP() { return ::GetACP(); }

std::uint32_t CUiLangWindows::GetSystemDefaultLangID() { return ::GetSystemDefaultLangID(); }
