// Loading a scene archive of about 50 MB (a mesh-heavy "main.xql" and JPEG textures)
// through FILE and the importer, cycles driven as fast as the bus allows, beside the
// floor of that work: inflating every member with zlib and decoding the textures with
// libjpeg. Read the pair as a ratio.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "common/libjpeg_direct.h"
#include "common/payload.h"
#include "imaging/data_file.h"
#include "imaging/zip_archive.h"
#include "scene/importer/imp_vxq.h"
#include "scene/record_file/file_inp.h"
#include "scene/record_file/file_inp_records.h"
#include "vxq/dsk_table.h"

namespace {

constexpr int kTextures = 4;
constexpr int kTextureSide = 2048;
constexpr int kObjects = 800;
constexpr int kVertices = 3000;
constexpr int kFaces = 2990;

void Record(std::vector<std::uint8_t>& out, const std::string& tag, const Payload& payload = {}) {
  AppendSceneRecord(out, tag, payload.bytes.data(), static_cast<std::int32_t>(payload.bytes.size()));
}

std::string TextureName(int i) { return "tex" + std::to_string(i) + ".jpg"; }

// A photo-like texture, the same on every run.
std::vector<std::uint8_t> Texture(int seed) {
  std::vector<std::uint8_t> rgb(std::size_t(kTextureSide) * kTextureSide * 3);
  std::uint32_t x = 2463534242u + static_cast<std::uint32_t>(seed);
  std::size_t i = 0;
  for (int y = 0; y < kTextureSide; ++y) {
    for (int c = 0; c < kTextureSide; ++c) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      const int shade = ((c / 53 + y / 71 + seed) & 1) * 50;
      rgb[i++] = static_cast<std::uint8_t>(c * 150 / kTextureSide + shade + (x & 15));
      rgb[i++] = static_cast<std::uint8_t>(y * 150 / kTextureSide + (x >> 4 & 15));
      rgb[i++] = static_cast<std::uint8_t>(60 + shade + (x >> 8 & 31));
    }
  }
  return LibjpegCompressRgb(rgb.data(), kTextureSide, kTextureSide, 92, /*optimizeCoding=*/false);
}

// Materials with textures, a root node and kObjects meshes below it.
std::vector<std::uint8_t> SceneRecords() {
  std::vector<std::uint8_t> out;
  Payload materials;
  materials.i16(kTextures);
  for (int i = 0; i < kTextures; ++i) materials.str("m" + std::to_string(i));
  Record(out, "INFO.MATERIAL", materials);
  Record(out, "INFO.OBJECT", Payload().i16(kObjects));
  Payload nodes;
  nodes.i16(kObjects + 1).str("<World>");
  for (int i = 0; i < kObjects; ++i) nodes.str("o" + std::to_string(i));
  Record(out, "INFO.NODE", nodes);
  for (int i = 0; i < kTextures; ++i) Record(out, "MATERIAL.m" + std::to_string(i) + ".MAPNAME", Payload().str(TextureName(i)));

  Record(out, "NODE.<World>");
  Record(out, "TYPE", Payload().str("DUMMY"));
  Record(out, "PARENT", Payload().str("").str("").str("o0"));
  Record(out, "..");
  std::uint32_t x = 88172645u;
  for (int i = 0; i < kObjects; ++i) {
    const std::string next = i + 1 < kObjects ? "o" + std::to_string(i + 1) : "";
    Record(out, "NODE.o" + std::to_string(i));
    Record(out, "TYPE", Payload().str("OBJECT"));
    Record(out, "PARENT", Payload().str("<World>").str(next).str(""));
    Payload faces;
    faces.i32(kFaces);
    for (int f = 0; f < kFaces; ++f) faces.u8(f % kTextures).u8(0).i16(f).i16(f + 1).i16(f + 2);
    Record(out, "FACE", faces);
    Payload vertices;
    vertices.i32(kVertices);
    for (int v = 0; v < 3 * kVertices; ++v) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      vertices.f32(static_cast<float>(x % 20000) / 100.0f);
    }
    Record(out, "VERT", vertices);
    Record(out, "..");
  }
  return out;
}

// The scene archive in a private folder, made once.
struct SceneArchive {
  SceneArchive() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vxq-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    folder = pattern;
    path = folder + "/scene.vxq";
    Write("main.xql", SceneRecords());
    for (int i = 0; i < kTextures; ++i) Write(TextureName(i), Texture(i));
  }
  ~SceneArchive() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  void Write(const std::string& member, const std::vector<std::uint8_t>& bytes) {
    CDataFile file;
    if (!file.Open((path + "/" + member).c_str(), CDataFile::kModeWrite) ||
        file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size())) != bytes.size() || file.Close() != 0) {
      std::abort();
    }
    members.push_back(member);
    memberBytes += bytes.size();
  }

  std::string folder;
  std::string path;
  std::vector<std::string> members;
  std::size_t memberBytes = 0;
};

const SceneArchive& Archive() {
  static const SceneArchive archive;
  return archive;
}

// Takes the announced tables over, as the document does.
class TableSink : public BusStream {
 public:
  int onMessage() override {
    if (std::string(manager->path->get(0, MessagePath::kJoinedTail)) != "MAIN.ATTACH") return 0;
    table.reset(BusGetPointer<CDskTbl>(*manager));
    return 0;
  }
  AnnouncedTable table;
};

void BM_LoadSceneArchive_FileAndImporter(benchmark::State& state) {
  const SceneArchive& archive = Archive();
  g_traceLevel = 0;
  std::size_t nodes = 0;
  for (auto _ : state) {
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
    nodes = sink.table->Entry(sink.table->nodeEntry)->count;
    bus.deleteStream(&sink);
  }
  if (nodes != kObjects + 1) state.SkipWithError("the scene did not load whole");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archive.memberBytes));
}

void BM_LoadSceneArchive_ZlibAndLibjpeg(benchmark::State& state) {
  const SceneArchive& archive = Archive();
  for (auto _ : state) {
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
    benchmark::DoNotOptimize(decoded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archive.memberBytes));
}

}  // namespace

BENCHMARK(BM_LoadSceneArchive_FileAndImporter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSceneArchive_ZlibAndLibjpeg)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
