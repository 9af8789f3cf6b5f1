// Per-frame key matrices written as key tracks of rotation, position and scale, reduced
// to the frames where the motion changes, and per-frame hide bytes as their changes.
#include <cmath>
#include <set>
#include <string>

#include "base/trace.h"
#include "scene/writer/scene_write_parts.h"

namespace {

// Steps no larger than this count as standing still.
constexpr float kStill = 0.00001f;
// A frame is off the line between two keys when it misses it by more than this share
// of its own size (or this much near zero): the keys keep the track to float precision.
constexpr float kOffLine = 0.00001f;

void WriteTrack(SceneRecordSink& sink, std::string_view tag, std::span<const vector3> track, bool logKeys) {
  const auto keys = ReduceKeyTrack(track);
  if (keys.empty()) return;
  RecordPayload p;
  p.u16(static_cast<std::uint16_t>(keys.size()));
  for (const auto& [frame, value] : keys) {
    p.u16(frame).vec3(value);
    if (logKeys) TraceMessage("%d. %0.2f %0.2f %0.2f\n", frame, value.x, value.y, value.z);
  }
  sink.Record(tag, p);
}

}  // namespace

std::vector<std::pair<std::uint16_t, vector3>> ReduceKeyTrack(std::span<const vector3> track) {
  std::vector<std::pair<std::uint16_t, vector3>> out;
  const std::size_t frames = std::min<std::size_t>(track.size(), 0xFFFF);
  if (frames < 2) return out;
  std::set<std::size_t> keys;
  if (frames == 2) {
    // Two frames are their own keys when they differ.
    if ((track[1] - track[0]).SumAbs() > kStill) keys = {1};
  } else {
    std::size_t a = 0;
    bool moving = false;
    for (std::size_t j = 2; j < frames; ++j) {
      const vector3 step = (track[j] - track[a]).Divide(static_cast<float>(j - a));
      if (step.SumAbs() > kStill) moving = true;
      if (!moving) continue;
      if (j == frames - 1) keys.insert(j);
      for (std::size_t k = a + 1; k < j; ++k) {
        const vector3 onLine = track[a] + step.Scale(static_cast<float>(k - a));
        const float miss = (onLine - track[k]).SumAbs();
        if (!(miss <= kOffLine * std::max(1.0f, track[k].SumAbs()))) {
          keys.insert(j - 1);
          a = j - 1;
          break;
        }
      }
    }
  }
  if (keys.empty()) return out;
  keys.insert(0);
  for (std::size_t k : keys) out.emplace_back(static_cast<std::uint16_t>(k), track[k]);
  return out;
}

void WriteKeyTracks(SceneRecordSink& sink, std::span<const matrix> frames, std::string_view nodeName) {
  std::vector<vector3> rotation(frames.size()), position(frames.size()), scale(frames.size());
  for (std::size_t k = 0; k < frames.size(); ++k) {
    matrix m = frames[k];
    scale[k] = m.GetScale();
    m.Scale(scale[k].Reciprocal());
    rotation[k] = k > 0 ? m.GetEuler(&rotation[k - 1]) : m.GetEuler();
    position[k] = m.GetColumn(3);
  }
  TraceMessage("%s\n", std::string(nodeName).c_str());
  WriteTrack(sink, "TROT", rotation, false);
  WriteTrack(sink, "TMOV", position, false);
  WriteTrack(sink, "TSCL", scale, true);
}

void WriteHideTrack(SceneRecordSink& sink, std::span<const std::uint8_t> hide) {
  RecordPayload changes;
  std::uint16_t count = 0;
  std::uint8_t before = 0;
  for (std::size_t k = 0; k < hide.size() && k < 0xFFFF; ++k) {
    if (hide[k] != before) {
      changes.u16(static_cast<std::uint16_t>(k)).u8(hide[k]);
      ++count;
    }
    before = hide[k];
  }
  if (count == 0) return;
  RecordPayload p;
  p.u16(count);
  p.bytes.insert(p.bytes.end(), changes.bytes.begin(), changes.bytes.end());
  sink.Record("THIDE", p);
}
