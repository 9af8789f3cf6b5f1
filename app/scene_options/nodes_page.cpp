/*
 * Edits a private copy of the desk's nodes through a tree. g_nodeSelection names the record in the
 * controls; selecting another item stores that record, then loads the new one. In subtree mode
 * loading merges the flags of all descendants and storing writes to each of them. A flag click
 * stores into the copy at once, and OnOK writes the copy to the desk.
 */
#include "app/scene_options/nodes_page.h"

#include <cmath>

#include "app/scene_options/remembered_selection.h"
#include "app/scene_options/scene_options_ids.h"
#include "base/trace.h"
#include "scene/table/node_walk.h"
#include "ui/data_exchange.h"
#include "vxq/fixed_text.h"

void (*g_refreshHiddenHook)() = nullptr;

namespace {

constexpr int kImageSize = 14;
constexpr COLORREF kImageMask = 0x0000FF00;  // green
// Neither 0 nor 1, so StoreNode leaves such a flag as it is in each node.
constexpr int kMixed = 2;

}  // namespace

// The order of flags_ matters: DoDataExchange and StoreNode take element 2 to be the fixed
// priority flag.
CNodesPage::CNodesPage(CDskTbl* desk)
    : CPropertyPage(IDD_NODES_PAGE, "Nodes"),
      nodes_(desk, desk ? desk->nodeEntry : kNoIndex),
      flags_{{IDC_NODE_HIDE, nodeflag::hidden, 0},
             {IDC_NODE_NO_CLIP, nodeflag::noClip, 0},
             {IDC_NODE_FIXED_PRIORITY, nodeflag::fixedPriority, 0}} {
  if (g_nodeSelection == 0xFFFF && desk) g_nodeSelection = desk->view.currentNode;
  if (!nodes_.Empty()) g_nodeSelection = SelectionWithin(g_nodeSelection, nodes_.Count());
  for (int box : {IDC_LIST_NO_DUMMY, IDC_LIST_NO_LIGHTS, IDC_LIST_NO_CAMERAS, IDC_LIST_NO_OBJECTS}) {
    AddCommand(static_cast<unsigned>(box), [this] {
      UpdateData(true);
      BuildTree();
    });
  }
  for (int mode : {IDC_NODE_SINGLE, IDC_NODE_SUBTREE}) {
    AddCommand(static_cast<unsigned>(mode), [this] {
      UpdateData(true);
      // Loads from the records again, since the flag boxes depend on whether the subtree is merged
      // in.
      LoadNode(g_nodeSelection);
    });
  }
  for (FlagValue& flag : flags_) {
    // The handler keeps a reference into flags_, so the array must stay in place as long as the
    // page can be clicked.
    AddCommand(static_cast<unsigned>(flag.id), [this, &flag] { OnFlagClick(flag); });
  }
  AddNotifyHandler(IDC_NODE_TREE, TVN_SELCHANGED, [this](NMHDR* header, LRESULT*) {
    OnSelChanged(*reinterpret_cast<NMTREEVIEW*>(header));
  });
}

bool CNodesPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  tree_.SubclassDlgItem(IDC_NODE_TREE, this);
  if (images_.Create(IDB_NODE_IMAGES, kImageSize, 0, kImageMask)) tree_.SetImageList(&images_, TVSIL_NORMAL);
  subtree_ = 0;
  BuildTree();
  LoadNode(g_nodeSelection);
  return true;
}

void CNodesPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_NODE_NAME, name_);
  DDX_Check(dx, IDC_LIST_NO_DUMMY, noDummies_);
  DDX_Check(dx, IDC_LIST_NO_OBJECTS, noObjects_);
  DDX_Check(dx, IDC_LIST_NO_CAMERAS, noCameras_);
  DDX_Check(dx, IDC_LIST_NO_LIGHTS, noLights_);
  DDX_Radio(dx, IDC_NODE_SINGLE, subtree_);
  for (FlagValue& flag : flags_) DDX_Check(dx, flag.id, flag.value);
  DDX_Text(dx, IDC_NODE_DISTANCE, distance_);
  DDX_Text(dx, IDC_NODE_RADIUS, radius_);
  if (dx->m_bSaveAndValidate) return;
  // A mixed value (2) also disables the field, matching StoreNode, which writes the distance only
  // when the flag is 1.
  if (CWnd* distance = GetDlgItem(IDC_NODE_DISTANCE)) distance->EnableWindow(flags_[2].value == 1);
}

