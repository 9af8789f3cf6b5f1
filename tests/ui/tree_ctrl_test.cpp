// Tree controls: items with images from a 14 x 14 strip and item data, and the
// notifications of selection, expansion and right clicks (with the drop highlight) as
// the dialog or the tree view receives them, from the program and from XTest input.
#include "ui/tree_ctrl.h"

#include <wx/imaglist.h>
#include <wx/treectrl.h>

#include "ui/image_list.h"
#include "ui/controls_fixture.h"

namespace gui_test {
namespace {

// The mask colour of the image strip; pixels of this colour become transparent.
constexpr COLORREF kGreen = 0x0000FF00;

// One notification, with items noted by their data instead of their handles, so that expected
// values can be written as plain numbers. -1 means no item. A right click leaves action, oldData
// and newData at 0; the other codes leave the last two fields at -1.
struct Note {
  std::uint32_t code;
  unsigned action;
  LPARAM oldData;
  LPARAM newData;
  LPARAM dropData;      // the drop-highlight item's data while NM_RCLICK is handled
  LPARAM selectedData;  // the selected item's data then
};

// Records the tree notifications a window gets from control `id`.
void RecordNotes(CWnd* window, void (CWnd::*add)(unsigned, std::uint32_t, CWnd::NotifyHandler), unsigned id,
                 CTreeCtrl& tree, std::vector<Note>& notes, LRESULT* vetoSelectionTo, LRESULT* vetoExpansion) {
  // No item becomes -1 and not 0, because 0 is the camera's real data.
  const auto data = [&tree](HTREEITEM item) { return item ? tree.GetItemData(item) : LPARAM{-1}; };
  // The member pointer comes from the caller because AddNotifyHandler is protected: only a class
  // that exposes it again can name it. The handlers keep references to the tree and the notes and
  // copies of the veto pointers, so all of these must outlive the last notification.
  for (std::uint32_t code : {TVN_SELCHANGING, TVN_SELCHANGED, TVN_ITEMEXPANDING, TVN_ITEMEXPANDED, NM_RCLICK}) {
    (window->*add)(id, code, [&tree, &notes, window, data, code, vetoSelectionTo, vetoExpansion](NMHDR* header, LRESULT* result) {
      // A tree without a handle of its own is expected to notify under the handle of the window.
      EXPECT_EQ(header->hwndFrom, tree.GetSafeHwnd() ? tree.GetSafeHwnd() : window->GetSafeHwnd());
      if (code == NM_RCLICK) {
        // The highlight has to be read here, inside the handler, since it is gone once the click
        // is over.
        notes.push_back({code, 0, 0, 0, data(tree.GetDropHilightItem()), data(tree.GetSelectedItem())});
        return;
      }
      const auto* info = reinterpret_cast<NMTREEVIEW*>(header);
      // lParam means something only when hItem is set. Selecting the camera when nothing was
      // selected is therefore noted as -1 to 0.
      notes.push_back({code, info->action, info->itemOld.hItem ? info->itemOld.lParam : -1,
                       info->itemNew.hItem ? info->itemNew.lParam : -1, -1, -1});
      // A nonzero result refuses the change. This veto hits only the item whose data matches,
      // while the one for expansion passes its value on for every item. Both are read through the
      // pointer at each notification, so a test can change them between steps.
      if (code == TVN_SELCHANGING && vetoSelectionTo && info->itemNew.lParam == *vetoSelectionTo) *result = 1;
      if (code == TVN_ITEMEXPANDING && vetoExpansion) *result = *vetoExpansion;
    });
  }
}

// Exposes the protected table of a dialog.
class TreeDialog : public ControlsDialog {
 public:
  using ControlsDialog::ControlsDialog;
  using CWnd::AddNotifyHandler;
};

// Scene: camera (0), mesh "Box.01" (2) with a child light (3), terrain (5).
struct Items {
  HTREEITEM camera, box, light, terrain;
};

Items Fill(CTreeCtrl& tree) {
  Items items{};
  // The insertion order differs from the final one on purpose: the box goes in first, the camera
  // before it with TVI_FIRST, and the terrain behind the box by its handle. The result is camera,
  // box, terrain, with the light as the box's child.
  items.box = tree.InsertItem("Box.01", 4, 4);
  items.camera = tree.InsertItem("Camera01", 0, 0, TVI_ROOT, TVI_FIRST);
  items.terrain = tree.InsertItem("Ground", 5, 5, TVI_ROOT, items.box);
  items.light = tree.InsertItem("Omni", 1, 1, items.box);
  const std::pair<HTREEITEM, LPARAM> data[] = {
      {items.camera, 0}, {items.box, 2}, {items.light, 3}, {items.terrain, 5}};
  for (const auto& [item, value] : data) tree.SetItemData(item, value);
  return items;
}

POINT CentreOf(CTreeCtrl& tree, HTREEITEM item) {
  RECT rect{};
  // The true asks for the rectangle of the text alone, so a click at its centre hits the label and
  // not the expand button. A label from (20, 16) to (80, 32) gives (50, 24). Callers open the box
  // before they ask for the light.
  EXPECT_TRUE(tree.GetItemRect(item, &rect, true));
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

TEST_F(ControlsTest, TreeItemsKeepOrderTextsImagesDataAndBold) {
  TreeDialog dialog(frame_);
  CTreeCtrl tree;
  // The tree is bound to the dialog's control during the data exchange, so this has to be set
  // before Create.
  dialog.exchange = [&](CDataExchange* dx) { DDX_Control(dx, kTree, tree); };
  ASSERT_TRUE(dialog.Create(400, frame_));
  ASSERT_EQ(dialog.GetDlgItem(kTree), &tree);

  CImageList images;
  EXPECT_FALSE(images.Create(999u, 14, 0, kGreen)) << "no such bitmap";
  // Uses the object whose Create has just failed: a failure must leave it fit for another try.
  ASSERT_TRUE(images.Create(125u, 14, 0, kGreen));
  EXPECT_EQ(images.GetImageCount(), 16);
  SIZE size{};
  ASSERT_TRUE(images.GetImageSize(size));
  EXPECT_EQ(size.cx, 14);
  EXPECT_EQ(size.cy, 14);
  // Indexes count from 0. Pixel (1, 1) is background and (8, 8) part of the picture.
  const wxImage eleventh = images.GetWxImageList()->GetBitmap(11).ConvertToImage();
  EXPECT_TRUE(eleventh.IsTransparent(1, 1)) << "green is masked out";
  EXPECT_FALSE(eleventh.IsTransparent(8, 8));
  EXPECT_EQ(eleventh.GetRed(8, 8), 165);
  // SetImageList returns the list it replaces, and null here as there was none.
  EXPECT_EQ(tree.SetImageList(&images, TVSIL_NORMAL), nullptr);
  EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL), &images);

