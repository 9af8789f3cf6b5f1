/*
 * Drives a wxTreeCtrl through item handles and reports its events as WM_NOTIFY to a target window.
 * Bind connects the two, either when a class takes over an existing control or when CTreeView
 * makes its own tree and acts as both owner and target; until then the methods answer empty or do
 * nothing. Events pass from HookEvents through NotifyTreeEvent to Notify, and a non-zero answer
 * vetoes a selection change, an expansion or a collapse about to happen. While quiet_ is set,
 * selection and expansion events are not reported; bySelectItem_ only changes the cause they
 * carry.
 */
#include "ui/tree_ctrl.h"

#include <algorithm>
#include <memory>

#include <wx/treectrl.h>

#include "ui/display.h"
#include "ui/image_list.h"
#include "ui/menu.h"
#include "ui/text_codepage.h"

namespace {

// Carries the LPARAM of one item. The toolkit tree owns it and deletes it with the item, so each
// item needs its own, made with new.
class ItemData : public wxTreeItemData {
 public:
  explicit ItemData(LPARAM value) : value(value) {}
  LPARAM value;
};

// A handle is the toolkit's own item pointer, with no table between. It is void once the item is
// deleted, and special values such as TVI_ROOT must be sorted out before they get here.
wxTreeItemId Id(HTREEITEM item) { return wxTreeItemId(static_cast<void*>(item)); }

// An invalid id turns into a null handle, so callers can pass on a failed toolkit lookup without a
// test.
HTREEITEM Handle(const wxTreeItemId& id) { return static_cast<HTREEITEM>(id.GetID()); }

// The flags of the toolkit tree that stand for styles.
struct StyleFlag {
  std::uint32_t style;
  long flag;
  bool inverted;  // the flag is set while the style is off
};
const StyleFlag kStyleFlags[] = {
    {TVS_HASBUTTONS, wxTR_HAS_BUTTONS, false},
    {TVS_HASLINES, wxTR_NO_LINES, true},
    {TVS_LINESATROOT, wxTR_LINES_AT_ROOT, false},
};

// Changes only the flags in the table and keeps the others, then adds the two this class relies
// on: a hidden root and single selection.
long FlagsOfStyle(long flags, std::uint32_t style) {
  for (const StyleFlag& entry : kStyleFlags) {
    const bool on = (style & entry.style) != 0;
    // TVS_HASLINES is inverted: with the style on, both sides are true and wxTR_NO_LINES is
    // cleared; with it off they differ and the flag is set.
    if (on != entry.inverted) {
      flags |= entry.flag;
    } else {
      flags &= ~entry.flag;
    }
  }
  return flags | wxTR_HIDE_ROOT | wxTR_SINGLE;
}

// The selected item (the toolkit's single-selection answer is its focused item, which
// need not be selected).
wxTreeItemId Selected(const wxTreeCtrl* tree) {
  const wxTreeItemId item = tree->GetSelection();
  return item.IsOk() && tree->IsSelected(item) ? item : wxTreeItemId();
}

// The item after `item` in display order: its first child when it is open, else the
// next sibling of it or of the nearest ancestor that has one.
wxTreeItemId NextShown(const wxTreeCtrl* tree, const wxTreeItemId& item) {
  if (tree->IsExpanded(item) && tree->GetChildrenCount(item, false) > 0) {
    wxTreeItemIdValue cookie;
    return tree->GetFirstChild(item, cookie);
  }
  // Climbs until some level has a next sibling. With A open over its only child A1, and B after A,
  // the line after A1 is B. The hidden root ends the climb, and an invalid id then means the last
  // line.
  for (wxTreeItemId at = item; at.IsOk() && at != tree->GetRootItem(); at = tree->GetItemParent(at)) {
    const wxTreeItemId next = tree->GetNextSibling(at);
    if (next.IsOk()) return next;
  }
  return wxTreeItemId();
}

// Restores a flag when the scope ends.
class Quiet {
 public:
  // Sets the flag, and the destructor puts the former value back instead of false, so an inner
  // scope does not end an outer one early.
  explicit Quiet(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~Quiet() { flag_ = old_; }

 private:
  bool& flag_;
  bool old_;
};

}  // namespace

void CTreeCtrl::PreSubclassWindow() {
  // A window that is not a tree leaves the object unbound. The parent becomes the target of the
  // notifications.
  if (auto* tree = dynamic_cast<wxTreeCtrl*>(GetWxWindow())) Bind(tree, this, GetParent());
}

// Meant to run once for a tree: each call adds another set of handlers, and a second set would
// report everything twice.
void CTreeCtrl::Bind(wxTreeCtrl* tree, CWnd* owner, CWnd* target) {
  tree_ = tree;
  owner_ = owner;
  target_ = target;
  // The root level hangs below a hidden root item.
  if (!tree->GetRootItem().IsOk()) {
    // The flag goes on before the root is added, because AddRoot reads it to treat the root as
    // hidden.
    tree->SetWindowStyleFlag(tree->GetWindowStyleFlag() | wxTR_HIDE_ROOT | wxTR_SINGLE);
    tree->AddRoot(wxString());
  }
  HookEvents();
}

void CTreeCtrl::HookEvents() {
  wxTreeCtrl* tree = tree_;
  // The toolkit tree may outlive this object until the loop deletes it: only the
  // owner's handle is compared before anything of this object is touched.
  const auto mine = [owner = owner_, tree](wxEvent& event) {
    if (WndFromWx(tree) != owner) {
      event.Skip();
      return false;
    }
    return true;
  };
  enum Input { kProgram, kMouse, kKeyboard };
  // Held by the handlers together, not by this object, so the two input handlers below need no
  // owner check. It keeps the last input until the next one.
  auto lastInput = std::make_shared<Input>(kProgram);
  tree->Bind(wxEVT_LEFT_DOWN, [lastInput](wxMouseEvent& event) {
    *lastInput = kMouse;
    event.Skip();
  });
  tree->Bind(wxEVT_KEY_DOWN, [lastInput](wxKeyEvent& event) {
    *lastInput = kKeyboard;
    event.Skip();
  });
  const auto action = [this, lastInput] {
    // A SelectItem call made from a key or mouse handler would otherwise be reported as the user's
    // own choice.
    if (bySelectItem_) return TVC_UNKNOWN;
    return *lastInput == kMouse ? TVC_BYMOUSE : *lastInput == kKeyboard ? TVC_BYKEYBOARD : TVC_UNKNOWN;
  };
  // The old item is the selection before the change (the toolkit reports its focused
  // item, which need not be selected).
  auto before = std::make_shared<HTREEITEM>(nullptr);
  tree->Bind(wxEVT_TREE_SEL_CHANGING, [this, mine, action, before, tree](wxTreeEvent& event) {
    if (!mine(event) || quiet_) return;
    *before = Handle(Selected(tree));
    // A non-zero answer from the target keeps the old selection.
    if (NotifyTreeEvent(TVN_SELCHANGING, action(), *before, Handle(event.GetItem()))) event.Veto();
  });
  // The selection has moved by now, so the old item comes from the handle stored during the
  // changing event.
  tree->Bind(wxEVT_TREE_SEL_CHANGED, [this, mine, action, before](wxTreeEvent& event) {
    if (!mine(event) || quiet_) return;
    NotifyTreeEvent(TVN_SELCHANGED, action(), *before, Handle(event.GetItem()));
  });
  // Four toolkit events become two notification codes, with the action telling opening from
  // closing.
  const struct {
    wxEventType type;
    std::uint32_t code;
    unsigned action;
  } expansions[] = {
      {wxEVT_TREE_ITEM_EXPANDING, TVN_ITEMEXPANDING, TVE_EXPAND},
      {wxEVT_TREE_ITEM_COLLAPSING, TVN_ITEMEXPANDING, TVE_COLLAPSE},
      {wxEVT_TREE_ITEM_EXPANDED, TVN_ITEMEXPANDED, TVE_EXPAND},
      {wxEVT_TREE_ITEM_COLLAPSED, TVN_ITEMEXPANDED, TVE_COLLAPSE},
  };
  for (const auto& expansion : expansions) {
    // The type is known only at run time here, and the tag tells Bind which event class its
    // handler takes.
    tree->Bind(wxEventTypeTag<wxTreeEvent>(expansion.type),
               [this, mine, code = expansion.code, act = expansion.action](wxTreeEvent& event) {
                 if (!mine(event) || quiet_) return;
                 // The notification goes out for both codes, but only the one sent before the
                 // change can be refused; the answer to TVN_ITEMEXPANDED is dropped.
                 if (NotifyTreeEvent(code, act, nullptr, Handle(event.GetItem())) &&
                     code == TVN_ITEMEXPANDING) {
                   event.Veto();
                 }
               });
  }
  tree->Bind(wxEVT_SET_FOCUS, [this, mine](wxFocusEvent& event) {
    if (!mine(event)) return;
    // Skipping lets the toolkit's own focus handling run too. Focus reports do not look at quiet_.
    event.Skip();
    Notify(NM_SETFOCUS, nullptr);
  });
  tree->Bind(wxEVT_KILL_FOCUS, [this, mine](wxFocusEvent& event) {
    if (!mine(event)) return;
    event.Skip();
    Notify(NM_KILLFOCUS, nullptr);
  });
  // A right click neither selects nor opens the toolkit's menu: the item under the
  // pointer is drop-highlighted from the press until NM_RCLICK of the release is handled.
  tree->Bind(wxEVT_RIGHT_DOWN, [this, mine, tree](wxMouseEvent& event) {
    if (!mine(event)) return;
    // The press is not skipped, so the toolkit's own handling does not run and the focus has to be
    // set here.
    if (!tree->HasFocus()) tree->SetFocus();
    int flags = 0;
    const wxTreeItemId item = tree->HitTest(event.GetPosition(), flags);
    // Only the icon and the label count as the item; a press on the indent, the expand button or
    // the space to the right clears the highlight.
    const bool onItem = item.IsOk() && (flags & (wxTREE_HITTEST_ONITEMICON | wxTREE_HITTEST_ONITEMLABEL));
    SelectDropTarget(onItem ? Handle(item) : nullptr);
  });
  tree->Bind(wxEVT_RIGHT_UP, [this, mine](wxMouseEvent& event) {
    if (!mine(event)) return;
    // NM_RCLICK carries no item. The target can ask GetDropHilightItem during this call, before
    // the next line clears it.
    Notify(NM_RCLICK, nullptr);
    SelectDropTarget(nullptr);
  });
}

// Fills in the header and sends the message, with a zeroed structure when the caller has no
// details. The structure lives on the stack, so a handler must not keep its address after
// returning.
LRESULT CTreeCtrl::Notify(std::uint32_t code, NMTREEVIEW* info) {
  NMTREEVIEW plain{};
  if (!info) info = &plain;
  info->hdr.hwndFrom = owner_;
  info->hdr.idFrom = static_cast<std::uintptr_t>(owner_ ? owner_->GetDlgCtrlID() : 0);
  info->hdr.code = code;
  // Without a living target the answer is 0, which refuses nothing, so the tree goes on working by
  // itself.
  if (!target_ || !CWnd::FromHandle(target_)) return 0;
  return target_->SendMessage(WM_NOTIFY, info->hdr.idFrom, reinterpret_cast<LPARAM>(info));
}

TVITEM CTreeCtrl::Describe(HTREEITEM item) const {
  TVITEM description{};
  // A null item gives an all-zero description, as for the old item when nothing was selected.
  if (!item) return description;
  description.hItem = item;
  description.state = GetItemState(item, ~0u);
  description.lParam = GetItemData(item);
  GetItemImage(item, description.iImage, description.iSelectedImage);
  return description;
}

// Describes both items as they are at this moment. True means the target answered non-zero, which
// callers take as a refusal where one is possible.
bool CTreeCtrl::NotifyTreeEvent(std::uint32_t code, unsigned action, HTREEITEM oldItem, HTREEITEM newItem) {
  NMTREEVIEW info{};
  info.action = action;
  info.itemOld = Describe(oldItem);
  info.itemNew = Describe(newItem);
  return Notify(code, &info) != 0;
}

HTREEITEM CTreeCtrl::InsertItem(const std::string& text, HTREEITEM parent, HTREEITEM insertAfter) {
  return InsertItem(text, -1, -1, parent, insertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(const std::string& text, int image, int selectedImage, HTREEITEM parent,
                                HTREEITEM insertAfter) {
  if (!tree_) return nullptr;
  // The top level is reached with TVI_ROOT or null; both stand for the hidden root.
  const wxTreeItemId under = parent == TVI_ROOT || !parent ? tree_->GetRootItem() : Id(parent);
  if (!under.IsOk()) return nullptr;
  const wxString label = WxFromAnsi(text);
  auto* data = new ItemData(0);
  wxTreeItemId item;
  if (insertAfter == TVI_LAST || !insertAfter) {
    item = tree_->AppendItem(under, label, image, selectedImage, data);
  } else if (insertAfter == TVI_FIRST) {
    // The 0 is a position among the children, not an item.
    item = tree_->InsertItem(under, 0, label, image, selectedImage, data);
  } else if (tree_->GetItemParent(Id(insertAfter)) == under) {
    item = tree_->InsertItem(under, Id(insertAfter), label, image, selectedImage, data);
  } else {
    // An item to insert after must have the same parent. Otherwise nothing is inserted, and the
    // data, which no tree has taken over, is freed here.
    delete data;
    return nullptr;
  }
  return Handle(item);
}

bool CTreeCtrl::DeleteItem(HTREEITEM item) {
  if (!tree_ || !item) return false;
  if (item == TVI_ROOT) return DeleteAllItems();
  // Deleting the selected item can make the toolkit move the selection; that is not reported to
  // the target.
  Quiet quiet(quiet_);
  // Cleared before the item goes, as the next SelectDropTarget would otherwise reach into a
  // deleted item.
  if (item == dropHilite_) dropHilite_ = nullptr;
  tree_->Delete(Id(item));
  return true;
}

bool CTreeCtrl::DeleteAllItems() {
  if (!tree_) return false;
  Quiet quiet(quiet_);
  dropHilite_ = nullptr;
  // Only the children go: the hidden root has to stay, since InsertItem hangs top-level items
  // below it.
  tree_->DeleteChildren(tree_->GetRootItem());
  return true;
}

unsigned CTreeCtrl::GetCount() const { return tree_ ? static_cast<unsigned>(tree_->GetCount()) : 0; }

std::string CTreeCtrl::GetItemText(HTREEITEM item) const {
  return tree_ && item ? AnsiFromWx(tree_->GetItemText(Id(item))) : std::string();
}

bool CTreeCtrl::SetItemText(HTREEITEM item, const std::string& text) {
  if (!tree_ || !item) return false;
  tree_->SetItemText(Id(item), WxFromAnsi(text));
  return true;
}

LPARAM CTreeCtrl::GetItemData(HTREEITEM item) const {
  const auto* data = tree_ && item ? static_cast<ItemData*>(tree_->GetItemData(Id(item))) : nullptr;
  // A 0 can be the stored value or mean that there is no item, and the caller cannot tell which.
  return data ? data->value : 0;
}

bool CTreeCtrl::SetItemData(HTREEITEM item, LPARAM value) {
  auto* data = tree_ && item ? static_cast<ItemData*>(tree_->GetItemData(Id(item))) : nullptr;
  if (!data) return false;
  data->value = value;
  return true;
}

// On false both outputs keep their values, so a caller has to set them beforehand if it reads them
// regardless.
bool CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  if (!tree_ || !item) return false;
  image = tree_->GetItemImage(Id(item), wxTreeItemIcon_Normal);
  selectedImage = tree_->GetItemImage(Id(item), wxTreeItemIcon_Selected);
  return true;
}

bool CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  if (!tree_ || !item) return false;
  tree_->SetItemImage(Id(item), image, wxTreeItemIcon_Normal);
  tree_->SetItemImage(Id(item), selectedImage, wxTreeItemIcon_Selected);
  return true;
}

unsigned CTreeCtrl::GetItemState(HTREEITEM item, unsigned stateMask) const {
  if (!tree_ || !item) return 0;
  const wxTreeItemId id = Id(item);
  unsigned state = 0;
  if (tree_->IsSelected(id)) state |= TVIS_SELECTED;
  // The highlight is read from dropHilite_; the other states are asked of the toolkit.
  if (item == dropHilite_) state |= TVIS_DROPHILITED;
  if (tree_->IsBold(id)) state |= TVIS_BOLD;
  if (tree_->IsExpanded(id)) state |= TVIS_EXPANDED;
  return state & stateMask;
}

bool CTreeCtrl::SetItemState(HTREEITEM item, unsigned state, unsigned stateMask) {
  if (!tree_ || !item) return false;
  // Bold is the one state that can be set here. Other bits in the mask are accepted without
  // effect; SelectItem, SelectDropTarget and Expand change those states.
  if (stateMask & TVIS_BOLD) tree_->SetItemBold(Id(item), (state & TVIS_BOLD) != 0);
  return true;
}

bool CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  return tree_ && item && tree_->GetChildrenCount(Id(item), false) > 0;
}

