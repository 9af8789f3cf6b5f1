// Playing the tracks: each track's first queued key gives a frame of its own clock, and
// the key matrices of the track's subtree are set for that frame.
#include <cmath>

#include "scene/runtime/node_keys.h"
#include "scene/runtime/scene_runtime.h"
#include "scene/track/track.h"
#include "vxq/bus_manager.h"
#include "vxq/bus_status.h"

float g_trackFrame = 0.0f;
std::int32_t g_trackLast = 0;

namespace {

// The position inside a key's range of length h (> 0) after t frames: t wrapped into
// [0, h) by whole frames, the fraction kept.
double WrappedPosition(double t, double h) {
  if (!std::isfinite(t)) return 0.0;
  double n = std::trunc(t);
  if (t < 0) n -= 1;
  double m = std::fmod(n, h);
  if (m < 0) m += h;
  return (t - n) + m;
}

}  // namespace

int CTrack::Update(float frame, std::int32_t direction) {
  if (channels.empty()) return BUS_E_EMPTY;
  for (TrackChannel& channel : channels)
    if (channel.pendingKeys > 0 && !channel.keys.empty()) PlayChannel(channel, frame, direction);
  return 0;
}

void CTrack::PlayChannel(TrackChannel& channel, float frame, std::int32_t direction) {
  const TrackKey key = channel.keys.front();
  const double length = static_cast<double>(key.to) - key.from;
  if (channel.keyState < 0) {
    channel.keyState = 0;
    channel.start = direction < 0 ? static_cast<float>(frame - length) : frame;
  }
  float g = frame;
  if (key.direction < 0) g = static_cast<float>(length - frame + 2.0 * channel.start - 1.0);
  const double t = static_cast<double>(g) - channel.start;
  const double p = key.from == key.to ? 0.0 : WrappedPosition(t, length);
  g_trackFrame = static_cast<float>(key.from + p);
  g_trackLast = key.to;

  if (channel.loop > 0) {
    const double e = static_cast<double>(g) + key.from - channel.start;
    bool ends = true;
    if (e < key.from)
      g_trackFrame = static_cast<float>(key.from);
    else if (e >= key.from + length * channel.loop)
      g_trackFrame = static_cast<float>(key.to);
    else
      ends = false;
    if (ends) {
      channel.keyState = -1;
      channel.keys.erase(channel.keys.begin());
      if (--channel.pendingKeys <= 0 && !channel.notify.empty() && channel.manager) {
        channel.manager->writePath(":SYS.EVENT");
        channel.manager->putString(channel.notify.c_str());
      }
    }
  }

  if (!table) return;
  SceneRuntime runtime(table);
  const std::span<nodestate> states = runtime.NodeStates();
  const std::span<const node> nodes = runtime.Nodes();
  // Node 0 drives the whole scene: its subtree and every following top-level node.
  const auto first = static_cast<std::uint16_t>(channel.node);
  runtime.Traverse(
      [&](CDskTbl& scene, std::uint16_t n) {
        states[n].base = KeyMatrixAt(scene.Records<matrix>(nodes[n].keyEntry), g_trackFrame, g_trackLast);
        return 1;
      },
      first, first != 0);
}
