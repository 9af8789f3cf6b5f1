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

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "common/libjpeg_direct.h"
#include "common/main_attach.h"
#include "common/photo_like_pixels.h"
#include "common/process_counters.h"
#include "common/scene_record.h"
#include "common/temp_folder.h"
#include "imaging/data_file.h"
#include "imaging/zip_archive.h"
#include "scene/importer/imp_vxq.h"
#include "scene/record_file/file_inp.h"
#include "scene/record_file/file_inp_records.h"
#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"

namespace {

constexpr int kTextureSide = 2048;
// One texture per 600,000 faces keeps the share of pictures the same at every size.
constexpr int kFacesPerTexture = 1250 * 480;

// The shape of a scene: its meshes, each with `faces` faces over `faces` x 15 / 16 vertices.
struct SceneShape {
  int objects;
  int faces;
  int Vertices() const { return faces * 15 / 16; }
  int Textures() const { return std::max(1, objects * faces / kFacesPerTexture); }
};

std::string TextureName(int i) { return "tex" + std::to_string(i) + ".jpg"; }

// A photo-like texture, the same on every run.
std::vector<std::uint8_t> Texture(int seed) {
  const std::vector<std::uint8_t> rgb = PhotoLikePixels(kTextureSide, seed);
  return LibjpegCompressRgb(rgb.data(), kTextureSide, kTextureSide, 92, /*optimizeCoding=*/false);
}

// Materials with textures, a root node and the shape's meshes below it.
std::vector<std::uint8_t> SceneRecords(const SceneShape& shape) {
  const int objects = shape.objects;
  const int textures = shape.Textures();
  const int vertexCount = shape.Vertices();
  std::vector<std::uint8_t> out;
  Payload materials;
  materials.i16(static_cast<std::int16_t>(textures));
  for (int i = 0; i < textures; ++i) materials.str("m" + std::to_string(i));
  AppendRecord(out, "INFO.MATERIAL", materials);
  AppendRecord(out, "INFO.OBJECT", Payload().i16(static_cast<std::int16_t>(objects)));
  Payload nodes;
  nodes.i16(static_cast<std::int16_t>(objects + 1)).str("<World>");
  for (int i = 0; i < objects; ++i) nodes.str("o" + std::to_string(i));
  AppendRecord(out, "INFO.NODE", nodes);
  for (int i = 0; i < textures; ++i) AppendRecord(out, "MATERIAL.m" + std::to_string(i) + ".MAPNAME", Payload().str(TextureName(i)));

  AppendRecord(out, "NODE.<World>");
  AppendRecord(out, "TYPE", Payload().str("DUMMY"));
  AppendRecord(out, "PARENT", Payload().str("").str("").str("o0"));
  AppendRecord(out, "..");
  std::uint32_t x = 88172645u;
  for (int i = 0; i < objects; ++i) {
    const std::string next = i + 1 < objects ? "o" + std::to_string(i + 1) : "";
    AppendRecord(out, "NODE.o" + std::to_string(i));
    AppendRecord(out, "TYPE", Payload().str("OBJECT"));
    AppendRecord(out, "PARENT", Payload().str("<World>").str(next).str(""));
    Payload faces;
    faces.i32(shape.faces);
    for (int f = 0; f < shape.faces; ++f) {
      const int v = f % (vertexCount - 2);
      faces.u8(static_cast<std::uint8_t>(f % textures)).u8(0).i16(static_cast<std::int16_t>(v)).i16(static_cast<std::int16_t>(v + 1)).i16(static_cast<std::int16_t>(v + 2));
    }
    AppendRecord(out, "FACE", faces);
    Payload vertices;
    vertices.i32(vertexCount);
    for (int v = 0; v < 3 * vertexCount; ++v) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      vertices.f32(static_cast<float>(x % 20000) / 100.0f);
    }
    AppendRecord(out, "VERT", vertices);
    AppendRecord(out, "..");
  }
  return out;
}

// The scene archive of a shape in a private folder.
struct SceneArchive {
  explicit SceneArchive(const SceneShape& shape)
      : objects(shape.objects), faces(std::size_t(shape.objects) * shape.faces), folder("vxq-bench-") {
    path = folder.Path() + "/scene.vxq";
    Write("main.xql", SceneRecords(shape));
    for (int i = 0; i < shape.Textures(); ++i) Write(TextureName(i), Texture(i));
  }
  SceneArchive(const SceneArchive&) = delete;
  SceneArchive& operator=(const SceneArchive&) = delete;
  void Write(const std::string& member, const std::vector<std::uint8_t>& bytes) {
    CDataFile file;
    if (!file.Open((path + "/" + member).c_str(), CDataFile::kModeWrite) ||
        file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size())) != bytes.size() || file.Close() != 0) {
      std::abort();
    }
    members.push_back(member);
    memberBytes += bytes.size();
  }

  int objects;
  std::size_t faces;
  TempFolder folder;
  std::string path;
  std::vector<std::string> members;
  std::size_t memberBytes = 0;
};

// Takes the announced tables over, as the document does.
class TableSink : public BusStream {
 public:
  int onMessage() override {
    if (!IsMainAttach(*manager->path)) return 0;
    table.reset(BusGetPointer<CDskTbl>(*manager));
    return 0;
  }
  AnnouncedTable table;
};

// What one load built: the nodes and faces of the announced table and the bytes of its
// entries.
struct LoadedTable {
  std::size_t nodes = 0;
  std::size_t faces = 0;
  std::size_t bytes = 0;
};

// One load through FILE and the importer.
LoadedTable LoadThroughFileAndImporter(const SceneArchive& archive) {
  VXQManager bus;
  TableSink sink;
  bus.addStream("FILE", new CFileInp);
  bus.addStream("ImpVXQ", CreateImpVXQ());
  bus.addStream("MAIN", &sink, "bench");
  bus.writePath(":FILE.LOAD");
  bus.putString(archive.path.c_str());
  bus.handleMessage();
  while (!sink.table) {
    bus.handleCycle();
    bus.handleMessage();
  }
  LoadedTable loaded;
  loaded.nodes = sink.table->Entry(sink.table->nodeEntry)->count;
  for (const object& o : sink.table->Records<object>(sink.table->objectEntry)) loaded.faces += o.faceCount;
  for (std::uint16_t i = 0; i < sink.table->count; ++i) loaded.bytes += sink.table->Entry(i)->bytes;
  bus.deleteStream(&sink);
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