// Answers the first top-level item, not the toolkit's hidden root, and null for an empty tree.
HTREEITEM CTreeCtrl::GetRootItem() const { return tree_ ? GetChildItem(Handle(tree_->GetRootItem())) : nullptr; }

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const {
  if (!tree_ || !item) return nullptr;
  // TVI_ROOT is no toolkit item and has to be replaced by the hidden root before the lookup.
  const wxTreeItemId parent = item == TVI_ROOT ? tree_->GetRootItem() : Id(item);
  wxTreeItemIdValue cookie;
  return Handle(tree_->GetFirstChild(parent, cookie));
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
  return tree_ && item ? Handle(tree_->GetNextSibling(Id(item))) : nullptr;
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const {
  return tree_ && item ? Handle(tree_->GetPrevSibling(Id(item))) : nullptr;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const {
  if (!tree_ || !item) return nullptr;
  const wxTreeItemId parent = tree_->GetItemParent(Id(item));
  // A top-level item has no parent for the caller, so the hidden root is not given out.
  return parent == tree_->GetRootItem() ? nullptr : Handle(parent);
}

HTREEITEM CTreeCtrl::GetSelectedItem() const { return tree_ ? Handle(Selected(tree_)) : nullptr; }

HTREEITEM CTreeCtrl::GetDropHilightItem() const { return dropHilite_; }

// The top line: the first shown item whose middle lies inside the client area.
HTREEITEM CTreeCtrl::GetFirstVisibleItem() const {
  if (!tree_) return nullptr;
  for (wxTreeItemId item = Id(GetRootItem()); item.IsOk(); item = NextShown(tree_, item)) {
    wxRect rect;
    if (tree_->GetBoundingRect(item, rect) && rect.y + rect.height / 2 >= 0) return Handle(item);
  }
  return nullptr;
}

// The root, first visible, highlighted and selected lookups ignore `item`; an unknown relation
// answers null.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, unsigned relation) const {
  switch (relation) {
    case TVGN_ROOT:
      return GetRootItem();
    case TVGN_NEXT:
      return GetNextSiblingItem(item);
    case TVGN_PREVIOUS:
      return GetPrevSiblingItem(item);
    case TVGN_PARENT:
      return GetParentItem(item);
    case TVGN_CHILD:
      return GetChildItem(item);
    case TVGN_FIRSTVISIBLE:
      return GetFirstVisibleItem();
    case TVGN_DROPHILITE:
      return GetDropHilightItem();
    case TVGN_CARET:
      return GetSelectedItem();
    default:
      return nullptr;
  }
}

bool CTreeCtrl::SelectItem(HTREEITEM item) {
  if (!tree_) return false;
  // Selecting the selected item again succeeds without any notification.
  if (item == GetSelectedItem()) return true;
  // This sets bySelectItem_, not quiet_: the target still gets both selection notifications, with
  // TVC_UNKNOWN as the cause, and may refuse. True therefore does not prove that the selection
  // moved.
  Quiet program(bySelectItem_);
  if (!item) {
    tree_->Unselect();
  } else {
    tree_->SelectItem(Id(item));
  }
  return true;
}

bool CTreeCtrl::SelectDropTarget(HTREEITEM item) {
  if (!tree_) return false;
  // The old mark comes off before the new one goes on, so one item at most is highlighted; null
  // just removes it.
  if (dropHilite_) tree_->SetItemDropHighlight(Id(dropHilite_), false);
  dropHilite_ = item;
  if (item) tree_->SetItemDropHighlight(Id(item), true);
  return true;
}

bool CTreeCtrl::SelectSetFirstVisible(HTREEITEM item) {
  if (!tree_ || !item) return false;
  // Closed ancestors have to be opened first, as an item inside them has no rectangle to measure.
  tree_->EnsureVisible(Id(item));
  wxRect rect;
  if (!tree_->GetBoundingRect(Id(item), rect)) return false;
  int x = 0;
  int y = 0;
  int unitX = 0;
  int unitY = 0;
  tree_->GetViewStart(&x, &y);
  tree_->GetScrollPixelsPerUnit(&unitX, &unitY);
  // The scroll start is in units and the rectangle in pixels of the client area: with units of 10,
  // a start of 5 and an item at 60, the new start is 5 + 6 = 11. An item above the top has a
  // negative offset and scrolls back, no further than 0. The -1 leaves the horizontal place alone,
  // and a unit of 0 would divide by zero.
  if (unitY > 0) tree_->Scroll(-1, std::max(0, y + rect.y / unitY));
  return true;
}

bool CTreeCtrl::EnsureVisible(HTREEITEM item) {
  if (!tree_ || !item) return false;
  // Ancestors opened along the way are not reported as expansions.
  Quiet quiet(quiet_);
  tree_->EnsureVisible(Id(item));
  return true;
}

bool CTreeCtrl::Expand(HTREEITEM item, unsigned action) {
  // An item without children is refused before the action is looked at.
  if (!tree_ || !item || !ItemHasChildren(item)) return false;
  // Expansions asked for by the program send no TVN_ITEMEXPANDING or TVN_ITEMEXPANDED, so the
  // target cannot refuse them. True means the action was known, even if the item was already in
  // that state.
  Quiet quiet(quiet_);
  const wxTreeItemId id = Id(item);
  switch (action) {
    case TVE_EXPAND:
      tree_->Expand(id);
      return true;
    case TVE_COLLAPSE:
      tree_->Collapse(id);
      return true;
    case TVE_TOGGLE:
      tree_->Toggle(id);
      return true;
    default:
      return false;
  }
}

HTREEITEM CTreeCtrl::HitTest(POINT point, unsigned* flags) const {
  // Set first, so the answer is defined even without a tree.
  if (flags) *flags = TVHT_NOWHERE;
  if (!tree_) return nullptr;
  int found = 0;
  const wxTreeItemId item = tree_->HitTest(wxPoint(point.x, point.y), found);
  if (flags) {
    const struct {
      int wx;
      unsigned ours;
    } kinds[] = {{wxTREE_HITTEST_ONITEMICON, TVHT_ONITEMICON},   {wxTREE_HITTEST_ONITEMLABEL, TVHT_ONITEMLABEL},
                 {wxTREE_HITTEST_ONITEMINDENT, TVHT_ONITEMINDENT}, {wxTREE_HITTEST_ONITEMBUTTON, TVHT_ONITEMBUTTON},
                 {wxTREE_HITTEST_ONITEMRIGHT, TVHT_ONITEMRIGHT}};
    // Several kinds may be combined. Toolkit flags not in the table are dropped, and when none is
    // left the answer is TVHT_NOWHERE.
    unsigned answer = 0;
    for (const auto& kind : kinds) {
      if (found & kind.wx) answer |= kind.ours;
    }
    *flags = answer ? answer : TVHT_NOWHERE;
  }
  return item.IsOk() ? Handle(item) : nullptr;
}

// Turns position and size into edges: an x of 10 with a width of 50 gives a right edge of 60. An
// item without a rectangle answers false and leaves `rect` untouched.
bool CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rect, bool textOnly) const {
  wxRect bounds;
  if (!tree_ || !item || !rect || !tree_->GetBoundingRect(Id(item), bounds, textOnly)) return false;
  *rect = RECT{bounds.x, bounds.y, bounds.x + bounds.width, bounds.y + bounds.height};
  return true;
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int which) {
  if (!tree_ || which != TVSIL_NORMAL) return nullptr;
  CImageList* previous = images_;
  images_ = list;
  // The toolkit tree does not take the list over: it stays the caller's and has to live as long as
  // the tree uses it.
  tree_->SetImageList(list ? list->GetWxImageList() : nullptr);
  return previous;
}

