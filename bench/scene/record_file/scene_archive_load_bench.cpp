// Loading a scene archive (a mesh-heavy "main.xql" and JPEG textures) through FILE and the
// importer, cycles driven as fast as the bus allows, beside the floor of that work in the
// same run: inflating every member of the same file and decoding its textures with
// libjpeg. Counters: load_vs_reference (CPU time of this thread), peak_memory_ratio (the
// rise of the resident peak of each path, each run once more in a child process; table_MB
// is what the built table holds), page_faults (of a load), load_ms_per_MB. Three sizes of
// about 13, 52 and 208 MB show whether a load grows linearly: 1,250 and 5,000 meshes of
// 480 faces, then 10,000 meshes of 960 faces (a table holds at most 65,535 entries and
// each mesh takes four, so the largest size grows its meshes rather than their number).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/trace.h"
#include "common/libjpeg_direct.h"
#include "common/process_counters.h"
#include "common/scene_archive.h"
#include "imaging/zip_archive.h"
#include "scene/importer/imp_vxq.h"
#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"

namespace {

using namespace bench_scene_archive;

// What one load built: the nodes and faces of the announced table and the bytes of its
// entries.
struct LoadedTable {
  std::size_t nodes = 0;
  std::size_t faces = 0;
  std::size_t bytes = 0;
};

// One load through FILE and the importer.
LoadedTable LoadThroughFileAndImporter(const SceneArchive& archive) {
  const AnnouncedTable table = LoadSceneArchive(archive.path);
  LoadedTable loaded;
  loaded.nodes = table->Entry(table->nodeEntry)->count;
  for (const object& o : table->Records<object>(table->objectEntry)) loaded.faces += o.faceCount;
  for (std::uint16_t i = 0; i < table->count; ++i) loaded.bytes += table->Entry(i)->bytes;
  return loaded;
}

// The reference: every member inflated from the same file, the textures decoded by libjpeg.
std::size_t InflateAndDecode(const SceneArchive& archive) {
  std::size_t decoded = 0;
  for (const std::string& member : archive.members) {
    xzFile zip;
    if (zip.OpenEntry((archive.path + "/" + member).c_str(), "rb") != 1) std::abort();
    std::vector<std::uint8_t> bytes(zip.GetEntrySize());
    if (zip.ReadEntry(bytes.data(), static_cast<std::uint32_t>(bytes.size())) != static_cast<std::int32_t>(bytes.size())) {
      std::abort();
    }
    zip.CloseArchive();
    if (member.ends_with(".jpg")) {
      std::vector<std::uint8_t> pixels;
      decoded += LibjpegDecompress(bytes, pixels);
    } else {
      decoded += bytes.size();
    }
  }
  return decoded;
}

void BM_LoadSceneArchive(benchmark::State& state) {
  g_traceLevel = 0;
  const SceneArchive archive({static_cast<int>(state.range(0)), static_cast<int>(state.range(1))});
  LoadedTable loaded;
  double loadSeconds = 0;
  double referenceSeconds = 0;
  long faults = 0;
  for (auto _ : state) {
    double start = ThreadCpuSeconds();
    benchmark::DoNotOptimize(InflateAndDecode(archive));
    referenceSeconds += ThreadCpuSeconds() - start;
    const long faultsBefore = PageFaults();
    start = ThreadCpuSeconds();
    loaded = LoadThroughFileAndImporter(archive);
    loadSeconds += ThreadCpuSeconds() - start;
    faults += PageFaults() - faultsBefore;
  }
  const long referencePeak = PeakGrowthInChild([&] { benchmark::DoNotOptimize(InflateAndDecode(archive)); });
  const long loadPeak = PeakGrowthInChild([&] { benchmark::DoNotOptimize(LoadThroughFileAndImporter(archive).nodes); });
  if (loaded.nodes != static_cast<std::size_t>(archive.objects) + 1 || loaded.faces != archive.faces) {
    state.SkipWithError("the scene did not load whole");
  }
  const double iterations = static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archive.memberBytes));
  state.counters["archive_MB"] = static_cast<double>(archive.memberBytes) / 1e6;
  state.counters["load_ms"] = loadSeconds * 1000 / iterations;
  // Constant across the sizes when a load grows linearly.
  state.counters["load_ms_per_MB"] = loadSeconds * 1000 / iterations / (static_cast<double>(archive.memberBytes) / 1e6);
  state.counters["load_vs_reference"] = referenceSeconds > 0 ? loadSeconds / referenceSeconds : 0;
  state.counters["peak_memory_MB"] = static_cast<double>(loadPeak) / 1e6;
  // The bytes the table itself holds, a floor under the load's peak.
  state.counters["table_MB"] = static_cast<double>(loaded.bytes) / 1e6;
  state.counters["peak_memory_ratio"] =
      referencePeak > 0 ? static_cast<double>(loadPeak) / static_cast<double>(referencePeak) : 0;
  state.counters["page_faults"] = static_cast<double>(faults) / iterations;
}

}  // namespace

BENCHMARK(BM_LoadSceneArchive)
    ->Args({1250, 480})
    ->Args({5000, 480})
    ->Args({10000, 960})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
