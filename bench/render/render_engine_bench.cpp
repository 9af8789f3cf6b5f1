// An empty frame of the render engine on a 1024 x 768 offscreen window (Restore,
// ClearRender, BeginRender, EndRender, GetDC, one line of text, ReleaseDC, Blit) against
// raw OSMesa clearing, finishing and copying a frame of the same size. Counters:
// frame_vs_osmesa (time ratio), allocations (our code's in the engine's timed frames),
// osmesa_allocations and reference_osmesa_allocations (Mesa's own in each side's frames).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Render/Direct3D/d3d_render.h"
#include "common/alternating_frames.h"
#include "common/osmesa_reference.h"
#include "gfx/gdi.h"
#include "gfx/gfx_world.h"
#include "gfx/offscreen_windows.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

struct Engine {
  HWND mainWindow = nullptr;
  HWND view = nullptr;
  ID3DRender& render = PluginRender();

  bool Build() {
    gfx::SetWorld(gfx::DefaultWorld());
    mainWindow = gfx::CreateOffscreenWindow(RECT{0, 0, kWidth, kHeight});
    view = gfx::CreateOffscreenWindow(RECT{0, 0, kWidth, kHeight});
    return render.Create(mainWindow, view, 0, 0, 0, 0) == 0;
  }
  long Frame() {
    long failed = render.Restore();
    failed |= render.ClearRender();
    failed |= render.BeginRender();
    failed |= render.EndRender();
    HDC dc = nullptr;
    failed |= render.GetDC(dc);
    TextOutA(dc, 4, 4, "Frame 1234  12.5 fps", 20);
    render.ReleaseDC();
    failed |= render.Blit();
    return failed;
  }
  ~Engine() {
    render.Destroy();
    gfx::DestroyOffscreenWindow(view);
    gfx::DestroyOffscreenWindow(mainWindow);
  }
};

struct Reference {
  OsmesaReference osmesa{kWidth, kHeight};
  std::vector<std::uint32_t> window = std::vector<std::uint32_t>(kWidth * kHeight);

  std::uint32_t Frame() {
    osmesa.Frame(0x94 / 255.0f, 0x94 / 255.0f, 0x92 / 255.0f);
    std::memcpy(window.data(), osmesa.pixels.data(), window.size() * sizeof(std::uint32_t));
    return window[kWidth * kHeight / 2];
  }
};

void BM_EmptyFrame(benchmark::State& state) {
  Engine engine;
  Reference reference;
  if (!engine.Build() || !reference.osmesa.Create()) {
    state.SkipWithError("cannot create the engine or OSMesa");
    return;
  }
  // One frame each outside the timing: first use of the contexts.
  engine.Frame();
  reference.Frame();

  const AlternatingFrames t = TimeAlternating(
      state, [&] { benchmark::DoNotOptimize(engine.Frame()); }, [&] { benchmark::DoNotOptimize(reference.Frame()); });
  state.counters["frame_vs_osmesa"] = t.Ratio();
  t.ReportAllocations(state, false);
}

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
