// The scene tree window in a real frame on its own bus: the node tree with its icons,
// right clicks that hide and show a node without changing the current node or camera,
// selections through XTest, hidden marks refreshed, and the message monitor's items and
// payloads handed to the view's inspector.
#include "app/tree/tree_window.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/document/view_doc.h"
#include "app/main_window/main_wnd.h"
#include "app/view/view_wnd.h"
#include "app/view_app.h"
#include "base/settings.h"
#include "bus/vxq_manager.h"
#include "ui/controls_fixture.h"
#include "vxq/bus_status.h"
#include "vxq/entry_types.h"

namespace {

// Runs the tree window against a small scene with damaged links, a document, a view and a private
// bus. Clicks and selections go in through the tree control and come out as node flags, the desk's
// current node and camera, and the view's inspector node; bus messages come out as further tree
// items when the monitor is on. The fixture sets the globals the window works with before creating
// it, and clears them only after the window is gone.
constexpr std::uint16_t kNone = kNoIndex;

struct NodeRow {
  const char* name;
  std::uint8_t kind;
  std::uint16_t link, parent, nextSibling, firstChild;
};

// <World> (0) holds Camera01 (1, camera record 1), its target (2), Box.01 (3, holding
// Omni) and Camera02 (4, whose link lies past the two camera records). Camera02's
// sibling link comes back to Camera01, Omni's child link to the root and its sibling
// link leaves the records: a damaged file the tree must end.
const NodeRow kScene[] = {
    {"<World>", nodekind::root, kNone, kNone, kNone, 1},
    {"Camera01", nodekind::camera, 1, 0, 2, kNone},
    {"Camera01.Target", nodekind::target, kNone, 0, 3, kNone},
    {"Box.01", nodekind::object, 0, 0, 4, 5},
    {"Camera02", nodekind::camera, 7, 0, 1, kNone},
    {"Omni", nodekind::light, 0, 3, 40, 0},
};

class TreeWindowTest : public gui_test::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // A skip or fatal failure in the base only leaves the base's own SetUp, so it has to be
    // checked here before the frame is used.
    if (IsSkipped() || HasFatalFailure()) return;
    // Set before the window exists, because the setting decides whether the first tree gets a NODE
    // item.
    debugScr = monitor;
    g_manager = &bus;
    view = std::make_unique<CViewWnd>();
    // The scene must be in place before OnInitialUpdate, which the tests rely on to fill the tree.
    AddDesk();
    view_->ShowWindow(SW_HIDE);
    window = new CTreeWindow;
    ASSERT_TRUE(window->Create(frame_, 0xE901));
    window->MoveWindow(0, 0, 380, 250);
    ASSERT_EQ(AddTreeStream(bus), 0);
    window->OnInitialUpdate();
    PumpFor(200);
  }
  void TearDown() override {
    ControlsTest::TearDown();  // the frame takes the tree window with it
    EXPECT_EQ(g_treeWindow, nullptr);
    view.reset();
    doc.RemoveAllDesks();
    g_manager = nullptr;
    debugScr = 0;
  }

  void AddDesk() {
    auto* table = new CDskTbl;
    table->Init(16, 16);
    table->directoryEntry = table->Add(1, 4, kEntryTagTable);
    table->nodeEntry = table->Add(std::size(kScene), sizeof(node), kEntryNodes);
    // Two records make 0 and 1 the only valid camera links: Camera01's link 1 is inside,
    // Camera02's 7 is not.
    table->cameraEntry = table->Add(2, sizeof(camera), kEntryCameras);
    auto nodes = table->Records<node>(table->nodeEntry);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const NodeRow& row = kScene[i];
      std::strncpy(nodes[i].name, row.name, sizeof nodes[i].name);
      nodes[i].kind = row.kind;
      nodes[i].link = row.link;
      nodes[i].parent = row.parent;
      nodes[i].nextSibling = row.nextSibling;
      nodes[i].firstChild = row.firstChild;
    }
    // Neither value belongs to Camera01, so a click that wrongly makes it current is noticed.
    table->view.currentCamera = 0;
    table->view.currentNode = 3;
    doc.desks.emplace_back(table);
    doc.currentDesk = 0;
    desk = table;
  }
  node& Node(int index) { return desk->Records<node>(desk->nodeEntry)[index]; }

  CTreeCtrl& Tree() { return window->GetTreeCtrl(); }
  // The item of node `index`, found by its data, or null.
  HTREEITEM ItemOf(LPARAM data) {
    // A stack of items still to visit replaces recursion. It starts with all top-level items,
    // since message items and the NODE item stand beside each other there.
    std::vector<HTREEITEM> pending;
    for (HTREEITEM item = Tree().GetRootItem(); item; item = Tree().GetNextSiblingItem(item)) pending.push_back(item);
    while (!pending.empty()) {
      const HTREEITEM item = pending.back();
      pending.pop_back();
      // Node items carry their node index, the others -1, so an index from 0 up can match only a
      // node's item.
      if (Tree().GetItemData(item) == data) return item;
      for (HTREEITEM c = Tree().GetChildItem(item); c; c = Tree().GetNextSiblingItem(c)) pending.push_back(c);
    }
    return nullptr;
  }
  int Icon(HTREEITEM item) {
    // The two start values differ, so a call that fills in neither fails the comparison below.
    int image = -1;
    int selected = -2;
    Tree().GetItemImage(item, image, selected);
    EXPECT_EQ(image, selected) << Tree().GetItemText(item);
    return image;
  }
  POINT Centre(HTREEITEM item) {
    // An item that is scrolled away or inside a closed parent has no usable rectangle, so it is
    // brought into view and the events are handled before measuring.
    Tree().EnsureVisible(item);
    PumpFor(50);
    RECT rect{};
    // The last argument asks for the rectangle of the label alone, so the click lands on the text
    // and not on the expand button.
    EXPECT_TRUE(Tree().GetItemRect(item, &rect, true)) << Tree().GetItemText(item);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
  void Post(const char* path, const std::vector<std::uint8_t>& payload) {
    ASSERT_EQ(bus.writePath(path), 0);
    if (!payload.empty()) bus.write(payload.data(), static_cast<std::uint32_t>(payload.size()));
    bus.handleMessage();
  }

  // Copied to debugScr in SetUp; a derived fixture changes it in its constructor, which runs
  // earlier.
  std::uint8_t monitor = 0;
  VXQManager bus;
  CViewDoc doc;
  CMainWnd mainWnd;
  std::unique_ptr<CViewWnd> view;
  CDskTbl* desk = nullptr;
  CTreeWindow* window = nullptr;
};

