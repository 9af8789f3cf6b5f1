// Undo and redo: snapshots of the moved nodes and the cameras' fields of view, with the
// messages other streams registered to undo or redo their own changes.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/trace.h"
#include "platform/clock.h"
#include "scene/track/track.h"
#include "vxq/bus_manager.h"
#include "vxq/fixed_text.h"
#include "vxq/scene_records.h"

namespace {

// Position, rotation and scale components closer than this count as unchanged.
constexpr float kMoveEpsilon = 0.00001f;

// Items are posted again from the track stream when the user undoes or redoes, so they
// must not reach the program's own streams (quit, open or save files, change ports) nor
// the bus itself. Item paths are relative and never empty their context, so the first
// component is where they go.
bool ReachesProgram(std::string_view itemPath) {
  const std::string_view root = itemPath.substr(0, itemPath.find('.'));
  return root == "MAIN" || root == "FILE" || root == "SYS" || root == "PORT";
}

bool Differs(const vector3& a, const vector3& b) {
  return !(std::fabs(a.x - b.x) < kMoveEpsilon && std::fabs(a.y - b.y) < kMoveEpsilon &&
           std::fabs(a.z - b.z) < kMoveEpsilon);
}

const char* FirstPath(const ItemList& items) { return items.count() > 0 ? items[0].name.c_str() : ""; }

// The first node record of that name among the nodes that have a state, or -1.
int FindNode(std::span<const node> nodes, std::size_t states, const std::string& name) {
  const std::size_t n = std::min(nodes.size(), states);
  for (std::size_t i = 0; i < n; ++i)
    if (FixedText(nodes[i].name) == name) return static_cast<int>(i);
  return -1;
}

}  // namespace

int CTrack::Save(bool fromMessage) {
  if (!table) return 0;
  const std::span<nodestate> states = table->Records<nodestate>(table->nodeStateEntry);
  if (states.empty()) return 0;
  if (fromMessage) {
    if (!manager || !manager->path || manager->getSize() == 0) return 0;
    const std::string kind = manager->path->get(3, MessagePath::kAbsolute);
    if (!kind.empty()) return SaveItem(kind);
  }

  if (lastDirection == 0)
    undoIndex = 0;
  else if (lastDirection < 0)
    ++undoIndex;
  lastDirection = 1;
  lastSaved = undoIndex;
  if (snapshots.size() <= static_cast<std::size_t>(undoIndex)) snapshots.resize(undoIndex + 1);
  if (!snapshots[undoIndex]) snapshots[undoIndex] = std::make_unique<TrackSnapshot>();

  const std::span<const node> nodes = table->Records<node>(table->nodeEntry);
  const std::span<const nodestate> named = states.first(std::min(states.size(), nodes.size()));
  const auto moved = static_cast<std::int32_t>(
      std::count_if(named.begin(), named.end(), [](const nodestate& s) { return s.state & nodestatebit::localInUse; }));
  if (undoIndex > 0) {
    const TrackSnapshot& previous = *snapshots[undoIndex - 1];
    if (!Changed(previous, moved)) {
      if (!pending.HasItems()) {
        TraceMessage("--- CTrack::Save %d(%d)\n", undoIndex, lastSaved);
        lastSaved = undoIndex - 1;
        return 0;
      }
      // Nothing moved but messages arrived: an unchanged snapshot without items of its
      // own takes them over instead of adding a step.
      if (!previous.HasItems() && undoIndex > 1) lastSaved = --undoIndex;
    }
  }

  TraceMessage("--- CTrack::Save %d(%d) +\n", undoIndex, lastSaved);
  TrackSnapshot& snapshot = *snapshots[undoIndex];
  snapshot.Clear();
  if (pending.HasItems()) {
    snapshot.redoItems = std::move(pending.redoItems);
    snapshot.undoItems = std::move(pending.undoItems);
    pending.Clear();
    TraceMessage("--- %s\n", FirstPath(snapshot.redoItems));
    TraceMessage("--- %s\n", FirstPath(snapshot.undoItems));
  }
  for (std::size_t i = 0; i < named.size(); ++i) {
    const nodestate& s = named[i];
    if (!(s.state & nodestatebit::localInUse)) continue;
    snapshot.nodes.push_back({std::string(FixedText(nodes[i].name)), s.position, s.rotation, s.scale});
  }
  const std::span<const camera> cameras = table->Records<camera>(table->cameraEntry);
  for (std::size_t c = 0; c < cameras.size(); ++c) snapshot.fovs.push_back({static_cast<std::int32_t>(c), cameras[c].fov});
  ++undoIndex;
  return 1;
}

