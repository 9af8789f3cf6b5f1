// The program's windows against their windowless floors in the same run (under xvfb-run).
//
// paste_vs_memory: the document's Copy and Paste of the FILE stream benchmark's 52 MB
// scene through the desktop clipboard (the toolkit running, the block under "Tessan 3D
// data"), against Save and Load of the same table to a block in memory. CPU time of this
// thread, as the file stream benchmark counts it: the machine is shared, and both paths
// run on this thread (the clipboard hands this process's own block back without the
// display server).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/document/scene_clipboard.h"
#include "app/document/view_doc.h"
#include "base/trace.h"
#include "common/process_counters.h"
#include "common/scene_archive.h"
#include "ui/clipboard.h"
#include "ui/display.h"

namespace {

using bench_scene_archive::LoadSceneArchive;
using bench_scene_archive::SceneArchive;

void BM_PasteVsMemory(benchmark::State& state) {
  g_traceLevel = 0;
  if (!EnsureGui("program_gui_bench")) {
    state.SkipWithError("needs a display (run under xvfb-run)");
    return;
  }
  const SceneArchive archive({5000, 480});
  const AnnouncedTable table = LoadSceneArchive(archive.path);
  const unsigned format = RegisterClipboardFormat(kSceneClipboardFormatName);
  double memorySeconds = 0;
  double clipboardSeconds = 0;
  std::size_t blockBytes = 0;
  for (auto _ : state) {
    {
      CDskTbl loaded;
      const double start = ThreadCpuSeconds();
      std::vector<std::uint8_t> block;
      if (!table->Save("", &block) || !loaded.Load("", &block)) state.SkipWithError("the scene did not go through memory");
      memorySeconds += ThreadCpuSeconds() - start;
      blockBytes = block.size();
    }
    {
      CDskTbl pasted;
      std::string failure;
      const double start = ThreadCpuSeconds();
      if (!CopySceneToClipboard(*table, format, nullptr, failure) ||
          !PasteSceneFromClipboard(pasted, format, nullptr, failure)) {
        state.SkipWithError(("the scene did not go through the clipboard: " + failure).c_str());
      }
      clipboardSeconds += ThreadCpuSeconds() - start;
    }
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["archive_MB"] = static_cast<double>(archive.memberBytes) / 1e6;
  state.counters["block_MB"] = static_cast<double>(blockBytes) / 1e6;
  state.counters["memory_ms"] = memorySeconds * 1000 / iterations;
  state.counters["clipboard_ms"] = clipboardSeconds * 1000 / iterations;
  state.counters["paste_vs_memory"] = memorySeconds > 0 ? clipboardSeconds / memorySeconds : 0;
}

}  // namespace

BENCHMARK(BM_PasteVsMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
