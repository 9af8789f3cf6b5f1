// A scene table of n nodes for the scene benchmarks: a tree (node i hangs below node
// (i - 1) / 8) whose leaves are meshes and inner nodes dummies; every fourth node follows
// a key track, every tenth is frustum-tested and every 16th has a running motion.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "scene/runtime/scene_runtime.h"
#include "scene/table/record_defaults.h"

// Fan-out of the tree: the children of node i are i * 8 + 1 to i * 8 + 8, as far as they are below
// n.
inline constexpr int kBranching = 8;
inline constexpr std::int16_t kLastFrame = 9;

// Rotation is derived from the position, so nodes at different places are also turned differently.
inline matrix Place(float x, float y, float z) {
  matrix m;
  m.Identity();
  m.SetEuler(x * 3, y * 5, z * 7);
  m.SetTranslation({x, y, z});
  return m;
}

// The constructor fills the table and the start states once; each Frame() then advances the same
// table, so successive calls see different poses. Node indices are 16 bits wide, which bounds n.
struct BenchScene {
  explicit BenchScene(int n) {
    table.Init(8192, 8192);
    std::vector<node> nodes(n);
    for (int i = 0; i < n; ++i) {
      node& nd = nodes[i] = MakeNode(i == 0 ? "<World>" : "Part");
      // A node is a leaf when its first child would fall past the end: with n = 20, node 2 has
      // child 17 and is a dummy, node 3 would need 25 and is an object.
      nd.kind = i == 0 ? nodekind::root : (i * kBranching + 1 < n ? nodekind::dummy : nodekind::object);
      if (nd.kind == nodekind::object) nd.link = 0;
      nd.radius = 1;
      if (i % 10 == 0) nd.flags |= nodeflag::cullTest;
      if (i > 0) nd.parent = static_cast<std::uint16_t>((i - 1) / kBranching);
      const int child = i * kBranching + 1;
      if (child < n) nd.firstChild = static_cast<std::uint16_t>(child);
      // Multiples of 8 close a sibling group: 1 to 8 are chained below node 0, and 9 starts the
      // group of node 1.
      if (i > 0 && i % kBranching != 0 && i + 1 < n) nd.nextSibling = static_cast<std::uint16_t>(i + 1);
    }
    std::vector<matrix> keys;
    for (int f = 0; f <= kLastFrame; ++f) keys.push_back(Place(f * 0.1f, 1, 0));
    const std::uint16_t keyEntry = table.Add(static_cast<std::uint32_t>(keys.size()), sizeof(matrix), kEntryKeyMatrices);
    std::memcpy(table.Entry(keyEntry)->data, keys.data(), keys.size() * sizeof(matrix));
    // All keyed nodes share one track. This must precede the copy into the table below, which
    // later changes to the vector would not reach.
    for (int i = 0; i < n; ++i) nodes[i].keyEntry = i % 4 == 0 ? keyEntry : kNoIndex;
    table.nodeEntry = table.Add(n, sizeof(node), kEntryNodes);
    std::memcpy(table.Entry(table.nodeEntry)->data, nodes.data(), nodes.size() * sizeof(node));
    table.timelineEntry = table.Add(1, sizeof(timeline), kEntryTimeline);
    table.Records<timeline>(table.timelineEntry)[0] = timeline{0, 0, kLastFrame, kLastFrame + 1};
    table.viewDefEntry = table.Add(1, sizeof(viewdef), kEntryViewDefs);
    table.Records<viewdef>(table.viewDefEntry)[0].cullMode = -1;

    SceneRuntime rt(&table);
    for (int i = 0; i < n; ++i) {
      nodestate& s = rt.NodeStates()[i];
      // The remainders repeat together only every 105 nodes; node 16 gets (2, 3, 1).
      s.base = Place(static_cast<float>(i % 7), static_cast<float>(i % 5) + 2, static_cast<float>(i % 3));
      if (i % 16 == 0) {
        s.motion = 2;
        s.rotationRate = {0.01f, 0.02f, 0.03f};
        s.positionRate = {0.001f, 0, 0};
      }
    }
    // A global shared by all scenes, requested here for this scene's n and filled by Frame().
    g_depthOrder.Alloc(static_cast<std::uint16_t>(n));
    view = Place(0, -50, 0);
    view.Invert();
  }

  void Frame() {
    auto& clock = table.Records<timeline>(table.timelineEntry)[0];
    // A fractional step, so the clock mostly lands between whole key frames.
    clock.frame += 0.37f;
    SceneRuntime rt(&table);
    rt.UpdateFrame();
    std::uint16_t count = 0;
    rt.ComputeWorld(0, view, g_depthOrder, count, {1, 2.4142f, 640.0f / 480.0f});
    benchmark::DoNotOptimize(count);
  }

  CDskTbl table;
  matrix view;
};
