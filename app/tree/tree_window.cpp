/*
 * Shows two kinds of items in one tree control: the current desk's scene nodes and, while debugScr
 * is on, the paths of messages on the bus. Item data tells them apart: a node index for scene
 * items, -1 for the rest. Selecting a scene item writes the desk's current node and possibly its
 * camera; selecting a message item shows its path node in the view's inspector. Messages reach
 * paths.Record through the listener, and MakePathItem makes the items of new paths. When the path
 * tree goes, the inspector has to drop its node, which may lie in that tree.
 */
#include "app/tree/tree_window.h"

#include <cstring>
#include <vector>

#include "app/document/view_doc.h"
#include "app/main_window/main_wnd.h"
#include "app/tree/node_icons.h"
#include "app/tree/tree_resources.h"
#include "app/view/view_wnd.h"
#include "base/settings.h"
#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "scene/table/node_walk.h"
#include "ui/resources.h"
#include "vxq/bus_status.h"
#include "vxq/entry_types.h"

CTreeWindow* g_treeWindow = nullptr;

namespace {

constexpr COLORREF kIconMask = 0x0000FF00;
constexpr int kIconSize = 14;
constexpr std::uint32_t kIconBitmap = 125;
// Negative, so the range checks reject it before it can serve as a node index.
constexpr LPARAM kNoNode = -1;

}  // namespace

int TreeListener::onMessage() { return window_.onMessage(); }

int TreeListener::close() {
  // With manager cleared, the window's destructor does not call deleteStream on a bus that has
  // already closed the listener.
  manager = nullptr;
  return 0;
}

std::int32_t AddTreeStream(VXQManager& bus) {
  // A kind of its own: the listener is part of the window, never deleted by the bus.
  return bus.addStream("TREE", g_treeWindow ? &g_treeWindow->listener : nullptr, "tree window");
}

CTreeWindow::CTreeWindow() {
  g_treeWindow = this;
  AddMessage(WM_CREATE, [this](WPARAM, LPARAM) { return OnCreate(); });
  // The toolkit's tree is deleted after this window and its images: it lets go of them first.
  AddMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
    GetTreeCtrl().SetImageList(nullptr, TVSIL_NORMAL);
    return LRESULT{0};
  });
}

CTreeWindow::~CTreeWindow() {
  // The listener is a member of the window, so the bus must let go of it before it is destroyed.
  if (listener.manager) static_cast<VXQManager*>(listener.manager)->deleteStream(&listener);
  if (g_view && paths.pathRoot) g_view->SetInspectorNode(nullptr);
  // Another window may have taken the global since; then it is left alone.
  if (g_treeWindow == this) g_treeWindow = nullptr;
}

bool CTreeWindow::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
  return true;
}

LRESULT CTreeWindow::OnCreate() {
  ResourceScope scope(TreeResources());
  if (images.Create(kIconBitmap, kIconSize, 0, kIconMask)) GetTreeCtrl().SetImageList(&images, TVSIL_NORMAL);
  return 0;
}

bool CTreeWindow::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header || header->hwndFrom != GetSafeHwnd()) return CTreeView::OnNotify(wParam, lParam, result);
  *result = 0;
  switch (header->code) {
    case NM_RCLICK: OnRightClick(); return true;
    case TVN_SELCHANGED: OnSelchanged(*reinterpret_cast<const NMTREEVIEW*>(lParam)); return true;
    case NM_SETFOCUS: OnSetFocus(); return true;
    default: return false;
  }
}

CDskTbl* CTreeWindow::UsableDesk() {
  CDskTbl* desk = g_doc ? g_doc->GetCurrentDesk() : nullptr;
  // A desk without entries or a directory is treated like no desk by the methods that ask here.
  return desk && desk->entries && desk->directoryEntry != kNoIndex ? desk : nullptr;
}

std::span<node> CTreeWindow::DeskNodes() {
  CDskTbl* desk = UsableDesk();
  return desk ? desk->Records<node>(desk->nodeEntry) : std::span<node>();
}

void CTreeWindow::OnInitialUpdate() {
  TraceMessage("CTreeWindow::OnInitialUpdate\n");
  ClearTrees();
  Rebuild();
}