  const Items items = Fill(tree);
  EXPECT_EQ(tree.GetCount(), 4u);
  // The refused insert must leave no trace either: the table below still ends its root level with
  // the terrain.
  EXPECT_EQ(tree.InsertItem("Lost", TVI_ROOT, items.light), nullptr) << "insert after an item of another parent";

  // Root level in order camera, box, terrain; the light under the box.
  const struct {
    HTREEITEM item;
    const char* text;
    int image;
    LPARAM data;
    // Null for an item at the root level.
    HTREEITEM parent;
    HTREEITEM next;
  } expected[] = {
      {items.camera, "Camera01", 0, 0, nullptr, items.box},
      {items.box, "Box.01", 4, 2, nullptr, items.terrain},
      {items.light, "Omni", 1, 3, items.box, nullptr},
      {items.terrain, "Ground", 5, 5, nullptr, nullptr},
  };
  EXPECT_EQ(tree.GetRootItem(), items.camera);
  EXPECT_EQ(tree.GetChildItem(items.box), items.light);
  EXPECT_EQ(tree.GetNextItem(items.box, TVGN_CHILD), items.light);
  for (const auto& e : expected) {
    EXPECT_EQ(tree.GetItemText(e.item), e.text);
    // Starts at -1 because 0 is the camera's expected image: a call that filled in nothing would
    // otherwise pass for it.
    int image = -1;
    int selected = -1;
    ASSERT_TRUE(tree.GetItemImage(e.item, image, selected));
    EXPECT_EQ(image, e.image) << e.text;
    EXPECT_EQ(selected, e.image) << e.text;
    EXPECT_EQ(tree.GetItemData(e.item), e.data) << e.text;
    EXPECT_EQ(tree.GetParentItem(e.item), e.parent) << e.text;
    EXPECT_EQ(tree.GetNextSiblingItem(e.item), e.next) << e.text;
  }

