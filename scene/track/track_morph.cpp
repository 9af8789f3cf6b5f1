// Morph keys set by a track message: one object blends toward a target object from the
// neighbouring keyed frames to a new key.
#include <algorithm>
#include <string_view>

#include "base/trace.h"
#include "scene/track/track.h"
#include "vxq/fixed_text.h"
#include "vxq/scene_records.h"

namespace {

// The last object record of that name, or -1.
int LastObjectNamed(std::span<const object> objects, std::string_view name) {
  // Searches from the end, so the last of several equal names wins; an empty list gives -1.
  for (std::size_t i = objects.size(); i-- > 0;)
    if (FixedText(objects[i].name) == name) return static_cast<int>(i);
  return -1;
}

}  // namespace

// Keys one frame with the target at full weight, then rewrites the unkeyed frames between it and
// its keyed neighbours as blends. The names and the frame count are checked before a key entry is
// added, so a failed lookup changes nothing.
void CTrack::Morph(const std::string& objectName, std::int32_t frame, const std::string& targetName) {
  if (!table) return;
  std::span<object> objects = table->Records<object>(table->objectEntry);
  const int source = LastObjectNamed(objects, objectName);
  const int target = LastObjectNamed(objects, targetName);
  if (source < 0) {
    TraceMessage("CTrack: can't find morph OBJECT '%s'\n", objectName.c_str());
    return;
  }
  if (target < 0) {
    TraceMessage("CTrack: can't find dst   OBJECT '%s'\n", targetName.c_str());
    return;
  }
  const std::span<const timeline> clock = table->Records<timeline>(table->timelineEntry);
  const std::int32_t frameCount = clock.empty() ? 0 : clock[0].frameCount;
  if (frameCount <= 0) {
    TraceMessage("CTrack: no frames to morph OBJECT '%s'\n", objectName.c_str());
    return;
  }

  std::uint16_t entry = objects[source].morphEntry;
  if (entry == kNoIndex || table->Records<morphkey>(entry).empty()) {
    entry = table->Add(static_cast<std::uint32_t>(frameCount), sizeof(morphkey), kEntryMorphKeys);
    if (entry == kNoIndex) {
      TraceMessage("CTrack: no memory to morph OBJECT '%s'\n", objectName.c_str());
      return;
    }
    // Fetched again because the span taken before Add may no longer point at the table's records.
    objects = table->Records<object>(table->objectEntry);
    objects[source].morphEntry = entry;
  }
  // An entry made for fewer frames is keyed only as far as it reaches.
  const std::span<morphkey> keys = table->Records<morphkey>(entry);
  const auto count = static_cast<std::int32_t>(std::min<std::size_t>(keys.size(), static_cast<std::size_t>(frameCount)));
  // A frame out of range moves to the nearest end: with 100 keys, -5 becomes 0 and 250 becomes 99.
  const std::int32_t f = std::clamp(frame, 0, count - 1);
  const auto to = static_cast<std::uint16_t>(target);

  std::int32_t before = f - 1;
  while (before >= 0 && !keys[before].keyed) --before;
  std::int32_t after = f + 1;
  while (after < count && !keys[after].keyed) ++after;
  keys[f].weight = 1.0f;
  keys[f].from = keys[f].to = to;
  keys[f].keyed = 1;
  // With no earlier key, frame 0 copies the new one, so the target is held from the start up to f.
  if (before < 0) {
    keys[0] = keys[f];
    before = 0;
  }
  // With no later key, the last frame copies it too, holding the target to the end.
  if (after == count) {
    keys[count - 1] = keys[f];
    after = count - 1;
  }
  // With keys at 2 and 6, frames 3, 4 and 5 get weights 0.25, 0.5 and 0.75. Their keyed flag stays
  // clear, so a later morph can blend over them again.
  for (std::int32_t k = before + 1; k < f; ++k) {
    keys[k].weight = static_cast<float>(k - before) / static_cast<float>(f - before);
    keys[k].from = keys[before].to;
    keys[k].to = to;
  }
  for (std::int32_t l = f + 1; l < after; ++l) {
    keys[l].weight = static_cast<float>(l - f) / static_cast<float>(after - f);
    keys[l].from = to;
    keys[l].to = keys[after].to;
  }
}
