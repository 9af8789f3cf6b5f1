// One frame of a 10,000-node scene drawn through the scene bridge into a renderer that
// does nothing, against the scene evaluation it is built on (UpdateFrame, ComputeWorld and
// the depth sort of the same table) in the same run, with the heap allocations per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bus/vxq_manager.h"
#include "common/allocation_counter.h"
#include "common/bench_scene.h"
#include "common/seconds_for.h"
#include "platform/heap.h"
#include "scene/bridge/scene_bridge.h"

namespace {

// Answers every call the bridge makes with success and draws nothing.
class NullRender : public IRender {
 public:
  int init(const char*, HWND) override { return 0; }
  int close() override { return 0; }
  int systemMessage(MSG*) override { return 0; }
  int onMessage() override { return 0; }
  int onCycle() override { return 0; }
  long Create(HWND, HWND, int, std::uint32_t, std::uint32_t, std::uint32_t) override { return 0; }
  const char* GetLastErrorText() override { return ""; }
  long InitTransforms(int) override { return 0; }
  long SetViewTransform(int, matrix*) override { return 0; }
  long SetWorldTransform(int, matrix* m) override {
    benchmark::DoNotOptimize(m);
    return 0;
  }
  long SetProjTransform(int, float, double, double) override { return 0; }
  long InitLights(int, light*, std::uint16_t) override { return 0; }
  long UpdateLight(int, light*, std::uint16_t) override { return 0; }
  long InitMaterials(int, CMtl*, std::uint16_t) override { return 0; }
  long InitMeshes(int, object*, std::uint16_t) override { return 0; }
  long SetBackground(int, std::uint16_t) override { return 0; }
  long SetAmbientColor(color) override { return 0; }
  long ClearCurrentViewport(int, int) override { return 0; }
  long SetCurrentViewport(int, std::uint16_t) override { return 0; }
  long GetCurrentViewport(CRect* out) override {
    *out = CRect{0, 0, 640, 480};
    return 0;
  }
  long IsBoxInView(CBox*, int* visible) override {
    *visible = 1;
    return 0;
  }
  long BeginRender() override { return 0; }
  long EndRender() override { return 0; }
  long RenderMesh(int, std::uint16_t) override { return 0; }
  int GetOrder() override { return 1; }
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
  NullRender render;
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
  const long probe = AllocationCount();
  HeapFree(HeapAllocZeroed(16));
  if (AllocationCount() == probe) state.SkipWithError("the allocation counter sees no heap blocks");
  const long before = AllocationCount();
  for (int i = 0; i < kFrames; ++i) frame();
  state.counters["allocations"] = static_cast<double>(AllocationCount() - before) / kFrames;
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
