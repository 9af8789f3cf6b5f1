// The program's view on the display against the render plug-in alone (under xvfb-run).
//
// frame_vs_offscreen: the program playing spin.vxq, its frames counted over 10 s by its
// trace, against render_offscreen drawing as many frames of the same scene at the view's
// size, the offscreen load (a one-frame run) subtracted: time a frame, program over
// plug-in.
// idle_cpu_percent: the program showing judge.vxq with nothing playing, its CPU time
// over 10 s.
#include <benchmark/benchmark.h>

#include <thread>

#include "common/program_on_screen.h"
#include "common/view_size_on_bus.h"

namespace {

constexpr auto kMeasured = std::chrono::seconds(10);

bool OnDisplay(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return true;
  state.SkipWithError("needs a display (run under xvfb-run)");
  return false;
}

void BM_FrameVsOffscreen(benchmark::State& state) {
  if (!OnDisplay(state)) return;
  for (auto _ : state) {
    RunningProgram program("auto play mode = 1\ntrace mode = 4\n");
    const std::string scene = program.AddToWork(VXQ_SPIN_SCENE);
    if (!program.Start({scene})) return state.SkipWithError("the program did not start");
    const auto [width, height] = ViewSizeOnBus(program);
    if (width <= 0) return state.SkipWithError("no MAIN.SCREEN.SIZE on the bus");
    const std::string trace = TraceFile(program);
    // Playing: the frames have begun.
    const auto begun = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (CountInFile(trace, kFrameTraceLine) < 5 && std::chrono::steady_clock::now() < begun) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const long before = CountInFile(trace, kFrameTraceLine);
    std::this_thread::sleep_for(kMeasured);
    const long frames = CountInFile(trace, kFrameTraceLine) - before;
    program.Stop();
    if (frames < 2) return state.SkipWithError("the program drew no frames while playing");

    const std::string picture = program.Folder().Tmp() + "offscreen.png";
    const double load = OffscreenSeconds(scene, width, height, 1, true, picture);
    const double all = OffscreenSeconds(scene, width, height, static_cast<int>(frames) + 1, true, picture);
    if (load < 0 || all < 0) return state.SkipWithError("render_offscreen failed");
    const double programFrame = std::chrono::duration<double>(kMeasured).count() / static_cast<double>(frames);
    const double offscreenFrame = (all - load) / static_cast<double>(frames);
    state.counters["view_width"] = width;
    state.counters["view_height"] = height;
    state.counters["program_fps"] = 1.0 / programFrame;
    state.counters["offscreen_fps"] = offscreenFrame > 0 ? 1.0 / offscreenFrame : 0;
    state.counters["frame_vs_offscreen"] = offscreenFrame > 0 ? programFrame / offscreenFrame : 0;
  }
}

void BM_IdleCpu(benchmark::State& state) {
  if (!OnDisplay(state)) return;
  for (auto _ : state) {
    RunningProgram program;
    const std::string scene = program.AddToWork(VXQ_JUDGE_SCENE);
    if (!program.Start({scene})) return state.SkipWithError("the program did not start");
    if (ViewSizeOnBus(program).first <= 0) return state.SkipWithError("no MAIN.SCREEN.SIZE on the bus");
    // Start-up's own work is done once the window has settled.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double start = ProcessCpuSeconds(program.Pid());
    std::this_thread::sleep_for(kMeasured);
    const double end = ProcessCpuSeconds(program.Pid());
    program.Stop();
    if (start < 0 || end < 0) return state.SkipWithError("the program's CPU time could not be read");
    state.counters["idle_cpu_percent"] = 100.0 * (end - start) / std::chrono::duration<double>(kMeasured).count();
  }
}

}  // namespace

BENCHMARK(BM_FrameVsOffscreen)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleCpu)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
