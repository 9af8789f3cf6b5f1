// Tree controls: a tree of a dialog's resource (CTreeCtrl, subclassed from the control
// of its id) or a view that is a tree (CTreeView). Items carry a text, a normal and a
// selected image of the control's image list, an LPARAM of item data and the bold
// state; they are named by HTREEITEM handles, valid until the item is deleted.
//
// Notifications go as WM_NOTIFY (wParam the control id, lParam an NMTREEVIEW or NMHDR)
// to the dialog of a CTreeCtrl, or to the CTreeView itself:
//   TVN_SELCHANGING (a non-zero result keeps the old selection), TVN_SELCHANGED: the user
//     or SelectItem changed the selection (action TVC_BYMOUSE, TVC_BYKEYBOARD, or
//     TVC_UNKNOWN for SelectItem), old and new item with their data;
//   TVN_ITEMEXPANDING (non-zero: refused), TVN_ITEMEXPANDED: the user opened or closed an
//     item (action TVE_EXPAND or TVE_COLLAPSE); Expand by program sends nothing;
//   NM_RCLICK: a right click released; while it is handled, the item under the pointer
//     is the drop-highlight item (none outside items), which is cleared afterwards. The
//     selection does not move;
//   NM_SETFOCUS, NM_KILLFOCUS.
#pragma once

#include <cstdint>
#include <string>

#include "ui/document.h"
#include "ui/wnd.h"

class CImageList;
class wxTreeCtrl;

using HTREEITEM = struct TreeItemHandle*;

