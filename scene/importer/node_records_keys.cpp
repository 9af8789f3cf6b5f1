// Key tracks of nodes: rotation, position and scale per timeline frame, hide bytes per
// frame, and the key matrices built from them.
#include <algorithm>

#include "base/trace.h"
#include "scene/importer/imp_vxq.h"

namespace {

// Sizes in the payload, not in memory: a key takes 14 bytes here, so 10 keys need 140, while
// KeyFrame widens the frame to 32 bits.
constexpr std::size_t kKeyBytes = 2 + 3 * 4;   // i16 frame, f32 x, y, z
constexpr std::size_t kHideKeyBytes = 2 + 1;   // i16 frame, u8 value

// A missing timeline or a negative count gives 0. Tracks are sized when their record is read, so
// the timeline has to be in the table before them.
std::int32_t FrameCount(CDskTbl& table) {
  const auto timelines = table.Records<timeline>(table.timelineEntry);
  return timelines.empty() || timelines[0].frameCount < 0 ? 0 : timelines[0].frameCount;
}

}  // namespace

// With 5 frames and keys 10 at frame 1 and 30 at frame 3, a coordinate runs 10, 10, 20, 30, 30.
std::vector<vector3> BuildKeyTrack(std::span<const KeyFrame> keys, std::int32_t frames) {
  std::vector<vector3> track;
  if (frames <= 0 || keys.empty()) return track;
  track.assign(static_cast<std::size_t>(frames), vector3{});
  const KeyFrame* previous = nullptr;
  for (const KeyFrame& key : keys) {
    // A key at `frames` itself is accepted as the end of a span: with 4 frames, keys 0 at 0 and 40
    // at 4 give 0, 10, 20, 30. The loop below stops before writing at that frame.
    if (key.frame < 0 || key.frame > frames) continue;
    // The first key is blended with itself, which yields its own value from frame 0 on.
    const KeyFrame& p = previous ? *previous : key;
    const std::int32_t from = previous ? p.frame : 0;
    // The span is 0 or less for a repeated or lower frame, but then the loop does not run and
    // nothing is divided by it.
    const auto span = static_cast<float>(key.frame - from);
    const auto blend = [&](float a, float b, std::int32_t j) { return a + (b - a) * static_cast<float>(j - from) / span; };
    for (std::int32_t j = from; j < key.frame; ++j) {
      track[j] = {blend(p.value.x, key.value.x, j), blend(p.value.y, key.value.y, j), blend(p.value.z, key.value.z, j)};
    }
    previous = &key;
  }
  if (previous) {
    // Fills nothing when the last key lies at `frames`.
    for (std::int32_t j = previous->frame; j < frames; ++j) track[j] = previous->value;
  }
  return track;
}

// With 6 frames and keys 1 at frame 2 and 0 at frame 4, the bytes are 0, 0, 1, 1, 0, 0. Of two
// keys on one frame the later in the list wins.
std::vector<std::uint8_t> BuildHideTrack(std::span<const HideKey> keys, std::int32_t frames) {
  constexpr std::uint8_t kEmpty = 0xFF;
  std::vector<std::uint8_t> bytes(frames > 0 ? static_cast<std::size_t>(frames) : 0, kEmpty);
  for (const HideKey& key : keys) {
    if (key.frame >= 0 && key.frame < frames) bytes[key.frame] = key.value;
  }
  std::uint8_t before = 0;
  for (std::uint8_t& b : bytes) {
    if (b == kEmpty) b = before;
    before = b;
  }
  return bytes;
}

