/*
 * Builds toolkit menus from resource nodes and lets code read and change them by command id,
 * position and MF_ flags. LoadMenuBar walks a wxMenuBar node and BuildMenu recurses through its
 * popups. Command ids pass through WxIdFromCommand on the way into the toolkit and CommandFromWxId
 * on the way out, with one shared pair of maps behind both. A CMenu is a thin view of either a
 * popup or a menu bar, whose entries are reached by position alone.
 */
#include "ui/menu.h"

#include <unordered_map>

#include <wx/menu.h>
#include <wx/window.h>
#include <wx/xml/xml.h>

#include "ui/display.h"
#include "ui/resources.h"
#include "ui/text_codepage.h"

namespace {

constexpr unsigned kLargestToolkitId = 0x7FFE;

// Both directions of the ids given to commands above kLargestToolkitId. The maps are filled
// together and entries are not removed, so a command keeps its id in menus built later.
struct IdMap {
  std::unordered_map<unsigned, int> toWx;
  std::unordered_map<int, unsigned> toCommand;
};

IdMap& Ids() {
  static IdMap ids;
  return ids;
}

wxString Child(const wxXmlNode* node, const char* name) {
  for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
    if (child->GetName() == name) return child->GetNodeContent();
  }
  return wxString();
}

// Only the text 1 counts as true. A missing or empty element gives the fallback, which lets
// "enabled" default to true and "checked" to false.
bool Flag(const wxXmlNode* node, const char* name, bool fallback) {
  const wxString value = Child(node, name);
  return value.empty() ? fallback : value == "1";
}

unsigned NameNumber(const wxXmlNode* node) {
  unsigned long value = 0;
  // Base 0 takes the notation from the text: "0x10" and "16" both give 16, "010" is octal and
  // gives 8. Without a name the result stays 0.
  node->GetAttribute("name").ToULong(&value, 0);
  return static_cast<unsigned>(value);
}

// Accelerator texts stay out of the label: keys are translated by the layer's tables,
// never by the toolkit behind the message queue's back.
wxString MenuLabel(const wxXmlNode* node) { return Child(node, "label").BeforeFirst('\t'); }

// Children of another class or none, such as the node's own label element, are passed over. The
// caller owns the returned menu until it appends it to a parent menu or bar.
wxMenu* BuildMenu(const wxXmlNode* node) {
  auto* menu = new wxMenu;
  for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
    const wxString kind = child->GetAttribute("class");
    if (kind == "separator") {
      menu->AppendSeparator();
    } else if (kind == "wxMenu") {
      menu->AppendSubMenu(BuildMenu(child), MenuLabel(child));
    } else if (kind == "wxMenuItem") {
      // Radio wins when a node is marked both radio and checkable.
      const wxItemKind itemKind = Flag(child, "radio", false)       ? wxITEM_RADIO
                                  : Flag(child, "checkable", false) ? wxITEM_CHECK
                                                                    : wxITEM_NORMAL;
      wxMenuItem* item = menu->Append(WxIdFromCommand(NameNumber(child)), MenuLabel(child),
                                      Child(child, "help"), itemKind);
      item->Enable(Flag(child, "enabled", true));
      // The toolkit allows Check only on check and radio items.
      if (itemKind != wxITEM_NORMAL) item->Check(Flag(child, "checked", false));
    }
  }
  return menu;
}

}  // namespace

// Command 100 passes through unchanged. 0x8003 is above 0x7FFE, so the first call reserves a
// toolkit id and records it both ways, and later calls return that same id.
int WxIdFromCommand(unsigned commandId) {
  if (commandId <= kLargestToolkitId) return static_cast<int>(commandId);
  IdMap& ids = Ids();
  const auto found = ids.toWx.find(commandId);
  if (found != ids.toWx.end()) return found->second;
  const int wxId = wxWindow::NewControlId();
  ids.toWx[commandId] = wxId;
  ids.toCommand[wxId] = commandId;
  return wxId;
}

// The map is asked first, so a reserved id turns back into its command. Other ids from 0 up are
// commands already; an unmapped negative id gives 0.
unsigned CommandFromWxId(int wxId) {
  const IdMap& ids = Ids();
  const auto found = ids.toCommand.find(wxId);
  if (found != ids.toCommand.end()) return found->second;
  return wxId >= 0 ? static_cast<unsigned>(wxId) : 0;
}

