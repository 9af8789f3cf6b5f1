// A scene bridge with nodes, cameras, lights and materials, edited through messages
// posted on its bus and delivered at once; the trace goes to a file of its own, read back
// by the tests that look for trace lines.
#pragma once

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "base/trace.h"
#include "bridge_fixture.h"
#include "common/file_bytes.h"
#include "common/payload.h"
#include "common/temp_folder.h"
#include "platform/clock.h"
#include "platform/program_paths.h"
#include "scene/table/record_defaults.h"
#include "scene/track/track.h"

inline bool operator==(const vector3& a, const vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline std::ostream& operator<<(std::ostream& out, const vector3& v) {
  return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

class LiveEditTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    SetClockSourceForTesting([this] { return now; });
    ResetTraceForTesting();
    SetProgramPathForTesting(folder.Path() + "/edits");
    g_traceLevel = 1;
    g_sceneWindowHooks = SceneWindowHooks{};
    g_sceneWindowHooks.redraw = [this] { ++redraws; };
    g_poseIntervals.Resize(10);
  }
  void TearDown() override {
    BridgeTest::TearDown();
    g_sceneWindowHooks = SceneWindowHooks{};
    ResetTraceForTesting();
    SetClockSourceForTesting({});
  }

  // Posts `path` (relative to the root) with the payload and delivers it.
  void Post(const std::string& path, const Payload& payload = Payload()) {
    ASSERT_EQ(bus->writePath((":" + path).c_str()), BUS_OK);
    if (!payload.bytes.empty()) bus->write(payload.bytes.data(), static_cast<std::uint32_t>(payload.bytes.size()));
    bus->handleMessage();
  }
  // The status the scene answered: the bus keeps the last stream's, so the scene's own
  // track stream, which comes after it, leaves first.
  std::int32_t Status(const std::string& path, const Payload& payload = Payload()) {
    if (scene->track) bus->deleteStream(scene->track);
    scene->track = nullptr;
    Post(path, payload);
    return bus->status;
  }
  std::string Trace() const { return ReadBytes(folder.Path() + "/trace_edits.txt"); }
  bool Traced(const std::string& text) const { return Trace().find(text) != std::string::npos; }

  nodestate& State(std::uint16_t i) { return table().Records<nodestate>(table().nodeStateEntry)[i]; }
  camera& Camera(std::uint16_t i) { return table().Records<camera>(table().cameraEntry)[i]; }
  light& Light(std::uint16_t i) { return table().Records<light>(table().lightEntry)[i]; }
  CMtl& Material(std::uint16_t i) { return table().Records<CMtl>(table().materialEntry)[i]; }
  std::uint8_t* Pixels(std::uint16_t entry) { return static_cast<std::uint8_t*>(table().Entry(entry)->data); }

  // A camera node linked to camera record `link`, a light node to light record `link`.
  std::uint16_t AddCameraNode(const char* nodeName, std::uint16_t link) {
    const std::uint16_t index = builder.AddNode(nodeName, nodekind::camera, 0);
    builder.nodes[index].link = link;
    return index;
  }
  std::uint16_t AddLightNode(const char* nodeName, std::uint16_t link) {
    const std::uint16_t index = builder.AddNode(nodeName, nodekind::light, 0);
    builder.nodes[index].link = link;
    return index;
  }
  // A textured material whose `frames` frames of width x height pixels of `bits` sit in a
  // new pixel entry.
  CMtl Textured(const char* materialName, std::uint8_t bits, std::uint16_t width, std::uint16_t height,
                std::uint16_t frames = 1) {
    CMtl m{};
    std::snprintf(m.name, sizeof m.name, "%s", materialName);
    m.flags = mtlflag::textured;
    m.bitsPerPixel = bits;
    m.width = width;
    m.height = height;
    m.frames = frames;
    m.paletteEntry = -1;
    m.pixelEntry = builder.AddEntry(std::vector<std::uint8_t>(std::size_t{width} * height * (bits / 8) * frames, 0),
                                    kEntryPixels);
    return m;
  }
  // Builds the table and starts the scene on it (with node states).
  void Start() {
    BuildTable();
    ASSERT_EQ(InitScene().code, 0);
    redraws = 0;
  }

  TempFolder folder{"live_edits"};
  std::uint32_t now = 100000;
  int redraws = 0;
};
