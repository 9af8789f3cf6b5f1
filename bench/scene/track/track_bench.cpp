// CTrack::Update over a track subtree of 5,000 nodes with 100 key matrices each, against
// SceneRuntime::EvaluateNodeKeys over the same nodes in the same run (the scene frame's
// evaluation of the same keys), with the heap allocations of the timed loop.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bus/vxq_manager.h"
#include "common/allocation_counter.h"
#include "common/seconds_for.h"
#include "scene/table/record_defaults.h"
#include "scene/runtime/scene_runtime.h"
#include "scene/track/track.h"

namespace {

constexpr int kTrackNodes = 5000;
constexpr int kKeys = 100;
constexpr int kBranching = 8;

// <World> (0) holding "Rig" (1), the top of a tree of kTrackNodes nodes: node 1 + i hangs
// below node 1 + (i - 1) / 8. Every node has key matrices of its own.
struct TrackScene {
  TrackScene() {
    const int n = kTrackNodes + 1;
    table.Init(8192, 8192);
    std::vector<node> nodes(n);
    nodes[0] = MakeNode("<World>");
    nodes[0].kind = nodekind::root;
    nodes[0].firstChild = 1;
    for (int i = 0; i < kTrackNodes; ++i) {
      node& nd = nodes[1 + i] = MakeNode(i == 0 ? "Rig" : "Bone");
      nd.kind = nodekind::dummy;
      nd.parent = static_cast<std::uint16_t>(i == 0 ? 0 : 1 + (i - 1) / kBranching);
      const int child = i * kBranching + 1;
      if (child < kTrackNodes) nd.firstChild = static_cast<std::uint16_t>(1 + child);
      if (i > 0 && i % kBranching != 0 && i + 1 < kTrackNodes) nd.nextSibling = static_cast<std::uint16_t>(2 + i);
      std::vector<matrix> keys(kKeys);
      for (int f = 0; f < kKeys; ++f) {
        keys[f].Identity();
        keys[f].SetEuler(f * 0.5f, i * 0.1f, 0);
        keys[f].SetTranslation({static_cast<float>(f), static_cast<float>(i), 0});
      }
      nd.keyEntry = table.Add(kKeys, sizeof(matrix), kEntryKeyMatrices);
      std::memcpy(table.Entry(nd.keyEntry)->data, keys.data(), sizeof(matrix) * kKeys);
    }
    table.nodeEntry = table.Add(n, sizeof(node), kEntryNodes);
    std::memcpy(table.Entry(table.nodeEntry)->data, nodes.data(), nodes.size() * sizeof(node));
    table.timelineEntry = table.Add(1, sizeof(timeline), kEntryTimeline);
    table.Records<timeline>(table.timelineEntry)[0] = timeline{0, 0, kKeys - 1, kKeys};
    SceneRuntime runtime(&table);

    track = CreateTrack(&table);
    bus.addStream("TRACK", track);
    bus.writePath(":TRACK.rig.NODE");
    bus.putString("Rig");
    bus.writePath(":TRACK.rig.LOOP");
    bus.putInt(0);
    bus.writePath(":TRACK.rig.START");
    const std::int32_t range[2] = {0, kKeys - 1};
    bus.write(range, sizeof range);
    bus.handleMessage();
    // The reference evaluates the same nodes, which it would skip while a track drives them.
    for (nodestate& s : runtime.NodeStates()) s.state &= static_cast<std::uint16_t>(~nodestatebit::trackDriven);
  }

  void Update() {
    frame += 0.37f;
    track->Update(frame, 1);
    benchmark::DoNotOptimize(g_trackFrame);
  }

  void EvaluateKeys() {
    keyFrame += 0.37f;
    if (keyFrame >= kKeys - 1) keyFrame -= kKeys - 1;
    g_currentFrame = keyFrame;
    SceneRuntime runtime(&table);
    runtime.Traverse([&](CDskTbl&, std::uint16_t n) { return runtime.EvaluateNodeKeys(n); }, 1, true);
    benchmark::DoNotOptimize(runtime.NodeStates().data());
  }

  CDskTbl table;
  VXQManager bus;
  CTrack* track = nullptr;
  float frame = 0.0f;
  float keyFrame = 0.0f;
};

void BM_TrackUpdate(benchmark::State& state) {
  TrackScene scene;
  scene.Update();  // the key starts
  const long before = AllocationCount();
  long updates = 0;
  for (auto _ : state) {
    scene.Update();
    ++updates;
  }
  state.counters["allocations"] = static_cast<double>(AllocationCount() - before);
  const long probe = AllocationCount();
  auto* block = new char[16];
  benchmark::DoNotOptimize(block);
  delete[] block;
  if (AllocationCount() == probe) state.SkipWithError("the allocation counter sees no heap blocks");

  constexpr int kRepeats = 50;
  const double update = SecondsFor(kRepeats, [&] { scene.Update(); });
  const double keys = SecondsFor(kRepeats, [&] { scene.EvaluateKeys(); });
  state.counters["update_vs_keys"] = update / keys;
  state.counters["nodes"] = kTrackNodes;
  benchmark::DoNotOptimize(updates);
}
BENCHMARK(BM_TrackUpdate)->Unit(benchmark::kMicrosecond);

void BM_EvaluateNodeKeys(benchmark::State& state) {
  TrackScene scene;
  for (auto _ : state) scene.EvaluateKeys();
}
BENCHMARK(BM_EvaluateNodeKeys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
