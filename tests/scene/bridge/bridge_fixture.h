// A scene bridge on its own bus over a small hand-built table, drawn into a recording
// renderer. The renderer and the table outlive the bus, which closes the scene.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../runtime/scene_builder.h"
#include "bus/vxq_manager.h"
#include "platform/message_box.h"
#include "recording_render.h"
#include "scene/bridge/scene_bridge.h"
#include "scene/table/view_layouts.h"

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_viewItems.clear();
    g_playState = 0;
    g_lastPlay = 0;
    previousBoxes = SetMessageBoxHandler([this](const MessageBoxRequest& box) {
      boxes.push_back(box.text);
      return IDOK;
    });
    cameras.push_back(MakeCamera("Cam"));
    builder.AddNode("<World>", nodekind::dummy);
  }
  void TearDown() override {
    bus.reset();
    SetMessageBoxHandler(previousBoxes);
    g_viewItems.clear();
    g_playState = 0;
  }

  // A mesh node for object `link` at (x, y, z) in front of the camera (+y ahead).
  std::uint16_t AddMesh(const char* name, std::uint16_t link, float x, float y, float z, std::uint32_t flags = 0) {
    const std::uint16_t index = builder.AddNode(name, nodekind::object, kNoIndex, Translation(x, y, z));
    builder.nodes[index].link = link;
    builder.nodes[index].flags |= flags;
    builder.nodes[index].radius = 1.0f;
    return index;
  }
  std::uint16_t AddObject(std::uint16_t faces, std::uint8_t flags = 0) {
    object o = MakeObject();
    o.faceCount = faces;
    o.flags = flags;
    objects.push_back(o);
    return static_cast<std::uint16_t>(objects.size() - 1);
  }

  // Writes the records into the table; nodes (and a timeline) only when asked.
  void BuildTable(bool withNodes = true, bool withTimeline = true) {
    CDskTbl& t = builder.table;
    t.directoryEntry = builder.AddEntry(std::vector<std::uint32_t>{0}, kEntryTagTable);
    if (!cameras.empty()) t.cameraEntry = builder.AddEntry(cameras, kEntryCameras);
    if (!objects.empty()) t.objectEntry = builder.AddEntry(objects, kEntryObjects);
    if (!lights.empty()) t.lightEntry = builder.AddEntry(lights, kEntryLights);
    if (!materials.empty()) t.materialEntry = builder.AddEntry(materials, kEntryMaterials);
    if (!terrains.empty()) t.terrainEntry = builder.AddEntry(terrains, kEntryTerrains);
    if (withTimeline) builder.SetTimeline(0.0f, 100);
    if (!withNodes) return;
    // Each node is placed by a single key matrix, which holds on every frame.
    for (std::size_t i = 0; i < builder.nodes.size(); ++i)
      builder.nodes[i].keyEntry = builder.AddEntry(std::vector<matrix>{builder.bases[i]}, kEntryKeyMatrices);
    builder.Build();
  }

  CResult InitScene() {
    scene = new IScene(*bus);
    CResult result = scene->Init(2, &render, withShadows ? &render2 : nullptr, &builder.table);
    render.calls.clear();
    return result;
  }

  CDskTbl& table() { return builder.table; }
  node& Node(std::uint16_t i) { return builder.table.Records<node>(builder.table.nodeEntry)[i]; }

  RecordingRender render;
  RecordingRender2 render2;
  bool withShadows = false;
  SceneBuilder builder;
  std::vector<camera> cameras;
  std::vector<object> objects;
  std::vector<light> lights;
  std::vector<CMtl> materials;
  std::vector<terrain> terrains;
  std::vector<std::string> boxes;
  MessageBoxHandler previousBoxes;
  std::unique_ptr<VXQManager> bus = std::make_unique<VXQManager>();
  IScene* scene = nullptr;  // owned by the bus
};
