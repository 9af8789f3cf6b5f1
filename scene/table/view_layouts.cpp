/*
 * Places view items given in 640 by 480 frame units inside a real port, and ties their camera and
 * node names to a scene table. Found indices are stored in the item, so later calls skip the name
 * search. HideViewNodes and RestoreViewNodes work as a pair around the use of a view.
 */
#include "scene/table/view_layouts.h"

#include <algorithm>

#include "vxq/dsk_table.h"
#include "vxq/fixed_text.h"
#include "vxq/scene_records.h"

std::vector<CViewItem> g_viewItems;

namespace {

constexpr float kFrameWidth = 640.0f;
constexpr float kFrameHeight = 480.0f;

}  // namespace

void EnsureDefaultViewItem(std::vector<CViewItem>& items) {
  // An unnamed first item counts as the default, so repeated calls add nothing.
  if (!items.empty() && items.front().name[0] == '\0') return;
  CViewItem whole;
  whole.right = static_cast<std::int32_t>(kFrameWidth);
  whole.bottom = static_cast<std::int32_t>(kFrameHeight);
  items.insert(items.begin(), whole);
}

// In a port spanning 100 to 1380, a left of 160 is a quarter of the frame and lands at 420.
CFRect ViewItemRect(const CViewItem& item, const CFRect& port) {
  const float width = port.right - port.left;
  const float height = port.bottom - port.top;
  return {port.left + (item.left / kFrameWidth) * width, port.top + (item.top / kFrameHeight) * height,
          port.left + (item.right / kFrameWidth) * width, port.top + (item.bottom / kFrameHeight) * height};
}

std::uint16_t ResolveViewCamera(CViewItem& item, const CDskTbl& table) {
  if (item.cameraIndex == -1 && item.camera[0] != '\0') {
    const auto cameras = table.Records<camera>(table.cameraEntry);
    const auto match = std::find_if(cameras.begin(), cameras.end(), [&](const camera& c) {
      return FixedText(c.name) == FixedText(item.camera);
    });
    // An unknown name settles on camera 0 and is not searched again. An item without a name stays
    // at -1 and follows the table's current camera.
    item.cameraIndex = match == cameras.end() ? 0 : static_cast<std::int16_t>(match - cameras.begin());
  }
  return item.cameraIndex >= 0 ? static_cast<std::uint16_t>(item.cameraIndex) : table.view.currentCamera;
}

// Call RestoreViewNodes before hiding the same item again, or the saved state becomes the hidden
// one.
void HideViewNodes(CViewItem& item, CDskTbl& table) {
  const auto nodes = table.Records<node>(table.nodeEntry);
  for (CViewHide& hide : item.hides) {
    if (hide.nodeIndex >= 0) continue;
    const auto match = std::find_if(nodes.begin(), nodes.end(),
                                    [&](const node& n) { return FixedText(n.name) == FixedText(hide.node); });
    if (match != nodes.end()) hide.nodeIndex = static_cast<std::int32_t>(match - nodes.begin());
  }
  // Unknown names, and indices left from a scene with more nodes, name no node here.
  std::erase_if(item.hides, [&](const CViewHide& hide) {
    return hide.nodeIndex < 0 || static_cast<std::size_t>(hide.nodeIndex) >= nodes.size();
  });
  for (CViewHide& hide : item.hides) {
    node& n = nodes[hide.nodeIndex];
    hide.savedHidden = static_cast<std::int32_t>(n.flags & nodeflag::hidden);
    n.flags |= nodeflag::hidden;
  }
}

void RestoreViewNodes(CViewItem& item, CDskTbl& table) {
  const auto nodes = table.Records<node>(table.nodeEntry);
  // Runs backwards because a node listed twice saved its true state in the earlier entry, which
  // must be written last.
  for (auto hide = item.hides.rbegin(); hide != item.hides.rend(); ++hide) {
    if (hide->nodeIndex < 0 || static_cast<std::size_t>(hide->nodeIndex) >= nodes.size()) continue;
    node& n = nodes[hide->nodeIndex];
    n.flags = (n.flags & ~nodeflag::hidden) | (hide->savedHidden ? nodeflag::hidden : 0u);
  }
}