// Expected items of the scene: text, icon, node index, parent's node index (-1: root
// level or the "NODE" item).
struct ItemRow {
  const char* text;
  int icon;
  LPARAM node;
  LPARAM parent;
};
const ItemRow kItems[] = {
    {"<World>", 7, 0, -1}, {"Camera01", 0, 1, 0}, {"Box.01", 4, 3, 0}, {"Omni", 1, 5, 3}, {"Camera02", 0, 4, 0},
};

TEST_F(TreeWindowTest, TheNodeTreeShowsKindIconsLeavesOutTargetsAndEndsDamagedLinks) {
  EXPECT_EQ(g_treeWindow, window);
  EXPECT_EQ(Tree().GetTreeStyle() & (TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS),
            TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
  ASSERT_NE(Tree().GetImageList(TVSIL_NORMAL), nullptr);
  EXPECT_EQ(Tree().GetImageList(TVSIL_NORMAL)->GetImageCount(), 16);
  // Five items for six records: following Camera02's sibling link or Omni's child link again would
  // add repeats, and the target gets no item.
  EXPECT_EQ(Tree().GetCount(), std::size(kItems)) << "each node once, the target left out";
  EXPECT_EQ(ItemOf(2), nullptr);
  EXPECT_EQ(window->nodeRootItem, nullptr) << "no NODE item while the monitor is off";
  EXPECT_EQ(Tree().GetItemData(Tree().GetRootItem()), 0) << "the node tree starts at the root level";
  for (const ItemRow& row : kItems) {
    const HTREEITEM item = ItemOf(row.node);
    ASSERT_NE(item, nullptr) << row.text;
    EXPECT_EQ(Tree().GetItemText(item), row.text);
    EXPECT_EQ(Icon(item), row.icon) << row.text;
    EXPECT_EQ(Tree().GetItemState(item, TVIS_BOLD), TVIS_BOLD) << row.text;
    const HTREEITEM parent = Tree().GetParentItem(item);
    // A top-level item has no parent and gives -1, the same value the NODE item's data would give.
    EXPECT_EQ(parent ? Tree().GetItemData(parent) : -1, row.parent) << row.text;
  }
  EXPECT_EQ(Tree().GetSelectedItem(), ItemOf(3)) << "the current node's item is selected";
  EXPECT_EQ(Tree().GetNextSiblingItem(ItemOf(1)), ItemOf(3)) << "siblings in their order";
}

TEST_F(TreeWindowTest, RightClicksHideAndShowTheNodeUnderThePointerAndChangeNoSelection) {
  // The clicks run on one tree, so each starts from the flags the previous ones left: node 3 goes
  // from 4 to 12 and back, and node 1 from 0 to 8 and back.
  const struct {
    LPARAM node;
    bool hidden;
    int icon;
  } clicks[] = {{3, true, 12}, {3, false, 4}, {1, true, 8}, {5, true, 9}, {1, false, 0}};
  for (const auto& click : clicks) {
    // Cleared each time, so the 1 expected below comes from this click.
    view->isChanged = 0;
    ClickAt(*window, Centre(ItemOf(click.node)), wxMOUSE_BTN_RIGHT);
    EXPECT_EQ((Node(click.node).flags & nodeflag::hidden) != 0, click.hidden) << click.node;
    EXPECT_EQ(Icon(ItemOf(click.node)), click.icon) << click.node;
    EXPECT_EQ(view->isChanged, 1) << "the view is redrawn";
    EXPECT_EQ(desk->view.currentNode, 3) << "a right click on a camera makes it neither current node";
    EXPECT_EQ(desk->view.currentCamera, 0) << "... nor current camera";
    EXPECT_EQ(Tree().GetSelectedItem(), ItemOf(3));
    EXPECT_EQ(window->selectedNode, 3);
  }
  // Outside the items the selected item is toggled.
  const RECT client = window->GetClientRect();
  // The corner lies below the few items. Node 3 was left visible by the clicks above, so this
  // toggle hides it.
  ClickAt(*window, POINT{client.right - 5, client.bottom - 5}, wxMOUSE_BTN_RIGHT);
  EXPECT_EQ(Node(3).flags & nodeflag::hidden, nodeflag::hidden);
  EXPECT_EQ(Icon(ItemOf(3)), 12);
}

TEST_F(TreeWindowTest, SelectingACameraMakesItCurrentOnlyWithALinkInsideTheCameras) {
  ClickAt(*window, Centre(ItemOf(1)));
  EXPECT_EQ(Tree().GetSelectedItem(), ItemOf(1));
  EXPECT_EQ(desk->view.currentNode, 1);
  EXPECT_EQ(desk->view.currentCamera, 1);
  EXPECT_EQ(window->selectedNode, 1);
  EXPECT_EQ(view->inspectorNode, nullptr);

  // The node becomes current even though its camera link is rejected, so the camera chosen by the
  // previous click stays.
  ClickAt(*window, Centre(ItemOf(4)));
  EXPECT_EQ(desk->view.currentNode, 4);
  EXPECT_EQ(desk->view.currentCamera, 1) << "camera link 7 lies past the two cameras";

  // Focus takes the desk's current node as the one to select.
  desk->view.currentNode = 5;
  // Changing the desk directly leaves selectedNode at 4 from the last click, so the 5 below can
  // only come from the focus notice.
  window->SendMessage(WM_NOTIFY, 0, [&] {
    // Static because only its address leaves the lambda, and the window reads the header after the
    // lambda has returned.
    static NMHDR header;
    header = NMHDR{window->GetSafeHwnd(), 0, NM_SETFOCUS};
    return reinterpret_cast<LPARAM>(&header);
  }());
  EXPECT_EQ(window->selectedNode, 5);

}

TEST_F(TreeWindowTest, HiddenMarksFollowTheNodesFlags) {
  // Writing the flags directly touches no item, so these two icons are out of date until
  // RefreshHidden.
  Node(3).flags |= nodeflag::hidden;
  Node(1).flags |= nodeflag::hidden;
  // The opposite case: the toggle sets both flag and icon, then the flag alone is cleared, so the
  // refresh must also remove a mark, from 9 back to 1.
  window->ToggleHidden(ItemOf(5));  // Omni hidden through its item
  Node(5).flags &= ~nodeflag::hidden;
  window->RefreshHidden();
  const struct {
    LPARAM node;
    int icon;
  } expected[] = {{0, 7}, {1, 8}, {3, 12}, {4, 0}, {5, 1}};
  for (const auto& e : expected) EXPECT_EQ(Icon(ItemOf(e.node)), e.icon) << e.node;
}

TEST_F(TreeWindowTest, MonitorOffRecordsNothing) {
  Post(":DATA.NODE.Box.POS", std::vector<std::uint8_t>(36, 1));
  EXPECT_EQ(window->onMessage(), BUS_E_EMPTY);
  EXPECT_EQ(window->paths.pathRoot, nullptr);
  EXPECT_EQ(Tree().GetCount(), std::size(kItems));
}

class MonitorTest : public TreeWindowTest {
 protected:
  // Runs before SetUp, so the window is created with the monitor already on.
  MonitorTest() { monitor = 1; }
};

TEST_F(MonitorTest, MessagesAddTheirPathItemsOnceAndKeepTheLastPayloadForTheInspector) {
  ASSERT_NE(window->nodeRootItem, nullptr);
  EXPECT_EQ(Tree().GetRootItem(), window->nodeRootItem) << "NODE comes first";
  EXPECT_EQ(Tree().GetItemText(window->nodeRootItem), "NODE");
  EXPECT_EQ(Icon(window->nodeRootItem), 7);
  EXPECT_EQ(Tree().GetItemData(window->nodeRootItem), -1);
  EXPECT_EQ(Tree().GetParentItem(ItemOf(0)), window->nodeRootItem);

  const struct {
    std::size_t size;
    std::uint8_t fill;
  } messages[] = {{36, 1}, {36, 2}, {12, 3}};
  for (const auto& message : messages) {
    Post(":DATA.NODE.Box.POS", std::vector<std::uint8_t>(message.size, message.fill));
    // One NODE item, five scene items and four path items make 10, and the count stays there for
    // the later messages.
    EXPECT_EQ(Tree().GetCount(), 1 + std::size(kItems) + 4) << "DATA, NODE, Box and POS once";
    // The path's own NODE is a different item from nodeRootItem: it lies under DATA, which follows
    // nodeRootItem at the top level.
    HTREEITEM item = Tree().GetNextSiblingItem(window->nodeRootItem);
    for (const char* text : {"DATA", "NODE", "Box", "POS"}) {
      ASSERT_NE(item, nullptr) << text;
      EXPECT_EQ(Tree().GetItemText(item), text);
      EXPECT_EQ(Icon(item), 7);
      EXPECT_EQ(Tree().GetItemData(item), -1);
      // The walk stops at POS, so the item is still the path's last one for the checks after the
      // loop.
      if (std::strcmp(text, "POS") != 0) item = Tree().GetChildItem(item);
    }
    EXPECT_EQ(Tree().GetChildItem(item), nullptr) << "the payload has no item";
    // The item's handle is the link between control and path tree: its own data is -1, so the path
    // node is found by the handle.
    const PathTree* pos = window->paths.pathRoot->findByData(reinterpret_cast<std::uintptr_t>(item));
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos->name, "POS");
    const PathTree* holder = pos->findChild("");
    ASSERT_NE(holder, nullptr);
    // The third message is shorter, so the size must drop from 36 to 12 with it.
    ASSERT_EQ(holder->size, static_cast<std::int32_t>(message.size));
    EXPECT_EQ(std::vector<std::uint8_t>(reinterpret_cast<std::uint8_t*>(holder->data),
                                        reinterpret_cast<std::uint8_t*>(holder->data) + holder->size),
              std::vector<std::uint8_t>(message.size, message.fill));

    Tree().SelectItem(item);
    EXPECT_EQ(view->inspectorNode, pos) << "the path's node goes to the inspector";
    // Selecting a scene node empties the inspector, so the next round has to set it anew.
    Tree().SelectItem(ItemOf(1));
    EXPECT_EQ(view->inspectorNode, nullptr);
  }
}