void CTreeWindow::ClearTrees() {
  GetTreeCtrl().DeleteAllItems();
  // The handle died with the items; a stale one would make Rebuild delete it a second time.
  nodeRootItem = nullptr;
  ClearPathTree();
}

void CTreeWindow::ClearPathTree() {
  if (!paths.pathRoot) return;
  paths.Clear();
  if (g_view) g_view->SetInspectorNode(nullptr);
}

void CTreeWindow::Rebuild() {
  // With a NODE item the scene nodes hang below it, so deleting it leaves the message items alone.
  // Without one they stand at the top level and cannot be removed as one subtree.
  if (nodeRootItem) {
    GetTreeCtrl().DeleteItem(nodeRootItem);
    nodeRootItem = nullptr;
  } else {
    // The message items go too: their path nodes must not keep deleted items.
    ClearTrees();
  }
  CDskTbl* desk = UsableDesk();
  // Set before the build, which compares each index with it to find the item to select.
  selectedNode = desk ? desk->view.currentNode : 0;
  if (desk) BuildNodeTree(0, nullptr);
}

void CTreeWindow::Reload() {
  if (CDskTbl* desk = UsableDesk()) selectedNode = desk->view.currentNode;
  OnInitialUpdate();
}

void CTreeWindow::BuildNodeTree(std::uint16_t start, HTREEITEM parent) {
  const std::span<node> nodes = DeskNodes();
  if (nodes.empty()) return;
  CTreeCtrl& tree = GetTreeCtrl();
  // With debugScr on, a top-level build goes below a NODE item of its own, placed before the
  // message items.
  if (!parent && debugScr) {
    nodeRootItem = tree.InsertItem("NODE", kOtherItemIcon, kOtherItemIcon, TVI_ROOT, TVI_FIRST);
    tree.SetItemData(nodeRootItem, kNoNode);
    parent = nodeRootItem;
  }
  HTREEITEM toSelect = nullptr;
  // Answering false leaves the node out together with its subtree. Writing the new item into under
  // makes it the parent for the node's children.
  WalkNodes(nodes, start, parent ? parent : TVI_ROOT, false,
            [&](std::uint16_t index, const node& n, HTREEITEM& under) {
              if (!IsShownNode(n)) return false;
              const int icon = NodeIcon(n);
              const HTREEITEM item =
                  tree.InsertItem(std::string(n.name, strnlen(n.name, sizeof n.name)), icon, icon, under, TVI_LAST);
              if (!item) return false;
              tree.SetItemData(item, index);
              tree.SetItemState(item, TVIS_BOLD, TVIS_BOLD);
              if (index == selectedNode) toSelect = item;
              under = item;
              return true;
            });
  // Selected once its subtree exists, so the selection's notification sees the whole tree.
  if (toSelect) {
    tree.SelectItem(toSelect);
    tree.EnsureVisible(toSelect);
  }
}

void CTreeWindow::OnSelchanged(const NMTREEVIEW& info) {
  const std::span<node> nodes = DeskNodes();
  const LPARAM data = info.itemNew.hItem ? info.itemNew.lParam : kNoNode;
  // The upper bound covers items made from a larger desk: index 12 with 10 nodes goes to the
  // message branch. It also rejects an empty span, so the desk fetched below is not null.
  if (data >= 0 && static_cast<std::size_t>(data) < nodes.size()) {
    CDskTbl* desk = UsableDesk();
    TraceMessage("CTreeWindow::OnSelchanged %d\n", desk->view.currentNode);
    const auto index = static_cast<std::uint16_t>(data);
    selectedNode = index;
    desk->view.currentNode = index;
    const node& n = nodes[index];
    // A camera node's link names its camera record only when it lies inside the records.
    if (n.kind == nodekind::camera && n.link < desk->Records<camera>(desk->cameraEntry).size()) {
      desk->view.currentCamera = n.link;
      if (g_mainWnd) g_mainWnd->UpdateCameraList();
    }
    if (g_view) g_view->SetInspectorNode(nullptr);
  } else if (g_view) {
    PathTree* root = paths.pathRoot;
    const auto item = reinterpret_cast<std::uintptr_t>(info.itemNew.hItem);
    // A path node's data is its item handle, so the handle finds the node.
    g_view->SetInspectorNode(root && item ? root->findByData(item) : nullptr);
  }
  if (g_view) g_view->Redraw();
}