  // Hidden marks move the image by 8; bold is an item state.
  ASSERT_TRUE(tree.SetItemImage(items.box, 12, 12));
  int image = 0;
  int selected = 0;
  tree.GetItemImage(items.box, image, selected);
  EXPECT_EQ(image, 12);
  EXPECT_EQ(selected, 12);
  // The second argument holds the new bits and the third says which bits may change; the getter's
  // mask likewise limits what it returns.
  tree.SetItemState(items.box, TVIS_BOLD, TVIS_BOLD);
  EXPECT_EQ(tree.GetItemState(items.box, TVIS_BOLD), TVIS_BOLD);
  EXPECT_EQ(tree.GetItemState(items.camera, TVIS_BOLD), 0u);
  EXPECT_TRUE(tree.ItemHasChildren(items.box));

  ASSERT_TRUE(tree.DeleteItem(items.box));
  EXPECT_EQ(tree.GetCount(), 2u) << "the box went with its light";
  // The siblings on either side of the deleted box must be linked to each other.
  EXPECT_EQ(tree.GetNextSiblingItem(items.camera), items.terrain);
  ASSERT_TRUE(tree.DeleteAllItems());
  EXPECT_EQ(tree.GetCount(), 0u);
  EXPECT_EQ(tree.GetRootItem(), nullptr);
  EXPECT_NE(tree.InsertItem("Again"), nullptr) << "the root level takes items after clearing";
}

TEST_F(ControlsTest, TreeSelectionNotifiesItsCauseAndCanBeRefused) {
  TreeDialog dialog(frame_);
  CTreeCtrl tree;
  dialog.exchange = [&](CDataExchange* dx) { DDX_Control(dx, kTree, tree); };
  ASSERT_TRUE(dialog.Create(400, frame_));
  dialog.ShowWindow(SW_SHOW);
  std::vector<Note> notes;
  // The terrain's data, so selecting the terrain is the one change refused.
  LRESULT refuse = 5;
  RecordNotes(&dialog, &TreeDialog::AddNotifyHandler, kTree, tree, notes, &refuse, nullptr);
  const Items items = Fill(tree);
  tree.Expand(items.box, TVE_EXPAND);
  PumpFor(200);
  // Starts from no selection, which the first case expects as its old item (-1).
  tree.SelectItem(nullptr);
  EXPECT_EQ(tree.GetSelectedItem(), nullptr);

  const struct {
    // Each case starts from the selection the one before it left: none, 0, 2, 3, and then a
    // refused move to 5 that stays at 3. The rows cannot be reordered on their own.
    const char* how;
    std::function<void()> act;
    unsigned action;
    LPARAM from;
    LPARAM to;
    LPARAM selectedAfter;
  } cases[] = {
      {"SelectItem", [&] { tree.SelectItem(items.camera); }, TVC_UNKNOWN, -1, 0, 0},
      {"click", [&] { ClickAt(tree, CentreOf(tree, items.box)); }, TVC_BYMOUSE, 0, 2, 2},
      {"Down key",
       [&] {
         // Relies on the click case before it, which left the tree ready for keys and the box
         // selected. The box is open, so Down goes to the light.
         wxUIActionSimulator input;
         input.Char(WXK_DOWN);
         PumpFor(100);
       },
       TVC_BYKEYBOARD, 2, 3, 3},
      {"refused", [&] { tree.SelectItem(items.terrain); }, TVC_UNKNOWN, 3, 5, 3},
  };
  for (const auto& c : cases) {
    notes.clear();
    c.act();
    PumpFor(50);
    const bool refused = c.to == refuse;
    // A refused change stops after TVN_SELCHANGING; an accepted one brings TVN_SELCHANGED as well,
    // with the same cause and items.
    ASSERT_EQ(notes.size(), refused ? 1u : 2u) << c.how;
    for (const Note& note : notes) {
      EXPECT_EQ(note.action, c.action) << c.how;
      EXPECT_EQ(note.oldData, c.from) << c.how;
      EXPECT_EQ(note.newData, c.to) << c.how;
    }
    EXPECT_EQ(notes[0].code, TVN_SELCHANGING) << c.how;
    if (!refused) {
      EXPECT_EQ(notes[1].code, TVN_SELCHANGED) << c.how;
    }
    EXPECT_EQ(tree.GetItemData(tree.GetSelectedItem()), c.selectedAfter) << c.how;
    EXPECT_EQ(tree.GetItemState(tree.GetSelectedItem(), TVIS_SELECTED), TVIS_SELECTED) << c.how;
  }
}

TEST_F(ControlsTest, TreeExpansionNotifiesOnlyForTheUser) {
  TreeDialog dialog(frame_);
  CTreeCtrl tree;
  dialog.exchange = [&](CDataExchange* dx) { DDX_Control(dx, kTree, tree); };
  ASSERT_TRUE(dialog.Create(400, frame_));
  dialog.ShowWindow(SW_SHOW);
  std::vector<Note> notes;
  LRESULT refuse = 0;
  RecordNotes(&dialog, &TreeDialog::AddNotifyHandler, kTree, tree, notes, nullptr, &refuse);
  const Items items = Fill(tree);
  // The camera has no children, so Expand reports false.
  EXPECT_FALSE(tree.Expand(items.camera, TVE_EXPAND)) << "nothing to open";
  ASSERT_TRUE(tree.Expand(items.box, TVE_EXPAND));
  tree.SelectItem(items.box);
  EXPECT_EQ(tree.GetItemState(items.box, TVIS_EXPANDED), TVIS_EXPANDED);
  PumpFor(200);
  notes.clear();

  // The user closes the box with the Left key; a refusal keeps it open.
  const struct {
    // The refusing case comes first: it leaves the box open, which the second case needs in order
    // to close it.
    LRESULT refuse;
    bool expandedAfter;
    std::vector<std::uint32_t> codes;
  } cases[] = {
      {1, true, {TVN_ITEMEXPANDING}},
      {0, false, {TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}},
  };
  for (const auto& c : cases) {
    // The handler reads this variable through its pointer, so the new value applies from the next
    // notification on.
    refuse = c.refuse;
    ClickAt(tree, CentreOf(tree, items.box));  // the pointer over the tree gives it the keys
    // Drops whatever the click itself caused, leaving only the effects of the key.
    notes.clear();
    wxUIActionSimulator input;
    input.Char(WXK_LEFT);
    PumpFor(150);
    std::vector<std::uint32_t> codes;
    for (const Note& note : notes) {
      if (note.code == TVN_ITEMEXPANDING || note.code == TVN_ITEMEXPANDED) {
        codes.push_back(note.code);
        EXPECT_EQ(note.action, TVE_COLLAPSE);
        // 2 is the box's data.
        EXPECT_EQ(note.newData, 2);
      }
    }
    EXPECT_EQ(codes, c.codes) << "refuse " << c.refuse;
    EXPECT_EQ(tree.GetItemState(items.box, TVIS_EXPANDED) != 0, c.expandedAfter) << "refuse " << c.refuse;
  }
}

// The view that is a tree: its styles before creation, its own notifications.
class NodeTreeView : public CTreeView {
 public:
  using CWnd::AddNotifyHandler;

