// One frame of a 10,000-node scene drawn through the scene bridge into a renderer that
// does nothing, against the scene evaluation it is built on (UpdateFrame, ComputeWorld and
// the depth sort of the same table) in the same run, with the heap allocations per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bus/vxq_manager.h"
#include "common/allocations_per_call.h"
#include "common/bench_scene.h"
#include "common/null_render.h"
#include "common/seconds_for.h"
#include "platform/heap.h"
#include "scene/bridge/scene_bridge.h"

namespace {

// Draws nothing, but takes each node's world matrix as a real renderer would.
class WorldTakingRender : public NullRender {
 public:
  long SetWorldTransform(int, matrix* m) override {
    benchmark::DoNotOptimize(m);
    return 0;
  }
};

// The benchmark tree with what a drawable scene adds: a camera, two lights and one mesh
// object that every leaf shows.
struct DrawableScene : BenchScene {
  explicit DrawableScene(int n) : BenchScene(n) {
    table.directoryEntry = Add(std::vector<std::uint32_t>{0}, kEntryTagTable);
    table.cameraEntry = Add(std::vector<camera>{MakeCamera("Cam")}, kEntryCameras);
    object o = MakeObject();
    o.faceCount = 12;
    table.objectEntry = Add(std::vector<object>{o}, kEntryObjects);
    light sun = MakeLight("Sun"), lamp = MakeLight("Lamp");
    sun.node = 0;
    lamp.node = 1;
    table.lightEntry = Add(std::vector<light>{sun, lamp}, kEntryLights);
    for (node& nd : table.Records<node>(table.nodeEntry)) {
      if (nd.kind == nodekind::object) nd.flags |= nodeflag::boxTest;
    }
  }
  template <typename T>
  std::uint16_t Add(const std::vector<T>& records, std::uint16_t type) {
    const std::uint16_t index = table.Add(static_cast<std::uint32_t>(records.size()), sizeof(T), type);
    std::memcpy(table.Entry(index)->data, records.data(), records.size() * sizeof(T));
    return index;
  }
};

void BM_BridgeFrame(benchmark::State& state) {
  DrawableScene scene(static_cast<int>(state.range(0)));
  VXQManager bus;
  WorldTakingRender render;
  g_playState = 1;  // playing: the key tracks move every frame
  auto* bridge = new IScene(bus);  // owned by the bus
  if (bridge->Init(0, &render, nullptr, &scene.table).code != 0) {
    state.SkipWithError("the scene was not set up");
    return;
  }
  auto frame = [&] {
    const CResult result = bridge->Render(nullptr, nullptr);
    benchmark::DoNotOptimize(result.code);
  };
  // Scene evaluation alone: the same steps on the same table, with the runtime's sort.
  auto evaluation = [&] {
    SceneRuntime runtime(&scene.table);
    runtime.UpdateFrame();
    std::uint16_t drawn = 0;
    matrix basis = bridge->cameraBasis;
    basis.Invert();
    runtime.ComputeWorld(0, basis, g_depthOrder, drawn, {1, 2.4142f, 480.0f / 640.0f});
    g_sortTable = &scene.table;
    g_depthOrder.Sort(drawn, SceneDepthLess);
    benchmark::DoNotOptimize(drawn);
  };
  frame();  // warm-up: buffers sized once
  for (auto _ : state) frame();

  constexpr int kFrames = 20;
  state.counters["allocations"] = AllocationsPerCall(state, kFrames, frame);
  // Rounds of both, alternating, so load on the machine falls on both alike; the median.
  std::vector<double> ratios;
  for (int round = 0; round < 7; ++round) {
    const double bridgeTime = SecondsFor(kFrames, frame);
    ratios.push_back(bridgeTime / SecondsFor(kFrames, evaluation));
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["bridge_vs_runtime"] = ratios[ratios.size() / 2];
  state.counters["faces"] = bridge->facesDrawn;
  g_playState = 0;
}
BENCHMARK(BM_BridgeFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
