// Frame wrapping and the evaluation of key matrices and hide bytes.
#include "scene/runtime/node_keys.h"

#include <cmath>

#include "platform/clock.h"
#include "platform/saturating_int.h"
#include "scene/runtime/scene_runtime.h"

namespace {

// The frame f wrapped into one period of m frames: whole frames modulo m plus the
// fraction, with negative frames counted back from the end.
float WrapFrame(float f, int lastFrame) {
  // Only the size of lastFrame counts as the period, so its sign is ignored. A period of 0 is
  // turned away below because fmod by 0 gives no number.
  const double m = std::abs(lastFrame);
  if (m == 0 || !std::isfinite(f)) return 0.0f;
  double e = std::trunc(static_cast<double>(f));
  // Stepping one further down keeps the fraction f - e positive. With m = 10, f = -0.25 gives e =
  // -1, which wraps to 9, and the result is 0.75 + 9 = 9.75.
  if (f < 0) e -= 1;
  double r = std::fmod(e, m);
  if (r < 0) r += m;
  return static_cast<float>((f - e) + r);
}

// The size must not be 0, since size - 1 would then wrap to a huge index; both callers check for
// empty spans first.
std::size_t Clamped(std::uint32_t index, std::size_t size) { return index < size ? index : size - 1; }

}  // namespace

std::uint32_t WholeFrame(float frame) { return SaturatingInt<std::uint32_t>(frame); }

matrix KeyMatrixAt(std::span<const matrix> keys, float frame, int lastFrame) {
  if (keys.empty()) {
    matrix identity;
    identity.Identity();
    return identity;
  }
  if (keys.size() == 1) return keys[0];
  const std::uint32_t b = WholeFrame(frame);
  const float d = frame > 0 ? frame - static_cast<float>(b) : 0.0f;
  // Whole, negative and NaN frames all end here with d = 0 and take one key unblended.
  if (!(d > 0)) return keys[Clamped(b, keys.size())];
  // Widened to a signed 64-bit value so that comparing it with the unsigned b stays correct for a
  // negative lastFrame.
  const std::int64_t last = lastFrame;
  const std::uint32_t from = b <= last ? b : 0;
  // With lastFrame 10, frame 9.5 blends keys 9 and 10, and frame 10.25 blends key 10 toward key 0.
  // If the track has only 10 keys, both ends at 9.5 clamp to key 9, which holds it.
  const std::uint32_t to = b < last ? b + 1 : 0;
  return matrix::Lerp(d, keys[Clamped(from, keys.size())], keys[Clamped(to, keys.size())]);
}

int SceneRuntime::UpdateFrame() {
  const std::span<const timeline> clock = table_ ? table_->Records<timeline>(table_->timelineEntry)
                                                 : std::span<const timeline>{};
  // Must be set before the walk, because EvaluateNodeKeys reads g_currentFrame. The timeline
  // record itself keeps its unwrapped frame.
  g_currentFrame = clock.empty() ? 0.0f : WrapFrame(clock[0].frame, clock[0].lastFrame);
  Traverse([this](CDskTbl&, std::uint16_t n) { return EvaluateNodeKeys(n); }, 0, false);
  // One clock reading serves every moving node, so all are stepped to the same instant.
  const std::uint32_t t = TimeMs();
  int moving = 0;
  for (std::uint16_t i = 0; i < walkable_; ++i) {
    if (nodeStates_[i].motion == 0) continue;
    MotionStep(i, t);
    // Set even when this step has just finished the motion, so the final pose is still reported as
    // movement once.
    moving = 1;
  }
  return moving;
}

int SceneRuntime::EvaluateNodeKeys(std::uint16_t index) {
  if (!ValidNode(index)) return 0;
  nodestate& s = nodeStates_[index];
  if (s.state & nodestatebit::trackDriven) return 0;
  const node& n = nodes_[index];
  const std::span<const timeline> clock = table_->Records<timeline>(table_->timelineEntry);
  const int lastFrame = clock.empty() ? 0 : clock[0].lastFrame;
  s.base = KeyMatrixAt(table_->Records<matrix>(n.keyEntry), g_currentFrame, lastFrame);
  if (n.hideEntry != 0) {
    const std::span<const std::uint8_t> hide = table_->Records<std::uint8_t>(n.hideEntry);
    if (!hide.empty()) {
      // A one-byte track applies to all frames, and frames past the end use the last byte. An
      // empty track leaves the hidden bit as it was.
      const std::size_t at = hide.size() < 2 ? 0 : Clamped(WholeFrame(g_currentFrame), hide.size());
      if (hide[at])
        s.state |= nodestatebit::hiddenNow;
      else
        s.state &= static_cast<std::uint16_t>(~nodestatebit::hiddenNow);
    }
  }
  return 1;
}