// The caller owns the bar until a frame takes it. Children of the bar that are not popups are
// skipped.
wxMenuBar* LoadMenuBar(CResourceFile* file, unsigned id) {
  if (!file || !GuiStarted()) return nullptr;
  const wxXmlNode* node = file->FindObject("wxMenuBar", id);
  if (!node) return nullptr;
  auto* bar = new wxMenuBar;
  for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
    if (child->GetAttribute("class") == "wxMenu") bar->Append(BuildMenu(child), MenuLabel(child));
  }
  return bar;
}

void DestroyMenuBar(wxMenuBar* bar) {
  if (bar && !bar->GetFrame()) delete bar;
}

// Leaves menu_ null, so at most one of the two pointers is set and popup-only methods refuse a bar
// just by testing menu_.
CMenu CMenu::FromMenuBar(wxMenuBar* bar) {
  CMenu menu;
  menu.bar_ = bar;
  return menu;
}

CMenu CMenu::CreatePopupMenu() { return GuiStarted() ? CMenu(new wxMenu) : CMenu(); }

void* CMenu::GetHandle() const {
  // The cast to wxEvtHandler has to come before the pointer becomes void*, because FromHandle
  // casts back to that same type and then finds out by dynamic_cast whether it holds a bar or a
  // popup.
  if (bar_) return static_cast<wxEvtHandler*>(bar_);
  return menu_ ? static_cast<wxEvtHandler*>(menu_) : nullptr;
}

// Takes null, which gives a CMenu without a menu, or a pointer from GetHandle whose menu still
// exists.
CMenu CMenu::FromHandle(void* handle) {
  auto* handler = static_cast<wxEvtHandler*>(handle);
  if (auto* bar = dynamic_cast<wxMenuBar*>(handler)) return FromMenuBar(bar);
  return CMenu(dynamic_cast<wxMenu*>(handler));
}

// The -1 of a CMenu without a menu makes every position fail the range check in GetSubMenu, which
// therefore uses menu_ without testing it.
int CMenu::GetMenuItemCount() const {
  if (bar_) return static_cast<int>(bar_->GetMenuCount());
  return menu_ ? static_cast<int>(menu_->GetMenuItemCount()) : -1;
}

int CMenu::GetMenuItemID(int position) const {
  if (bar_) return -1;  // every item of a menu bar opens a popup
  if (!menu_ || position < 0 || position >= GetMenuItemCount()) return -1;
  const wxMenuItem* item = menu_->FindItemByPosition(position);
  if (item->IsSubMenu()) return -1;
  if (item->IsSeparator()) return 0;
  return static_cast<int>(CommandFromWxId(item->GetId()));
}

CMenu CMenu::GetSubMenu(int position) const {
  if (position < 0 || position >= GetMenuItemCount()) return CMenu();
  if (bar_) return CMenu(bar_->GetMenu(static_cast<std::size_t>(position)));
  // An item that opens no popup has a null submenu, which gives a CMenu without a menu.
  return CMenu(menu_->FindItemByPosition(position)->GetSubMenu());
}

wxMenuItem* CMenu::Item(unsigned item, unsigned flags) const {
  if (!menu_) return nullptr;
  if (flags & MF_BYPOSITION) {
    // The position is unsigned, so a negative number passed in becomes huge and fails this check.
    return item < menu_->GetMenuItemCount() ? menu_->FindItemByPosition(item) : nullptr;
  }
  return menu_->FindItem(WxIdFromCommand(item));
}

std::string CMenu::GetMenuString(unsigned item, unsigned flags) const {
  if (bar_) {
    const bool found = (flags & MF_BYPOSITION) && item < bar_->GetMenuCount();
    return found ? AnsiFromWx(bar_->GetMenuLabel(item)) : std::string();
  }
  const wxMenuItem* found = Item(item, flags);
  return found ? AnsiFromWx(found->GetItemLabel()) : std::string();
}

bool CMenu::AppendMenu(unsigned flags, unsigned id, const std::string& text) {
  // MF_BYPOSITION is forced so that InsertMenu reads the count as an index and not as a command to
  // look for.
  return InsertMenu(menu_ ? static_cast<unsigned>(menu_->GetMenuItemCount()) : 0,
                    flags | MF_BYPOSITION, id, text);
}

