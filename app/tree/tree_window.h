// The scene tree pane beside the render view: the current desk's node hierarchy with an
// icon per node kind and a hidden mark; selecting an item makes its node current (a
// camera's also the current camera), a right click hides or shows a node. While the
// message monitor is on (`debugScr`) it also records every message delivered on the bus
// (its listener is registered as "TREE") in a path tree under "ROOT", whose items show
// the paths and whose selection hands the path's last payload to the view's inspector.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "app/tree/path_recorder.h"
#include "ui/image_list.h"
#include "ui/tree_ctrl.h"
#include "vxq/bus_stream.h"
#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"

class CTreeWindow;
class VXQManager;

// The tree window's bus listener: every delivered message goes to CTreeWindow::onMessage.
class TreeListener : public BusStream {
 public:
  explicit TreeListener(CTreeWindow& window) : window_(window) {}
  ~TreeListener() noexcept override = default;
  int onMessage() override;
  // The bus is going away (or dropping the stream): the listener forgets it.
  int close() override;

 private:
  CTreeWindow& window_;
};

class CTreeWindow : public CTreeView {
 public:
  // Sets g_treeWindow to this window.
  CTreeWindow();
  // Takes the listener off its bus and clears g_treeWindow; the path tree and the image
  // list go with the window.
  ~CTreeWindow() override;

  // Clears both trees and the inspector, then builds the node tree.
  void OnInitialUpdate() override;
  // Clears both trees (and the view's inspector when there is a view); a scene file is
  // being opened.
  void ClearTrees();
  // Builds the node tree again; the message tree stays when it hangs beside a "NODE" item.
  void Rebuild();
  // Makes `selectedNode` the current desk's current node, then OnInitialUpdate (after the
  // scene's meshes were refreshed).
  void Reload();
  // Every node item's hidden mark follows its node's hidden flag again.
  void RefreshHidden();
  // Items for node `start`, its subtree and its following siblings with theirs, under
  // `parent` (null: the root level, below a "NODE" item while the monitor is on).
  // Sibling and child links that leave the node records or come back to a node met
  // before end the walk there.
  void BuildNodeTree(std::uint16_t start, HTREEITEM parent);
  // Inverts the hidden flag of the node of `item` and its item's mark; redraws the view.
  void ToggleHidden(HTREEITEM item);
  // The listener's handler: records the delivered message while the monitor is on (0),
  // else BUS_E_EMPTY.
  int onMessage();

  TreeListener listener{*this};
  HTREEITEM nodeRootItem = nullptr;  // the "NODE" item, null when there is none
  // `pathRoot` and `pathCursor` of the message tree.
  PathRecorder paths{[this](const std::string& text, std::uintptr_t parentItem) { return MakePathItem(text, parentItem); }};
  std::int32_t selectedNode = 0;
  CImageList images;

 protected:
  bool PreCreateWindow(CREATESTRUCT& cs) override;
  // The tree's notifications come to the window itself.
  bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // WM_CREATE: the node icons become the tree's images.
  LRESULT OnCreate();
  void OnRightClick();
  void OnSelchanged(const NMTREEVIEW& info);
  void OnSetFocus();

 private:
  // The current desk when it has a descriptor array and a directory, else null.
  static CDskTbl* UsableDesk();
  // The current desk's node records (empty without a usable desk).
  static std::span<node> DeskNodes();
  // Deletes the message tree and its record; the inspector forgets its node.
  void ClearPathTree();
  // An item for a message path component under `parentItem` (0: the root level).
  std::uintptr_t MakePathItem(const std::string& text, std::uintptr_t parentItem);
};

// The one tree window, null when there is none.
extern CTreeWindow* g_treeWindow;

// Registers the tree window's listener on `bus` as "TREE" (the bus keeps it until the
// window or the bus goes); without a tree window nothing is registered. 0, or the bus's
// failure (BUS_E_EMPTY without a tree window).
std::int32_t AddTreeStream(VXQManager& bus);
