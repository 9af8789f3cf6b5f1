// A navigation controller on a real bus over a small scene (<World> holding Arm holding
// Hand; Arm current), a stream that records what the controller posts, and the settings
// the controller reads and changes put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/control/fly_controller.h"
#include "base/settings.h"
#include "bus/bus_fixture.h"
#include "common/payload.h"
#include "scene/runtime/scene_builder.h"

// The process-wide settings of the controller, restored when a test ends.
class SavedControlSettings {
 public:
  ~SavedControlSettings() {
    horMov = horMov_;
    localMode = localMode_;
    netMode = netMode_;
    mouseEnabl = mouseEnabl_;
    mouseVisib = mouseVisib_;
    mouseSens = mouseSens_;
    veloStep = veloStep_;
    inertia = inertia_;
    for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU}) SetAsyncKeyState(key, false);
  }

 private:
  std::int32_t horMov_ = horMov;
  std::uint8_t localMode_ = localMode, netMode_ = netMode, mouseEnabl_ = mouseEnabl, mouseVisib_ = mouseVisib;
  float mouseSens_ = mouseSens, veloStep_ = veloStep, inertia_ = inertia;
};

class ControlScene {
 public:
  static constexpr std::uint16_t kWorld = 0, kArm = 1, kHand = 2;

  ControlScene() {
    builder.AddNode("<World>", nodekind::root);
    builder.AddNode("Arm", nodekind::dummy, kWorld);
    builder.AddNode("Hand", nodekind::dummy, kArm);
    builder.Build();
    table().SyncDirectory(0);
    table().view.currentNode = kArm;
    // Registered first, so the controller is the last stream and the bus's status is
    // its answer to a message.
    EXPECT_EQ(bus.addStream("REC", rec), 0);
    controller = new IFlyController(bus);
    controller->Attach(nullptr, &table());
  }

  CDskTbl& table() { return builder.table; }
  nodestate& state(std::uint16_t n) { return table().Records<nodestate>(table().nodeStateEntry)[n]; }

  // One bus cycle, then the delivery of what it posted.
  void Cycle() {
    bus.handleCycle();
    bus.handleMessage();
  }
  // Delivers a message (with its payload) from outside any stream; the controller's answer.
  std::int32_t Send(const std::string& path, const Payload& payload = Payload()) {
    EXPECT_EQ(bus.writePath(path.c_str()), BUS_OK);
    if (!payload.bytes.empty()) bus.write(payload.bytes.data(), static_cast<std::uint32_t>(payload.bytes.size()));
    bus.status = 0;
    bus.handleMessage();
    return bus.status;
  }
  // The pointer lay `x`, `y` pixels before where it is now at the last sample, so the next
  // cycle sees that movement.
  void PointerMovedBy(std::int32_t x, std::int32_t y) {
    controller->lastX -= x;
    controller->lastY -= y;
  }

  // The messages delivered under `path` (as posted, ':' first or not) so far.
  std::vector<Received> Posted(const std::string& path) const {
    const std::string components = path.starts_with(':') ? path.substr(1) : path;
    std::vector<Received> out;
    for (const Received& r : rec->received)
      if (r.path == components) out.push_back(r);
    return out;
  }

  SavedControlSettings settings;
  SceneBuilder builder;
  VXQManager bus;
  RecordingStream* rec = new RecordingStream;  // owned by the bus
  IFlyController* controller = nullptr;       // owned by the bus
};

// A payload's values read back.
template <typename T>
T PayloadValue(const Received& r, std::size_t offset) {
  T value{};
  if (offset + sizeof value <= r.payload.size()) std::memcpy(&value, r.payload.data() + offset, sizeof value);
  return value;
}

// The three i32 of a mouse report.
inline std::vector<std::int32_t> MouseReport(const Received& r) {
  return {PayloadValue<std::int32_t>(r, 0), PayloadValue<std::int32_t>(r, 4), PayloadValue<std::int32_t>(r, 8)};
}

inline bool Finite(const vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