bool CMenu::InsertMenu(unsigned position, unsigned flags, unsigned id, const std::string& text) {
  if (!menu_) return false;
  if (!(flags & MF_BYPOSITION)) {
    const wxMenuItem* before = menu_->FindItem(WxIdFromCommand(position));
    if (!before) return false;
    position = static_cast<unsigned>(menu_->GetMenuItems().IndexOf(const_cast<wxMenuItem*>(before)));
  }
  // A position past the end appends: 10 in a menu of 3 items becomes 3.
  position = std::min<unsigned>(position, static_cast<unsigned>(menu_->GetMenuItemCount()));
  wxMenuItem* item = (flags & MF_SEPARATOR)
                         ? menu_->InsertSeparator(position)
                         : menu_->Insert(position, WxIdFromCommand(id), WxFromAnsi(text),
                                         wxString(), (flags & MF_CHECKED) ? wxITEM_CHECK : wxITEM_NORMAL);
  if (!item) return false;
  // MF_ENABLED is 0 and cannot be tested for, so the item stays enabled unless a gray or disabled
  // bit is present.
  if (flags & (MF_GRAYED | MF_DISABLED)) item->Enable(false);
  if ((flags & MF_CHECKED) && item->IsCheckable()) item->Check(true);
  return true;
}

bool CMenu::DeleteMenu(unsigned item, unsigned flags) {
  wxMenuItem* found = Item(item, flags);
  if (!found) return false;
  menu_->Destroy(found);
  return true;
}

// Either bit grays the item, and both are reported later as MF_GRAYED. The -1 for failure stays
// distinct from MF_ENABLED, which is 0.
int CMenu::EnableMenuItem(unsigned item, unsigned flags) {
  wxMenuItem* found = Item(item, flags);
  if (!found) return -1;
  const int previous = found->IsEnabled() ? MF_ENABLED : MF_GRAYED;
  found->Enable((flags & (MF_GRAYED | MF_DISABLED)) == 0);
  return previous;
}

int CMenu::CheckMenuItem(unsigned item, unsigned flags) {
  wxMenuItem* found = Item(item, flags);
  if (!found || !found->IsCheckable()) return -1;
  const int previous = found->IsChecked() ? MF_CHECKED : MF_UNCHECKED;
  found->Check((flags & MF_CHECKED) != 0);
  return previous;
}

// A bar is refused as the popup, since its menu_ is null. After success the parent frees the
// popup's menu, so it must not be appended or deleted elsewhere.
bool CMenu::AppendPopup(CMenu popup, const std::string& text) {
  if (!menu_ || !popup.menu_) return false;
  return menu_->AppendSubMenu(popup.menu_, WxFromAnsi(text)) != nullptr;
}

bool CMenu::SetMenuItemText(unsigned position, const std::string& text) {
  if (bar_) {
    if (position >= bar_->GetMenuCount()) return false;
    bar_->SetMenuLabel(position, WxFromAnsi(text));
    return true;
  }
  wxMenuItem* found = Item(position, MF_BYPOSITION);
  if (!found || found->IsSeparator()) return false;
  // The mark is read before the label changes and set again afterwards, so a new text cannot cost
  // the item its check mark.
  const bool checked = found->IsCheckable() && found->IsChecked();
  found->SetItemLabel(WxFromAnsi(text));
  if (checked) found->Check(true);
  return true;
}

// A grayed and checked item gives 0x0001 | 0x0008 = 0x0009. A plain enabled item gives 0, so 0
// cannot stand for a missing one.
unsigned CMenu::GetMenuState(unsigned item, unsigned flags) const {
  if (bar_) return (flags & MF_BYPOSITION) && item < bar_->GetMenuCount() ? MF_POPUP : 0xFFFFFFFF;
  const wxMenuItem* found = Item(item, flags);
  if (!found) return 0xFFFFFFFF;
  unsigned state = found->IsEnabled() ? MF_ENABLED : MF_GRAYED;
  if (found->IsSubMenu()) state |= MF_POPUP;
  if (found->IsSeparator()) state |= MF_SEPARATOR;
  if (found->IsCheckable() && found->IsChecked()) state |= MF_CHECKED;
  return state;
}

void CMenu::DrawMenuBar() {
  if (bar_) bar_->Refresh();
}
