// The track stream's life and its messages. A message is taken when its root is the
// stream's name and components 1 and 2 are both given:
//   TRACK.<object>.MORPH      i32 frame, text target   morph key of an object
//   TRACK.UNDO.SAVE[.UNDO|.REDO.<path>]  payload       snapshot, or an undo / redo item
//   TRACK.UNDO.UNDO, TRACK.UNDO.REDO                    undo, redo
//   TRACK.<track>.START | REWIND   two raw i32 a, b     queue a key / append it unqueued
//   TRACK.<track>.LOOP | BREAK     i32                  passes per key / START discards
//   TRACK.<track>.NOTIFY           text                 end event name
//   TRACK.<track>.NODE             text node name       the driven subtree
// Any other track message still creates its track.
#include "scene/track/track.h"

#include <algorithm>
#include <string_view>

#include "base/trace.h"
#include "scene/runtime/scene_runtime.h"
#include "vxq/bus_manager.h"
#include "vxq/fixed_text.h"

namespace {

// The key of a START or REWIND: a single frame for b < 0, else the range in playing order.
TrackKey MakeKey(std::int32_t a, std::int32_t b) {
  if (b < 0) return {a, a, 1};
  if (a <= b) return {a, b, 1};
  return {b, a, -1};
}

}  // namespace

void TrackSnapshot::Clear() {
  nodes.clear();
  fovs.clear();
  undoItems = ItemList();
  redoItems = ItemList();
}

CTrack::~CTrack() { Reset(); }

void CTrack::Reset() {
  snapshots.clear();
  channels.clear();
  pending.Clear();
  lastSaved = 0;
  undoIndex = -1;
  lastDirection = 0;
  table = nullptr;
}

CTrack* CreateTrack(CDskTbl* table) {
  auto* track = new CTrack;
  track->Reset();
  if (table) {
    track->table = table;
    track->Save(false);
  }
  return track;
}

int CTrack::onMessage() {
  const MessagePath* path = manager ? manager->path : nullptr;
  if (!path || name != path->get(0, MessagePath::kAbsolute)) return 0;
  const std::string first = path->get(1, MessagePath::kAbsolute);
  const std::string command = path->get(2, MessagePath::kAbsolute);
  if (first.empty() || command.empty()) return 0;

  if (command == "MORPH") {
    const std::int32_t frame = manager->getInt();
    const std::string target = manager->getString();
    Morph(first, frame, target);
    return 0;
  }
  if (first == "UNDO") {
    if (command == "SAVE")
      Save(true);
    else if (command == "UNDO")
      Undo();
    else if (command == "REDO")
      Redo();
    return 0;
  }
  HandleTrackMessage(Channel(first), command);
  return 0;
}

TrackChannel& CTrack::Channel(const std::string& trackName) {
  for (TrackChannel& channel : channels)
    if (channel.name == trackName) return channel;
  TrackChannel& channel = channels.emplace_back();
  channel.name = trackName;
  channel.notify = "TRACK." + trackName;
  channel.manager = manager;
  return channel;
}

void CTrack::HandleTrackMessage(TrackChannel& channel, const std::string& command) {
  if (command == "START" || command == "REWIND") {
    std::int32_t a = 0, b = 0;
    manager->read(&a, sizeof a);
    manager->read(&b, sizeof b);
    if (command == "START" && channel.breakMode != 0) {
      channel.keyState = -1;
      const auto queued = static_cast<std::size_t>(std::clamp<std::int64_t>(channel.pendingKeys, 0, channel.keys.size()));
      channel.keys.erase(channel.keys.begin(), channel.keys.begin() + static_cast<std::ptrdiff_t>(queued));
    }
    channel.keys.push_back(MakeKey(a, b));
    if (command == "START") channel.pendingKeys = static_cast<std::int32_t>(channel.keys.size());
  } else if (command == "LOOP") {
    channel.loop = manager->getInt();
  } else if (command == "BREAK") {
    channel.breakMode = manager->getInt();
  } else if (command == "NOTIFY") {
    channel.notify = manager->getString();
  } else if (command == "NODE") {
    const std::string nodeName = manager->getString();
    MarkSubtree(channel, nodeName.c_str());
  }
}

void CTrack::MarkSubtree(TrackChannel& channel, const char* nodeName) {
  std::span<const node> nodes = table ? table->Records<node>(table->nodeEntry) : std::span<const node>{};
  // Node indices are u16 with 0xFFFF meaning none.
  nodes = nodes.first(std::min<std::size_t>(nodes.size(), kNoIndex));
  const auto found = std::find_if(nodes.begin(), nodes.end(), [&](const node& n) { return FixedText(n.name) == nodeName; });
  if (found == nodes.end()) {
    TraceMessage("CTrack: can't find NODE '%s'\n", nodeName);
    return;
  }
  const auto index = static_cast<std::uint16_t>(found - nodes.begin());
  channel.node = index;
  SceneRuntime runtime(table);
  const std::span<nodestate> states = runtime.NodeStates();
  runtime.Traverse(
      [&](CDskTbl&, std::uint16_t n) {
        states[n].state |= nodestatebit::trackDriven;
        return 1;
      },
      index, true);
}