void BuildFrameMatrices(const matrix& initial, const NodeKeys& keys, std::span<matrix> out) {
  matrix m = initial;
  const vector3 scale = m.GetScale();
  // The scale is divided out of the copy first, so that the angles are read from a matrix without
  // it.
  m.Scale(scale.Reciprocal());
  const vector3 rotation = m.GetEuler();
  const vector3 translation = m.GetColumn(3);
  const auto at = [](const std::vector<vector3>& track, std::size_t k, const vector3& otherwise) {
    return track.empty() ? otherwise : track[std::min(k, track.size() - 1)];
  };
  for (std::size_t k = 0; k < out.size(); ++k) {
    matrix& frame = out[k];
    frame.Identity();
    const vector3 r = at(keys.rotation, k, rotation);
    frame.SetEuler(r.x, r.y, r.z);
    frame.SetTranslation(at(keys.position, k, translation));
    frame.Scale(at(keys.scale, k, scale));
  }
}

void CImpVXQ::ReadKeyTrack(std::vector<vector3>& track, PayloadReader& in) {
  const std::int16_t n = in.I16();
  // The cast to size_t below relies on Holds refusing a negative count. A refused record leaves
  // the track as it was.
  if (!in.Holds(n, kKeyBytes)) {
    TraceMessage("CImpVXQ:: bad key count %d\n", n);
    return;
  }
  std::vector<KeyFrame> keys(static_cast<std::size_t>(n));
  for (KeyFrame& key : keys) {
    key.frame = in.I16();
    key.value = in.Vec3();
  }
  track = BuildKeyTrack(keys, FrameCount(*ownTable_));
}

void CImpVXQ::ReadHideTrack(std::uint16_t index, PayloadReader& in) {
  const std::int16_t n = in.I16();
  if (!in.Holds(n, kHideKeyBytes)) {
    TraceMessage("CImpVXQ:: bad key count %d\n", n);
    return;
  }
  std::vector<HideKey> keys(static_cast<std::size_t>(n));
  for (HideKey& key : keys) {
    key.frame = in.I16();
    key.value = in.U8();
  }
  const std::vector<std::uint8_t> bytes = BuildHideTrack(keys, FrameCount(*ownTable_));
  const std::uint16_t entry = ownTable_->Add(static_cast<std::uint32_t>(bytes.size()), 1, kEntryHideFlags);
  // When no entry can be added, the node keeps the hideEntry it had.
  if (entry == kNoIndex) return;
  if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), static_cast<std::uint8_t*>(ownTable_->Entry(entry)->data));
  NodeAt(index)->hideEntry = entry;
}

// Gives each node of the load that has no key entry yet either one matrix per frame or, without
// tracks or frames, a single one. It has to run after the node records, whose tracks and base
// matrices it uses.
void CImpVXQ::BuildKeyMatrices() {
  const std::int32_t frames = FrameCount(*ownTable_);
  for (std::uint32_t i = load_.ranges.firstNode; i < load_.ranges.nodeEnd; ++i) {
    const auto index = static_cast<std::uint16_t>(i);
    node* n = NodeAt(index);
    const nodestate* state = NodeStateAt(index);
    if (!n || n->keyEntry != kNoIndex) continue;
    const std::size_t k = i - load_.ranges.firstNode;
    const NodeKeys* keys = k < load_.keys.size() && load_.keys[k].Any() ? &load_.keys[k] : nullptr;
    const bool perFrame = keys && frames > 0;
    const std::uint32_t count = perFrame ? static_cast<std::uint32_t>(frames) : 1;
    const std::uint16_t entry = ownTable_->Add(count, sizeof(matrix), kEntryKeyMatrices);
    // This node stays without a key entry and the loop goes on with the next.
    if (entry == kNoIndex) continue;
    const auto matrices = ownTable_->Records<matrix>(entry);
    matrix initial;
    // Identity stands in for the base matrix of a node without a state.
    initial.Identity();
    if (state) initial = state->base;
    if (perFrame) {
      BuildFrameMatrices(initial, *keys, matrices);
    } else {
      matrices[0] = initial;
    }
    n->keyEntry = entry;
  }
  // From here on HandleNodeProperty finds no tracks for a node, so later TROT, TMOV and TSCL
  // records are ignored.
  load_.keys.clear();
}
