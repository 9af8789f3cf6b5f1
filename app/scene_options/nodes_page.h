// The "Nodes" page: the desk's node hierarchy in a tree (filtered by "Hide in List"),
// and the shown node's hide, clipping and priority flags, alone or merged over its
// subtree, with its fixed distance and radius.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "app/scene_options/entry_copy.h"
#include "app/scene_options/node_listing.h"
#include "ui/image_list.h"
#include "ui/property_sheet.h"
#include "ui/tree_ctrl.h"
#include "vxq/scene_records.h"

// Re-marks the scene tree window's item images from the nodes' hidden flags; set while
// that window exists (null without it, e.g. when the main window has no tree pane).
extern void (*g_refreshHiddenHook)();

class CNodesPage : public CPropertyPage {
 public:
  explicit CNodesPage(CDskTbl* desk);

  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

 private:
  // A node flag the page shows in a three-state box: 0, 1, or 2 when a subtree mixes.
  struct FlagValue {
    int id;
    std::uint32_t bit;
    int value;
  };

  void BuildTree();
  void LoadNode(std::uint16_t index);
  void StoreNode(std::uint16_t index);
  void OnFlagClick(FlagValue& flag);
  void OnSelChanged(const NMTREEVIEW& info);
  // Visits every node below `index` (its children's chains, listed or not).
  template <typename Visit>
  void ForEachDescendant(std::uint16_t index, Visit visit);

  EntryCopy<node> nodes_;
  CTreeCtrl tree_;
  CImageList images_;
  bool building_ = false;
  std::string name_;
  int noDummies_ = 0;
  int noLights_ = 0;
  int noCameras_ = 0;
  int noObjects_ = 0;
  int subtree_ = 0;
  FlagValue flags_[3];
  float distance_ = 0;
  float radius_ = 0;
};
