// Track messages from the input on a bus, against a small scene with key matrices (one
// node with too few), a short morph entry and a timeline whose frame count comes from
// the input. The input: i8 frame count, then steps, each a u8 kind:
//   0  message: u8 path length, path below ":TRACK.", u8 payload length, payload
//   1  CTrack::Update: f32 frame, i8 direction
//   2  undo   3  redo   4  save   5  move a node: u8 node, f32 x
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bus/vxq_manager.h"
#include "scene/table/record_defaults.h"
#include "scene/runtime/scene_runtime.h"
#include "scene/track/track.h"
#include "vxq/fixed_text.h"

namespace {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  float Float() {
    float value = 0;
    const std::size_t n = std::min(sizeof value, size_ - at_);
    std::memcpy(&value, data_ + at_, n);
    at_ += n;
    return value;
  }
  std::string Bytes(std::size_t n) {
    n = std::min(n, size_ - at_);
    std::string out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

template <typename T>
std::uint16_t AddEntry(CDskTbl& table, const std::vector<T>& records, std::uint16_t type) {
  const std::uint16_t index = table.Add(static_cast<std::uint32_t>(records.size()), sizeof(T), type);
  if (!records.empty()) std::memcpy(table.Entry(index)->data, records.data(), records.size() * sizeof(T));
  return index;
}

// <World> (0) holding Arm (1) with Hand (2), then Leg (3). Arm has 10 key matrices,
// Hand 3, Leg none; objects Box (with 4 morph keys) and Ball; two cameras.
void BuildScene(CDskTbl& table, std::int16_t frameCount) {
  table.Init(32, 32);
  std::vector<node> nodes = {MakeNode("<World>"), MakeNode("Arm"), MakeNode("Hand"), MakeNode("Leg")};
  nodes[0].firstChild = 1;
  nodes[1].parent = 0;
  nodes[1].firstChild = 2;
  nodes[1].nextSibling = 3;
  nodes[2].parent = 1;
  nodes[3].parent = 0;
  for (int count : {10, 3}) {
    std::vector<matrix> keys(count);
    for (matrix& m : keys) m.Identity();
    nodes[count == 10 ? 1 : 2].keyEntry = AddEntry(table, keys, kEntryKeyMatrices);
  }
  table.nodeEntry = AddEntry(table, nodes, kEntryNodes);
  std::vector<object> objects(2, MakeObject());
  SetFixedText(objects[0].name, "Box");
  SetFixedText(objects[1].name, "Ball");
  objects[0].morphEntry = AddEntry(table, std::vector<morphkey>(4, morphkey{}), kEntryMorphKeys);
  table.objectEntry = AddEntry(table, objects, kEntryObjects);
  table.cameraEntry = AddEntry(table, std::vector<camera>{MakeCamera("Front"), MakeCamera("Top")}, kEntryCameras);
  table.timelineEntry = AddEntry(table, std::vector<timeline>{{0, 0, 9, frameCount}}, kEntryTimeline);
  SceneRuntime runtime(&table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  CDskTbl table;
  BuildScene(table, static_cast<std::int8_t>(in.Byte()));
  VXQManager bus(1 << 16);
  CTrack* track = CreateTrack(&table);
  bus.addStream("TRACK", track);
  for (int steps = 0; !in.empty() && steps < 256; ++steps) {
    switch (in.Byte() % 6) {
      case 0: {
        const std::string path = ":TRACK." + in.Bytes(in.Byte());
        const std::string payload = in.Bytes(in.Byte());
        bus.writePath(path.c_str());
        if (!payload.empty()) bus.write(payload.data(), static_cast<std::uint32_t>(payload.size()));
        bus.handleMessage();
        break;
      }
      case 1: {
        const float frame = in.Float();
        track->Update(frame, static_cast<std::int8_t>(in.Byte()));
        bus.handleMessage();
        break;
      }
      case 2: track->Undo(); bus.handleMessage(); break;
      case 3: track->Redo(); bus.handleMessage(); break;
      case 4: track->Save(false); break;
      default: {
        const std::span<nodestate> states = table.Records<nodestate>(table.nodeStateEntry);
        nodestate& s = states[in.Byte() % states.size()];
        s.state |= nodestatebit::localInUse;
        s.position.x = in.Float();
        break;
      }
    }
  }
  return 0;
}
