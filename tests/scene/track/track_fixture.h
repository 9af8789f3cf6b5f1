// A small scene on a real bus with its track stream registered as the scene bridge
// registers it, a recording stream that sees what the track posts, and helpers that post
// track messages from outside any stream.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bus/bus_fixture.h"
#include "scene/track/track.h"
#include "scene/runtime/scene_builder.h"
#include "vxq/fixed_text.h"

// Node i's key matrix of frame f is a translation by (100 i + f, 0, 0), so a base read
// back names the node and the (blended) frame it came from.
inline matrix KeyOf(int nodeIndex, float frame) { return Translation(100.0f * nodeIndex + frame, 0, 0); }

class TrackFixture : public BusFixture {
 protected:
  static constexpr int kFrames = 10;
  // <World> (0) with Arm (1) holding Hand (2), then Leg (3); two cameras, three objects.
  static constexpr std::uint16_t kArm = 1, kHand = 2, kLeg = 3;

  TrackFixture() {
    builder.AddNode("<World>", nodekind::root);
    builder.AddNode("Arm", nodekind::dummy, 0);
    builder.AddNode("Hand", nodekind::dummy, kArm);
    builder.AddNode("Leg", nodekind::dummy, 0);
    for (std::size_t n = 0; n < builder.nodes.size(); ++n) {
      std::vector<matrix> keys;
      for (int f = 0; f < kFrames; ++f) keys.push_back(KeyOf(static_cast<int>(n), static_cast<float>(f)));
      builder.nodes[n].keyEntry = builder.AddEntry(keys, kEntryKeyMatrices);
    }
    std::vector<camera> cameras = {MakeCamera("Front"), MakeCamera("Top")};
    cameras[0].fov = 45;
    cameras[1].fov = 60;
    builder.table.cameraEntry = builder.AddEntry(cameras, kEntryCameras);
    std::vector<object> objects(3, MakeObject());
    SetFixedText(objects[0].name, "Box");
    SetFixedText(objects[1].name, "Ball");
    SetFixedText(objects[2].name, "Box");
    builder.table.objectEntry = builder.AddEntry(objects, kEntryObjects);
    builder.SetTimeline(0, kFrames - 1);
    builder.Build();

    EXPECT_EQ(bus.addStream("REC", rec), 0);
    track = CreateTrack(&table());
    EXPECT_EQ(bus.addStream("TRACK", track), 0);
    bus.handleMessage();
    rec->received.clear();
  }

  CDskTbl& table() { return builder.table; }
  nodestate& state(std::uint16_t n) { return table().Records<nodestate>(table().nodeStateEntry)[n]; }
  camera& cam(int c) { return table().Records<camera>(table().cameraEntry)[c]; }

  // The user moved a node: its state is in use at that position.
  void Move(std::uint16_t n, float x) {
    state(n).state |= nodestatebit::localInUse;
    state(n).position = {x, 0, 0};
  }

  // Posts a message with an optional i32 payload and delivers it.
  void Send(const char* path, const std::int32_t* value = nullptr) {
    ASSERT_EQ(bus.writePath(path), BUS_OK);
    if (value) bus.putInt(static_cast<std::uint32_t>(*value));
    bus.handleMessage();
  }
  void SendInt(const char* path, std::int32_t value) { Send(path, &value); }
  void SendText(const char* path, const char* text) {
    ASSERT_EQ(bus.writePath(path), BUS_OK);
    bus.putString(text);
    bus.handleMessage();
  }
  // Two raw i32 values, as START and REWIND carry them.
  void SendRange(const char* path, std::int32_t a, std::int32_t b) {
    ASSERT_EQ(bus.writePath(path), BUS_OK);
    bus.write(&a, sizeof a);
    bus.write(&b, sizeof b);
    bus.handleMessage();
  }

  const TrackChannel* channel(const std::string& name) const {
    for (const TrackChannel& c : track->channels)
      if (c.name == name) return &c;
    return nullptr;
  }

  bool traced(const std::string& line) const { return trace().find(line) != std::string::npos; }

  SceneBuilder builder;
  VXQManager bus{1 << 16};
  RecordingStream* rec = new RecordingStream;
  CTrack* track = nullptr;
};
