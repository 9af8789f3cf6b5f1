// Timed node motions: stepping them, starting them and feeding navigation input.
#include <algorithm>
#include <cmath>

#include "base/settings.h"
#include "platform/clock.h"
#include "scene/runtime/scene_runtime.h"

namespace {

constexpr std::uint16_t kMotionFinish = 1;
constexpr std::uint16_t kMotionMoving = 2;
constexpr std::uint16_t kMotionWaiting = 4;
constexpr float kMinimumStepMs = 10.0f;
constexpr float kStillRate = 0.0001f;

vector3 Along(const vector3& start, const vector3& rate, float e) { return start + rate.Scale(e); }

// The timer reading kept in g_navigateTime (a double) as the u32 it came from.
std::uint32_t LastNavigateMs() {
  if (!std::isfinite(g_navigateTime) || std::fabs(g_navigateTime) > 9.0e18) return 0;
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(g_navigateTime));
}

// The input vector in the component order of a navigation mode (0: second, third,
// first; 1: as given; 2: third, first, second).
vector3 Reordered(const vector3& v, int mode) {
  switch (mode) {
    case 0: return {v.y, v.z, v.x};
    case 2: return {v.z, v.x, v.y};
    default: return v;
  }
}

}  // namespace

void SceneRuntime::MotionStep(std::uint16_t index, std::uint32_t t) {
  if (!ValidNode(index)) return;
  nodestate& s = nodeStates_[index];
  const node& n = nodes_[index];
  const float e = static_cast<float>(static_cast<std::int32_t>(t - s.endTime));
  if ((s.motion & kMotionWaiting) && e >= 0)
    s.motion = static_cast<std::uint16_t>((s.motion & ~kMotionWaiting) | kMotionMoving);

  // Before the end time the motion replays toward its target; after it, it runs on at
  // the same rates; within its last millisecond it sits on the target.
  const bool onTarget = e >= 0 && e <= 1;
  const vector3 position = onTarget ? s.position : Along(s.position, s.positionRate, e);
  const vector3 rotation = onTarget ? s.rotation : Along(s.rotation, s.rotationRate, e);
  const vector3 scale = onTarget ? s.scale : Along(s.scale, s.scaleRate, e);

  s.state |= nodestatebit::localInUse;
  const vector3 angles = rotation.Wrap(180.0f);
  s.local.SetEuler(angles.x, angles.y, angles.z);
  s.local.SetTranslation(position.Scale(scaleUnit));
  if (n.kind == nodekind::dummy || n.kind == nodekind::root)
    s.local.SetTranslation(n.pivot - s.local.TransformPoint(n.pivot));
  s.local.Scale(scale);

  s.positionNow = position;
  s.rotationNow = rotation;
  s.scaleNow = scale;
  s.time = t;
  if (s.motion & kMotionFinish) {
    s.position = position;
    s.rotation = rotation;
    s.scale = scale;
    s.motion = 0;
    s.positionRate = s.rotationRate = s.scaleRate = vector3{0, 0, 0};
  }
}

void SceneRuntime::BeginMotion() {
  if (!table_ || nodeStates_.empty()) return;
  if (table_->view.currentNode == kNoIndex) table_->view.currentNode = 0;
  const std::uint32_t t = TimeMs();
  g_navigateTime = t;
  const std::uint16_t index = table_->view.currentNode;
  if (!ValidNode(index)) return;
  nodestate& s = nodeStates_[index];
  s.state |= nodestatebit::localInUse;
  if (s.motion != 0) {
    s.motion = kMotionFinish;
    MotionStep(index, t);
  }
  s.startTime = s.endTime = t;
}

void SceneRuntime::Navigate(const vector3& rotation, const vector3& move, const vector3& scale, int mode,
                            int continuing) {
  if (!table_ || nodeStates_.empty()) return;
  if (table_->view.currentNode == kNoIndex) table_->view.currentNode = 0;
  const std::uint16_t index = table_->view.currentNode;
  if (!ValidNode(index)) return;
  nodestate& s = nodeStates_[index];
  if (s.motion & kMotionWaiting) return;

  // Turn input: mode 0 turns as mode 1 does (pitch about x, roll about y, yaw about z),
  // matching the axis order its move input uses.
  vector3 turn{0, 0, 0}, shift{0, 0, 0}, grow{1, 1, 1};
  if (mode == 0 || mode == 1) turn = {rotation.y, rotation.z, rotation.x};
  if (mode == 2) turn = {rotation.y, -rotation.x, rotation.z};
  if (mode >= 0 && mode <= 2) {
    shift = Reordered(move, mode);
    grow = Reordered(scale, mode);
  }

  s.state |= nodestatebit::localInUse;
  const vector3 oldPosition = s.position, oldRotation = s.rotation, oldScale = s.scale;
  const vector3 newRotation = oldRotation + turn;
  vector3 newScale = oldScale;
  newScale.MulComponents(grow);
  matrix heading;
  heading.Identity();
  heading.SetEuler(newRotation.x, newRotation.y, newRotation.z);
  const vector3 newPosition = oldPosition + heading.TransformPoint(shift);

  const std::uint32_t now = TimeMs();
  const float dt = std::max(kMinimumStepMs, static_cast<float>(static_cast<std::int32_t>(now - LastNavigateMs())));
  s.position = newPosition;
  s.rotation = newRotation;
  s.scale = newScale;
  s.positionRate = (newPosition - oldPosition).Divide(dt);
  s.rotationRate = (newRotation - oldRotation).Divide(dt);
  s.scaleRate = (newScale - oldScale).Divide(dt);
  s.startTime = now;
  s.endTime = now + static_cast<std::uint32_t>(dt);

  const float change = s.positionRate.SumAbs() + s.rotationRate.SumAbs() + s.scaleRate.SumAbs();
  s.motion = (!continuing && change <= kStillRate) ? kMotionFinish : kMotionMoving;
  g_navigateTime = now;
}
