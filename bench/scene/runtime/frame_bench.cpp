// One full frame of scene evaluation (key frames and motions, then the world and
// visibility pass) over 10k and 50k nodes, against a plain parent-times-child matrix walk
// over the same tree in the same run, with the heap allocations made per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/allocation_counter.h"
#include "common/seconds_for.h"
#include "platform/heap.h"
#include "scene/runtime/scene_runtime.h"
#include "scene/table/record_defaults.h"

namespace {

constexpr int kBranching = 8;
constexpr std::int16_t kLastFrame = 9;

matrix Place(float x, float y, float z) {
  matrix m;
  m.Identity();
  m.SetEuler(x * 3, y * 5, z * 7);
  m.SetTranslation({x, y, z});
  return m;
}

// A tree of n nodes: node i hangs below node (i - 1) / 8. Leaves are meshes, inner nodes
// dummies; every fourth node follows a key track, every tenth is frustum-tested and every
// 16th has a running motion.
struct BenchScene {
  explicit BenchScene(int n) {
    table.Init(8192, 8192);
    std::vector<node> nodes(n);
    for (int i = 0; i < n; ++i) {
      node& nd = nodes[i] = MakeNode(i == 0 ? "<World>" : "Part");
      nd.kind = i == 0 ? nodekind::root : (i * kBranching + 1 < n ? nodekind::dummy : nodekind::object);
      if (nd.kind == nodekind::object) nd.link = 0;
      nd.radius = 1;
      if (i % 10 == 0) nd.flags |= nodeflag::cullTest;
      if (i > 0) nd.parent = static_cast<std::uint16_t>((i - 1) / kBranching);
      const int child = i * kBranching + 1;
      if (child < n) nd.firstChild = static_cast<std::uint16_t>(child);
      if (i > 0 && i % kBranching != 0 && i + 1 < n) nd.nextSibling = static_cast<std::uint16_t>(i + 1);
    }
    std::vector<matrix> keys;
    for (int f = 0; f <= kLastFrame; ++f) keys.push_back(Place(f * 0.1f, 1, 0));
    const std::uint16_t keyEntry = table.Add(static_cast<std::uint32_t>(keys.size()), sizeof(matrix), kEntryKeyMatrices);
    std::memcpy(table.Entry(keyEntry)->data, keys.data(), keys.size() * sizeof(matrix));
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
      s.base = Place(static_cast<float>(i % 7), static_cast<float>(i % 5) + 2, static_cast<float>(i % 3));
      if (i % 16 == 0) {
        s.motion = 2;
        s.rotationRate = {0.01f, 0.02f, 0.03f};
        s.positionRate = {0.001f, 0, 0};
      }
    }
    g_depthOrder.Alloc(static_cast<std::uint16_t>(n));
    view = Place(0, -50, 0);
    view.Invert();
  }

  void Frame() {
    auto& clock = table.Records<timeline>(table.timelineEntry)[0];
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

// World = parent world times base, in index order (parents precede their children).
struct PlainWalk {
  explicit PlainWalk(BenchScene& scene) : nodes(scene.table.Records<node>(scene.table.nodeEntry)) {
    for (const nodestate& s : scene.table.Records<nodestate>(scene.table.nodeStateEntry)) bases.push_back(s.base);
    worlds.resize(bases.size());
    view = scene.view;
  }
  void Walk() {
    worlds[0] = matrix::Mul(view, bases[0]);
    for (std::size_t i = 1; i < bases.size(); ++i) worlds[i] = matrix::Mul(worlds[nodes[i].parent], bases[i]);
    benchmark::DoNotOptimize(worlds.data());
  }
  std::span<node> nodes;
  std::vector<matrix> bases;
  std::vector<matrix> worlds;
  matrix view;
};

void BM_FullFrame(benchmark::State& state) {
  BenchScene scene(static_cast<int>(state.range(0)));
  PlainWalk plain(scene);
  scene.Frame();  // warm-up
  for (auto _ : state) scene.Frame();

  constexpr int kFrames = 20;
  const long probe = AllocationCount();
  HeapFree(HeapAllocZeroed(16));
  if (AllocationCount() == probe) state.SkipWithError("the allocation counter sees no heap blocks");
  const long before = AllocationCount();
  for (int i = 0; i < kFrames; ++i) scene.Frame();
  state.counters["heap_allocs_per_frame"] = static_cast<double>(AllocationCount() - before) / kFrames;
  const double frame = SecondsFor(kFrames, [&] { scene.Frame(); });
  const double walk = SecondsFor(kFrames, [&] { plain.Walk(); });
  state.counters["ratio_to_plain_walk"] = frame / walk;
  state.counters["nodes"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FullFrame)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_PlainWalk(benchmark::State& state) {
  BenchScene scene(static_cast<int>(state.range(0)));
  PlainWalk plain(scene);
  for (auto _ : state) plain.Walk();
}
BENCHMARK(BM_PlainWalk)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