// Places of InsertItem: the root level as parent, first or last among the siblings.
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(-static_cast<std::intptr_t>(0x10000));
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(-static_cast<std::intptr_t>(0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(-static_cast<std::intptr_t>(0x0FFFE));

// Styles (CREATESTRUCT::style of a tree view, ModifyStyle of a tree control).
constexpr std::uint32_t TVS_HASBUTTONS = 0x0001;
constexpr std::uint32_t TVS_HASLINES = 0x0002;
constexpr std::uint32_t TVS_LINESATROOT = 0x0004;
constexpr std::uint32_t TVS_SHOWSELALWAYS = 0x0020;

// Item states.
constexpr unsigned TVIS_SELECTED = 0x0002;
constexpr unsigned TVIS_DROPHILITED = 0x0008;
constexpr unsigned TVIS_BOLD = 0x0010;
constexpr unsigned TVIS_EXPANDED = 0x0020;

// Image lists of SetImageList.
constexpr int TVSIL_NORMAL = 0;

// Expand actions.
constexpr unsigned TVE_COLLAPSE = 0x0001;
constexpr unsigned TVE_EXPAND = 0x0002;
constexpr unsigned TVE_TOGGLE = 0x0003;

// GetNextItem relations.
constexpr unsigned TVGN_ROOT = 0x0000;
constexpr unsigned TVGN_NEXT = 0x0001;
constexpr unsigned TVGN_PREVIOUS = 0x0002;
constexpr unsigned TVGN_PARENT = 0x0003;
constexpr unsigned TVGN_CHILD = 0x0004;
constexpr unsigned TVGN_FIRSTVISIBLE = 0x0005;
constexpr unsigned TVGN_DROPHILITE = 0x0008;
constexpr unsigned TVGN_CARET = 0x0009;

// Hit-test answers.
constexpr unsigned TVHT_NOWHERE = 0x0001;
constexpr unsigned TVHT_ONITEMICON = 0x0002;
constexpr unsigned TVHT_ONITEMLABEL = 0x0004;
constexpr unsigned TVHT_ONITEMINDENT = 0x0008;
constexpr unsigned TVHT_ONITEMBUTTON = 0x0010;
constexpr unsigned TVHT_ONITEMRIGHT = 0x0020;
constexpr unsigned TVHT_ONITEM = 0x0046;

// Notification codes (8-bit texts) and the causes of a selection change.
constexpr std::uint32_t TVN_SELCHANGING = 0u - 401u;
constexpr std::uint32_t TVN_SELCHANGED = 0u - 402u;
constexpr std::uint32_t TVN_ITEMEXPANDING = 0u - 405u;
constexpr std::uint32_t TVN_ITEMEXPANDED = 0u - 406u;
constexpr unsigned TVC_UNKNOWN = 0x0000;
constexpr unsigned TVC_BYMOUSE = 0x0001;
constexpr unsigned TVC_BYKEYBOARD = 0x0002;

// An item as a notification describes it.
struct TVITEM {
  unsigned mask;
  HTREEITEM hItem;
  unsigned state;
  unsigned stateMask;
  char* pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
};

struct NMTREEVIEW {
  NMHDR hdr;
  unsigned action;
  TVITEM itemOld;
  TVITEM itemNew;
  POINT ptDrag;
};

// What a view asks for when its window is made.
struct CREATESTRUCT {
  std::uint32_t style;
};

class CTreeCtrl : public CWnd {
 public:
  CTreeCtrl() = default;

  // Items. InsertItem answers null when `parent` or `insertAfter` names no item.
  HTREEITEM InsertItem(const std::string& text, int image, int selectedImage,
                       HTREEITEM parent = TVI_ROOT, HTREEITEM insertAfter = TVI_LAST);
  HTREEITEM InsertItem(const std::string& text, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM insertAfter = TVI_LAST);
  bool DeleteItem(HTREEITEM item);
  bool DeleteAllItems();
  unsigned GetCount() const;
  std::string GetItemText(HTREEITEM item) const;
  bool SetItemText(HTREEITEM item, const std::string& text);
  LPARAM GetItemData(HTREEITEM item) const;
  bool SetItemData(HTREEITEM item, LPARAM data);
  bool GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
  bool SetItemImage(HTREEITEM item, int image, int selectedImage);
  // TVIS_BOLD can be set; the other states are read only (they follow selection,
  // expansion and the drop highlight).
  unsigned GetItemState(HTREEITEM item, unsigned stateMask) const;
  bool SetItemState(HTREEITEM item, unsigned state, unsigned stateMask);
  bool ItemHasChildren(HTREEITEM item) const;

  // Walks: null where there is no such item.
  HTREEITEM GetRootItem() const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
  HTREEITEM GetParentItem(HTREEITEM item) const;
  HTREEITEM GetSelectedItem() const;
  HTREEITEM GetDropHilightItem() const;
  HTREEITEM GetFirstVisibleItem() const;
  HTREEITEM GetNextItem(HTREEITEM item, unsigned relation) const;

  // Selection, drop highlight and scrolling. SelectItem (null: no selection) sends
  // the selection notifications.
  bool SelectItem(HTREEITEM item);
  bool SelectDropTarget(HTREEITEM item);
  bool SelectSetFirstVisible(HTREEITEM item);
  bool EnsureVisible(HTREEITEM item);
  bool Expand(HTREEITEM item, unsigned action);
  // The item at a client point; `flags` gets TVHT_*.
  HTREEITEM HitTest(POINT point, unsigned* flags = nullptr) const;
  // The item's rectangle in client coordinates (only the text with `textOnly`); false
  // when the item is not shown (inside a closed parent).
  bool GetItemRect(HTREEITEM item, RECT* rect, bool textOnly) const;

  // The list the items' images come from (it must outlive its use); the previous one.
  CImageList* SetImageList(CImageList* list, int which);
  CImageList* GetImageList(int which) const;

  std::uint32_t GetTreeStyle() const;
  void ModifyTreeStyle(std::uint32_t remove, std::uint32_t add);

  wxTreeCtrl* GetWxTree() const { return tree_; }

 protected:
  void PreSubclassWindow() override;

 private:
  friend class CTreeView;
  // Serves the toolkit tree `tree` for `owner` (this control, or the view that is the
  // tree); notifications go to `target`.
  void Bind(wxTreeCtrl* tree, CWnd* owner, CWnd* target);
  void HookEvents();
  LRESULT Notify(std::uint32_t code, NMTREEVIEW* info);
  bool NotifyTreeEvent(std::uint32_t code, unsigned action, HTREEITEM oldItem, HTREEITEM newItem);
  TVITEM Describe(HTREEITEM item) const;

  wxTreeCtrl* tree_ = nullptr;
  CWnd* owner_ = nullptr;
  CWnd* target_ = nullptr;
  CImageList* images_ = nullptr;
  HTREEITEM dropHilite_ = nullptr;
  std::uint32_t extraStyle_ = 0;  // styles the toolkit tree has no flag for
  bool quiet_ = false;            // changes made by the program send nothing
  bool bySelectItem_ = false;
};

// A view that is a tree control; its notifications come to the view itself.
class CTreeView : public CView {
 public:
  CTreeView() = default;
  bool Create(CWnd* parent, unsigned id = 0xE900) override;
  CTreeCtrl& GetTreeCtrl() { return tree_; }

 protected:
  // Styles of the tree before it is made (child, visible and border are given).
  virtual bool PreCreateWindow(CREATESTRUCT& cs) {
    (void)cs;
    return true;
  }

 private:
  CTreeCtrl tree_;
};