int CTrack::SaveItem(const std::string& kind) {
  const bool undo = kind == "UNDO";
  if (!undo && kind != "REDO") return -1;
  const std::string itemPath = manager->path->get(4, MessagePath::kJoinedTail);
  if (itemPath.empty()) return 0;
  if (ReachesProgram(itemPath)) {
    TraceMessage("CTrack: refused %s item '%s'\n", kind.c_str(), itemPath.c_str());
    return 0;
  }
  MessageItem item(itemPath);
  item.data.resize(static_cast<std::size_t>(manager->getSize()));
  manager->read(item.data.data(), static_cast<std::uint32_t>(item.data.size()));
  (undo ? pending.undoItems : pending.redoItems).append(std::move(item));
  return undoIndex;
}

bool CTrack::Changed(const TrackSnapshot& previous, std::int32_t movedNodes) const {
  const std::span<const camera> cameras = table->Records<camera>(table->cameraEntry);
  if (static_cast<std::int32_t>(cameras.size()) != previous.fovCount() || movedNodes != previous.nodeCount())
    return true;
  for (const TrackFov& f : previous.fovs)
    if (f.camera >= 0 && static_cast<std::size_t>(f.camera) < cameras.size() && cameras[f.camera].fov != f.fov)
      return true;
  const std::span<const node> nodes = table->Records<node>(table->nodeEntry);
  const std::span<const nodestate> states = table->Records<nodestate>(table->nodeStateEntry);
  for (const TrackNodeEntry& entry : previous.nodes) {
    const int index = FindNode(nodes, states.size(), entry.name);
    if (index < 0) continue;
    const nodestate& s = states[index];
    if (Differs(s.position, entry.position) || Differs(s.rotation, entry.rotation) || Differs(s.scale, entry.scale))
      return true;
  }
  return false;
}

int CTrack::Undo() {
  if (!table || undoIndex < 0) return 0;
  undoIndex = std::min(undoIndex, lastSaved);
  if (undoIndex < 0 || static_cast<std::size_t>(undoIndex) >= snapshots.size() || !snapshots[undoIndex]) return 0;
  const TrackSnapshot& current = *snapshots[undoIndex];
  TraceMessage("--- CTrack::Undo %d(%d) %s\n", undoIndex, lastSaved, FirstPath(current.undoItems));
  Post(current.undoItems);
  lastDirection = -1;
  if (--undoIndex < 0) return 1;
  const TrackSnapshot& shown = *snapshots[undoIndex];
  TraceMessage("--- CTrack::Undo %d(%d) qdat=%d\n", undoIndex, lastSaved, shown.nodeCount());
  Restore(shown);
  return undoIndex;
}

int CTrack::Redo() {
  if (!table || undoIndex > lastSaved) return 0;
  undoIndex = std::max(undoIndex, 0);
  lastDirection = 1;
  if (++undoIndex > lastSaved) return 1;
  if (static_cast<std::size_t>(undoIndex) >= snapshots.size() || !snapshots[undoIndex]) return 0;
  const TrackSnapshot& shown = *snapshots[undoIndex];
  TraceMessage("---CTrack::Redo %d(%d) %s\n", undoIndex, lastSaved, FirstPath(shown.redoItems));
  Post(shown.redoItems);
  TraceMessage("--- CTrack::Redo %d(%d) qdat=%d\n", undoIndex, lastSaved, shown.nodeCount());
  Restore(shown);
  return 1;
}

void CTrack::Post(const ItemList& items) {
  if (!manager) return;
  for (int i = 0; i < items.count(); ++i) items[i].post(*manager);
}

void CTrack::Restore(const TrackSnapshot& snapshot) {
  const std::span<nodestate> states = table->Records<nodestate>(table->nodeStateEntry);
  const std::span<const node> nodes = table->Records<node>(table->nodeEntry);
  for (nodestate& s : states) s.state &= static_cast<std::uint16_t>(~nodestatebit::localInUse);
  const std::uint32_t now = TimeMs();
  for (const TrackNodeEntry& entry : snapshot.nodes) {
    const int index = FindNode(nodes, states.size(), entry.name);
    if (index < 0) continue;
    nodestate& s = states[index];
    s.state |= nodestatebit::localInUse;
    s.position = entry.position;
    s.rotation = entry.rotation;
    s.scale = entry.scale;
    // The next motion step finishes on exactly these values: no rate carries the node
    // on from a motion that was running, and the motion ends now.
    s.positionRate = s.rotationRate = s.scaleRate = vector3{0, 0, 0};
    s.endTime = now;
    s.motion = 1;
  }
  const std::span<camera> cameras = table->Records<camera>(table->cameraEntry);
  for (const TrackFov& f : snapshot.fovs)
    if (f.camera >= 0 && static_cast<std::size_t>(f.camera) < cameras.size()) cameras[f.camera].fov = f.fov;
}
