// PORT records: the view layouts of a scene's ports, handled whether a load runs or not.
#include <algorithm>
#include <cstring>

#include "scene/importer/imp_vxq.h"
#include "scene/table/view_layouts.h"
#include "vxq/fixed_text.h"

namespace {

constexpr std::int64_t kNoLower = 0;

CViewItem& FindOrAddLayout(std::string_view port) {
  for (CViewItem& item : g_viewItems) {
    if (FixedText(item.name) == port) return item;
  }
  CViewItem& item = g_viewItems.emplace_back();
  SetFixedText(item.name, port);
  return item;
}

// A rectangle given by centre and size in 640 x 480 units, moved right or down (keeping
// its size) when it would start left of or above the frame.
void SetCentredRect(CViewItem& item, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
  const std::int64_t left = std::max(kNoLower, x - w / 2);
  const std::int64_t top = std::max(kNoLower, y - h / 2);
  item.left = static_cast<std::int32_t>(left);
  item.top = static_cast<std::int32_t>(top);
  item.right = static_cast<std::int32_t>(left + w);
  item.bottom = static_cast<std::int32_t>(top + h);
}

}  // namespace

void CImpVXQ::HandlePort(std::string_view port, std::string_view property, PayloadReader& in) {
  if (port.empty()) return;
  CViewItem& item = FindOrAddLayout(port);
  if (property == "RECT") {
    const std::int32_t x = in.I32();
    const std::int32_t y = in.I32();
    const std::int32_t w = in.I32();
    SetCentredRect(item, x, y, w, in.I32());
  } else if (property == "CAMERA") {
    SetFixedText(item.camera, in.Str());
  } else if (property == "MIRROR") {
    item.mirror = static_cast<std::int16_t>(in.I32());
  } else if (property == "HIDE") {
    while (in.Remaining() > 0) {
      const std::string_view name = in.Str();
      if (name.empty()) break;
      CViewHide& hide = item.hides.emplace_back();
      SetFixedText(hide.node, name);
    }
  }
}
