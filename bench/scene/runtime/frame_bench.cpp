// One full frame of scene evaluation (key frames and motions, then the world and
// visibility pass) over 10k and 50k nodes, against a plain parent-times-child matrix walk
// over the same tree in the same run, with the heap allocations made per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/allocations_per_call.h"
#include "common/bench_scene.h"
#include "common/seconds_for.h"
#include "platform/heap.h"
#include "scene/runtime/scene_runtime.h"

namespace {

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
  state.counters["heap_allocs_per_frame"] = AllocationsPerCall(state, kFrames, [&] { scene.Frame(); });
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