void CNodesPage::BuildTree() {
  // Clearing the tree and selecting an item can send TVN_SELCHANGED. OnSelChanged ignores it while
  // this is set, so a rebuild does not store or load a node.
  building_ = true;
  tree_.DeleteAllItems();
  const NodeListFilter filter{noDummies_ == 1, noObjects_ == 1, noCameras_ == 1, noLights_ == 1};
  HTREEITEM selected = nullptr;
  // Links come from scene files: the walk ends chains at links outside the records and
  // at nodes met before.
  WalkNodes(nodes_.All(), 0, TVI_ROOT, false, [&](std::uint16_t index, node& record, HTREEITEM& parent) {
    const NodeListing listing = ListNode(record, filter);
    if (!listing.listed) return false;
    // `parent` becomes the new item, under which the walk then puts this node's children. The item
    // data is the node index that OnSelChanged reads back.
    parent = tree_.InsertItem(listing.text, listing.image, listing.image, parent);
    tree_.SetItemData(parent, index);
    if (index == g_nodeSelection) selected = parent;
    return parent != nullptr;
  });
  // When the filter drops the selected node no item is selected here, but g_nodeSelection keeps it
  // and the controls still belong to it.
  if (selected) {
    tree_.SelectItem(selected);
    tree_.EnsureVisible(selected);
  }
  building_ = false;
}

template <typename Visit>
void CNodesPage::ForEachDescendant(std::uint16_t index, Visit visit) {
  const node* record = nodes_.At(index);
  if (!record) return;
  int unused = 0;
  // Starts at the first child, so the node itself is not visited; callers handle it themselves.
  WalkNodes(nodes_.All(), record->firstChild, unused, false, [&](std::uint16_t, node& descendant, int&) {
    visit(descendant);
    return true;
  });
}

void CNodesPage::LoadNode(std::uint16_t index) {
  const node* record = nodes_.At(index);
  if (!record) return;
  name_ = std::string(FixedText(record->name));
  // The record holds the distance squared: 25 is shown as 5, and StoreNode squares it again.
  distance_ = std::sqrt(record->depthKey);
  radius_ = record->radius;
  for (FlagValue& flag : flags_) flag.value = (record->flags & flag.bit) ? 1 : 0;
  if (subtree_ == 1) {
    ForEachDescendant(index, [this](const node& descendant) {
      for (FlagValue& flag : flags_) {
        // Starting from the node's own bit, the first descendant that differs makes the flag 2. It
        // stays 2, since 2 equals neither 0 nor 1.
        if (flag.value != ((descendant.flags & flag.bit) ? 1 : 0)) flag.value = kMixed;
      }
    });
  }
  UpdateData(false);
}

void CNodesPage::StoreNode(std::uint16_t index) {
  node* record = nodes_.At(index);
  if (!record) return;
  UpdateData(true);
  TraceMessage("\n");
  auto put = [this](node& target) {
    TraceMessage("put node %s\n", std::string(FixedText(target.name)).c_str());
    // Distance and radius count only with fixed priority on; otherwise the records keep theirs. In
    // subtree mode each descendant gets the same pair.
    if (flags_[2].value == 1) {
      target.depthKey = distance_ * distance_;
      target.radius = radius_;
    }
    for (const FlagValue& flag : flags_) {
      if (flag.value == 1) target.flags |= flag.bit;
      if (flag.value == 0) target.flags &= ~flag.bit;
    }
  };
  put(*record);
  if (subtree_ == 1) ForEachDescendant(index, put);
}

void CNodesPage::OnFlagClick(FlagValue& flag) {
  // A mixed flag turns on first: 2 becomes 1, then 0, then 1 again.
  flag.value = flag.value == 1 ? 0 : 1;
  // The new value must be in the box before StoreNode, which reads the controls back into flags_.
  UpdateData(false);
  StoreNode(g_nodeSelection);
}

void CNodesPage::OnSelChanged(const NMTREEVIEW& info) {
  if (building_ || !info.itemNew.hItem) return;
  const LPARAM data = info.itemNew.lParam;
  if (data < 0 || static_cast<std::size_t>(data) >= nodes_.Count()) return;
  const auto index = static_cast<std::uint16_t>(data);
  if (index != g_nodeSelection) {
    // The controls still show the old node here, so it is stored before the selection moves.
    StoreNode(g_nodeSelection);
    g_nodeSelection = index;
  }
  LoadNode(index);
}

void CNodesPage::OnOK() {
  if (nodes_.Empty()) return;
  StoreNode(g_nodeSelection);
  nodes_.WriteBack();
  // Called after the write-back, when the desk's nodes hold the new hidden flags.
  if (g_refreshHiddenHook) g_refreshHiddenHook();
}
