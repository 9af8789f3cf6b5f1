// open_vs_offscreen: the program from its start to the first frame of spin.vxq drawn in
// its view (the first frame's trace line after the port set up its scene), against render_offscreen loading the scene and
// drawing one frame at the view's size; wall time of each, the program over the plug-in.
#include <benchmark/benchmark.h>

#include <thread>

#include "common/program_on_screen.h"
#include "common/view_size_on_bus.h"

namespace {

// Whether the trace holds a frame drawn after a 3D port set up its scene.
bool FrameAfterPortSetUp(const std::string& trace) {
  const std::string text = ReadBytes(trace);
  const std::size_t setUp = text.find("C3DPort::Init");
  return setUp != std::string::npos && text.find(kFrameTraceLine, setUp) != std::string::npos;
}

void BM_OpenVsOffscreen(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return state.SkipWithError("needs a display (run under xvfb-run)");
  double programSeconds = 0, offscreenSeconds = 0;
  for (auto _ : state) {
    RunningProgram program("trace mode = 4\n");
    const std::string scene = program.AddToWork(VXQ_SPIN_SCENE);
    const std::string trace = TraceFile(program);
    const auto start = std::chrono::steady_clock::now();
    if (!program.Start({scene})) return state.SkipWithError("the program did not start");
    const auto limit = start + std::chrono::seconds(60);
    while (!FrameAfterPortSetUp(trace) && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::chrono::duration<double> opened = std::chrono::steady_clock::now() - start;
    const auto [width, height] = ViewSizeOnBus(program);
    program.Stop();
    if (width <= 0 || opened.count() >= 60) return state.SkipWithError("the program drew no frame");
    const double offscreen = OffscreenSeconds(scene, width, height, 1, false, program.Folder().Tmp() + "one.png");
    if (offscreen < 0) return state.SkipWithError("render_offscreen failed");
    programSeconds += opened.count();
    offscreenSeconds += offscreen;
  }
  state.counters["program_s"] = programSeconds / static_cast<double>(state.iterations());
  state.counters["offscreen_s"] = offscreenSeconds / static_cast<double>(state.iterations());
  state.counters["open_vs_offscreen"] = offscreenSeconds > 0 ? programSeconds / offscreenSeconds : 0;
}

}  // namespace

BENCHMARK(BM_OpenVsOffscreen)->Iterations(3)->Unit(benchmark::kSecond);