CImageList* CTreeCtrl::GetImageList(int which) const { return which == TVSIL_NORMAL ? images_ : nullptr; }

std::uint32_t CTreeCtrl::GetTreeStyle() const {
  if (!tree_) return 0;
  std::uint32_t style = extraStyle_;
  for (const StyleFlag& entry : kStyleFlags) {
    // Reads the table backwards: a tree without wxTR_NO_LINES reports TVS_HASLINES, because that
    // entry is inverted.
    if (tree_->HasFlag(entry.flag) != entry.inverted) style |= entry.style;
  }
  return style;
}

void CTreeCtrl::ModifyTreeStyle(std::uint32_t remove, std::uint32_t add) {
  if (!tree_) return;
  // Removal comes first, so a bit given in both masks ends up set.
  const std::uint32_t style = (GetTreeStyle() & ~remove) | add;
  // The flag table has no entry for TVS_SHOWSELALWAYS, so it is remembered here for GetTreeStyle
  // to report.
  extraStyle_ = style & TVS_SHOWSELALWAYS;
  tree_->SetWindowStyleFlag(FlagsOfStyle(tree_->GetWindowStyleFlag(), style));
  tree_->Refresh();
}

bool CTreeView::Create(CWnd* parent, unsigned id) {
  if (!parent || !parent->GetWxWindow() || !EnsureGui("tree view")) return false;
  CREATESTRUCT cs{};
  // The class may set styles in `cs` or refuse; asking before the toolkit tree exists leaves
  // nothing to undo.
  if (!PreCreateWindow(cs)) return false;
  auto* tree = new wxTreeCtrl(parent->GetWxWindow(), WxIdFromCommand(id), wxDefaultPosition, wxDefaultSize,
                              FlagsOfStyle(wxBORDER_SIMPLE | wxWANTS_CHARS, cs.style));
  AttachWx(tree, false);  // the tree paints itself and keeps its input
  // The view is both owner and target, so its own message handling gets the tree's notifications.
  tree_.Bind(tree, this, this);
  tree_.extraStyle_ = cs.style & TVS_SHOWSELALWAYS;
  // Sent last, when the tree is bound, so a WM_CREATE handler can already insert items. An answer
  // of -1 refuses the view, and its window is destroyed again.
  if (SendMessage(WM_CREATE, 0, 0) == static_cast<LRESULT>(-1)) {
    DestroyWindow();
    return false;
  }
  return true;
}