void CTreeWindow::OnSetFocus() {
  if (CDskTbl* desk = UsableDesk()) selectedNode = desk->view.currentNode;
}

// The item under the pointer, else the selected one, is toggled without being selected:
// a selection would make its node (and a camera's camera) current.
void CTreeWindow::OnRightClick() {
  CTreeCtrl& tree = GetTreeCtrl();
  HTREEITEM item = tree.GetDropHilightItem();
  if (!item) item = tree.GetSelectedItem();
  if (item) ToggleHidden(item);
}

void CTreeWindow::ToggleHidden(HTREEITEM item) {
  CTreeCtrl& tree = GetTreeCtrl();
  const std::span<node> nodes = DeskNodes();
  const LPARAM data = tree.GetItemData(item);
  if (data < 0 || static_cast<std::size_t>(data) >= nodes.size()) return;
  node& n = nodes[static_cast<std::size_t>(data)];
  // The span views the desk's own records, so this changes the scene itself; the flags of child
  // nodes stay as they are.
  n.flags ^= nodeflag::hidden;
  int image = 0;
  int selectedImage = 0;
  tree.GetItemImage(item, image, selectedImage);
  // Flips the image shown, 3 to 11 or 11 to 3, without looking at the flag; RefreshHidden is the
  // method that derives images from the flags.
  const int marked = image < kHiddenIconOffset ? image + kHiddenIconOffset : image - kHiddenIconOffset;
  tree.SetItemImage(item, marked, marked);
  if (g_view) g_view->Redraw();
}

void CTreeWindow::RefreshHidden() {
  const std::span<node> nodes = DeskNodes();
  if (!UsableDesk()) return;
  CTreeCtrl& tree = GetTreeCtrl();
  std::vector<HTREEITEM> pending;
  // Starts from the children of NODE or, without it, from the top-level items; message items among
  // those are passed over below by their data of -1.
  for (HTREEITEM item = nodeRootItem ? tree.GetChildItem(nodeRootItem) : tree.GetRootItem(); item;
       item = tree.GetNextSiblingItem(item)) {
    pending.push_back(item);
  }
  while (!pending.empty()) {
    const HTREEITEM item = pending.back();
    pending.pop_back();
    // Children are stacked before the data test, so an item without a node does not cut off the
    // items under it.
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
      pending.push_back(child);
    }
    const LPARAM data = tree.GetItemData(item);
    if (data < 0 || static_cast<std::size_t>(data) >= nodes.size()) continue;
    int image = 0;
    int selectedImage = 0;
    tree.GetItemImage(item, image, selectedImage);
    // The mark is set from the flag, not flipped, so a repeated refresh gives the same image.
    const int marked = IconWithHiddenMark(image, (nodes[static_cast<std::size_t>(data)].flags & nodeflag::hidden) != 0);
    tree.SetItemImage(item, marked, marked);
  }
}

int CTreeWindow::onMessage() {
  // With debugScr off nothing is recorded and no message items appear.
  if (!debugScr || !listener.manager) return static_cast<int>(BUS_E_EMPTY);
  return paths.Record(*listener.manager);
}

std::uintptr_t CTreeWindow::MakePathItem(const std::string& text, std::uintptr_t parentItem) {
  CTreeCtrl& tree = GetTreeCtrl();
  const HTREEITEM parent = parentItem ? reinterpret_cast<HTREEITEM>(parentItem) : TVI_ROOT;
  const HTREEITEM item = tree.InsertItem(text, kOtherItemIcon, kOtherItemIcon, parent, TVI_LAST);
  tree.SetItemData(item, kNoNode);
  // This handle becomes the path node's data: OnSelchanged searches by it, and later children
  // receive it as parentItem.
  return reinterpret_cast<std::uintptr_t>(item);
}