 protected:
  bool PreCreateWindow(CREATESTRUCT& cs) override {
    // Set here because the window is created from these styles; returning true lets the creation
    // go on.
    cs.style |= TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
    return true;
  }
};

TEST_F(ControlsTest, RightClickDropHighlightsTheItemUnderThePointerNotTheSelection) {
  auto* view = new NodeTreeView;  // deletes itself with its window
  ASSERT_TRUE(view->Create(frame_, 0xE901));
  // Low enough for the thirty extra items to overflow it later, yet with blank space under the
  // first four rows for the click at (20, 110).
  view->MoveWindow(0, 0, 200, 120);
  CTreeCtrl& tree = view->GetTreeCtrl();
  EXPECT_EQ(tree.GetTreeStyle(), TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
  // The first argument removes styles and the second adds them. wxWidgets has the opposite flag,
  // so taking the lines away must turn wxTR_NO_LINES on.
  tree.ModifyTreeStyle(TVS_HASLINES, 0);
  EXPECT_EQ(tree.GetTreeStyle() & TVS_HASLINES, 0u);
  EXPECT_TRUE(tree.GetWxTree()->HasFlag(wxTR_NO_LINES));

  std::vector<Note> notes;
  RecordNotes(view, &NodeTreeView::AddNotifyHandler, 0xE901, tree, notes, nullptr, nullptr);
  const Items items = Fill(tree);
  tree.Expand(items.box, TVE_EXPAND);
  // The camera's data is 0, the selection every right click below must leave alone.
  tree.SelectItem(items.camera);
  PumpFor(200);

  const struct {
    const char* where;
    // A function, so that the point is worked out when the click is made.
    std::function<POINT()> point;
    LPARAM dropData;
  } cases[] = {
      {"on the light", [&] { return CentreOf(tree, items.light); }, 3},
      {"on the terrain", [&] { return CentreOf(tree, items.terrain); }, 5},
      {"below the items", [] { return POINT{20, 110}; }, -1},
  };
  for (const auto& c : cases) {
    notes.clear();
    ClickAt(*view, c.point(), wxMOUSE_BTN_RIGHT);
    std::vector<Note> clicks;
    for (const Note& note : notes) {
      if (note.code == NM_RCLICK) clicks.push_back(note);
    }
    ASSERT_EQ(clicks.size(), 1u) << c.where;
    EXPECT_EQ(clicks[0].dropData, c.dropData) << c.where;
    EXPECT_EQ(clicks[0].selectedData, 0) << c.where << ": the selection stays";
    EXPECT_EQ(notes.size(), 1u) << c.where << ": no selection change";
    EXPECT_EQ(tree.GetDropHilightItem(), nullptr) << c.where << ": cleared after the click";
  }

  // Scrolling puts an item at the top line.
  for (int i = 0; i < 30; ++i) tree.InsertItem("Extra " + std::to_string(i));
  // Two steps past the terrain is "Extra 1". 28 more items follow it, enough rows to let it scroll
  // up to the top line.
  const HTREEITEM twentieth = tree.GetNextSiblingItem(tree.GetNextSiblingItem(items.terrain));
  ASSERT_NE(twentieth, nullptr);
  ASSERT_TRUE(tree.SelectSetFirstVisible(twentieth));
  PumpFor(50);
  EXPECT_EQ(tree.GetFirstVisibleItem(), twentieth);
}

}  // namespace
}  // namespace gui_test
