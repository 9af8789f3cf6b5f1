/*
 * Saves the poses of nodes marked localInUse as bus messages in the table's extension entry, to be
 * posted again by a replay. The result is 0 only when a pose cannot be written; a node whose
 * message cannot be opened is left out.
 */
#include <string>

#include "base/settings.h"
#include "base/trace.h"
#include "scene/extension/vxq_ext.h"
#include "vxq/dsk_table.h"
#include "vxq/fixed_text.h"
#include "vxq/scene_records.h"

int StoreMovedNodes(CDskTbl& table) {
  // Messages of an earlier save must not replay with this one.
  if (table.extEntry != kNoIndex && table.Entry(table.extEntry)) table.FreeEntry(table.extEntry);
  // Placed after the freeing, so old messages go even when nothing new is stored.
  if (!saveExpand) return 1;
  const auto nodes = table.Records<node>(table.nodeEntry);
  const auto states = table.Records<nodestate>(table.nodeStateEntry);
  CVXQExt ext;
  ext.attach(&table);
  for (std::size_t i = 0; i < nodes.size() && i < states.size(); ++i) {
    const nodestate& state = states[i];
    if (!(state.state & nodestatebit::localInUse)) continue;
    const std::string name(FixedText(nodes[i].name));
    if (!ext.post(":DATA.NODE.%s.POS", name.c_str())) {
      TraceMessage("StoreMovedNodes: pose of node %s not stored\n", name.c_str());
      continue;
    }
    const vector3 pose[3] = {state.position, state.rotation, state.scale};
    if (ext.put(pose, sizeof pose, -1) != static_cast<std::int32_t>(sizeof pose)) {
      // reset may still write the open record's size, so it comes before the entry is freed.
      ext.reset();
      table.FreeEntry(table.extEntry);
      return 0;
    }
  }
  ext.reset();
  return 1;
}