TEST_F(MonitorTest, RebuildingKeepsTheMessageItemsBesideNodeAndClearingDropsThem) {
  Post(":MAIN.SCREEN.SIZE", std::vector<std::uint8_t>(8, 1));
  window->Rebuild();
  EXPECT_EQ(Tree().GetCount(), 1 + std::size(kItems) + 3);
  // NODE is made again after the message items, yet must still be placed before them.
  EXPECT_EQ(Tree().GetRootItem(), window->nodeRootItem);

  // Without a scene the NODE item goes and no other comes; rebuilding again then deletes
  // every item, and the path tree with them, so the next message makes its items again.
  doc.currentDesk = -1;
  window->Rebuild();
  EXPECT_EQ(Tree().GetCount(), 3u);
  EXPECT_EQ(window->nodeRootItem, nullptr);
  window->Rebuild();
  EXPECT_EQ(Tree().GetCount(), 0u);
  EXPECT_EQ(window->paths.pathRoot, nullptr);
  Post(":MAIN.SCREEN.SIZE", std::vector<std::uint8_t>(8, 2));
  doc.currentDesk = 0;
  window->Rebuild();
  // The rebuild above began without a NODE item, the state in which the earlier one emptied the
  // tree. This message makes sure the three path items exist, and the count of 9 shows that they
  // exist once.
  Post(":MAIN.SCREEN.SIZE", std::vector<std::uint8_t>(8, 3));
  EXPECT_EQ(Tree().GetCount(), 1 + std::size(kItems) + 3);

  // Here a scene is still open, and one call drops both kinds of items. The stored NODE handle
  // must become null too, as its item no longer exists.
  window->ClearTrees();
  EXPECT_EQ(Tree().GetCount(), 0u);
  EXPECT_EQ(window->paths.pathRoot, nullptr);
  EXPECT_EQ(window->nodeRootItem, nullptr);
}

}  // namespace
