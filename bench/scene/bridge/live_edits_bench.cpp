// The scene's live edits against what they are built on, in one run each:
//   edit_vs_delivery   100,000 node and material edits (POS, HIDE, FOV, TRANSP on random
//                      names) of a table of 10,000 nodes and 1,000 materials, against
//                      posting and delivering the same messages to a stream that only
//                      reads them;
//   map_append_growth  72 against 36 pictures of 640 x 480 mapped onto one material (the
//                      texture grows by one frame each time);
//   map_vs_decode      36 pictures mapped against decoding the 36 files alone;
//   lookup_1000_vs_10  a frame cache lookup among 1,000 names of one length against one
//                      among 10.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "common/null_render.h"
#include "common/payload.h"
#include "common/photo_like_pixels.h"
#include "common/seconds_for.h"
#include "common/temp_folder.h"
#include "imaging/image/image_buf.h"
#include "scene/bridge/scene_bridge.h"
#include "scene/table/record_defaults.h"
#include "vxq/bus_stream.h"

namespace {

constexpr int kNodes = 10000;
constexpr int kMaterials = 1000;
constexpr int kEdits = 100000;
constexpr int kPictures = 36;

class ValidRender : public NullRender {
 public:
  int IsValid() override { return 1; }
};

// Reads every message's payload and nothing else.
class ReadingStream : public BusStream {
 public:
  int onMessage() override {
    std::uint8_t bytes[64];
    const std::int32_t size = manager->getSize();
    if (size > 0 && size <= static_cast<std::int32_t>(sizeof bytes)) manager->read(bytes, static_cast<std::uint32_t>(size));
    benchmark::DoNotOptimize(bytes);
    return 0;
  }
};

template <typename T>
std::uint16_t AddRecords(CDskTbl& table, const std::vector<T>& records, std::uint16_t type) {
  const std::uint16_t index = table.Add(static_cast<std::uint32_t>(records.size()), sizeof(T), type);
  std::memcpy(table.Entry(index)->data, records.data(), records.size() * sizeof(T));
  return index;
}

// A table of `nodes` nodes named N00000 ... (every tenth a camera) and `materials`
// materials named M0000 ..., the last one textured 640 x 480 at 24 bits.
void BuildTable(CDskTbl& table, int nodes, int materials) {
  table.Init(64, 64);
  table.directoryEntry = AddRecords(table, std::vector<std::uint32_t>{0}, kEntryTagTable);
  table.cameraEntry = AddRecords(table, std::vector<camera>{MakeCamera("Cam")}, kEntryCameras);
  std::vector<node> list(static_cast<std::size_t>(nodes));
  char name[16];
  for (int i = 0; i < nodes; ++i) {
    std::snprintf(name, sizeof name, "N%05d", i);
    list[i] = MakeNode(name);
    list[i].kind = i % 10 == 0 ? nodekind::camera : nodekind::dummy;
    list[i].link = 0;
  }
  table.nodeEntry = AddRecords(table, list, kEntryNodes);
  std::vector<CMtl> mats(static_cast<std::size_t>(materials));
  for (int i = 0; i < materials; ++i) {
    std::snprintf(name, sizeof name, "M%04d", i);
    mats[i] = MakeMaterial(name);
  }
  CMtl& wall = mats.back();
  wall.flags |= mtlflag::textured;
  wall.bitsPerPixel = 24;
  wall.width = 640;
  wall.height = 480;
  wall.frames = 1;
  wall.pixelEntry = table.Add(1, 640 * 480 * 3, kEntryPixels);
  table.materialEntry = AddRecords(table, mats, kEntryMaterials);
}

// The edits as paths and payloads, on random names.
std::vector<std::pair<std::string, Payload>> Edits() {
  std::mt19937 random(7);
  std::vector<std::pair<std::string, Payload>> edits;
  edits.reserve(kEdits);
  char path[64];
  for (int i = 0; i < kEdits; ++i) {
    const int nodeIndex = static_cast<int>(random() % kNodes), material = static_cast<int>(random() % kMaterials);
    switch (i % 4) {
      case 0:
        std::snprintf(path, sizeof path, ":DATA.NODE.N%05d.POS", nodeIndex);
        edits.emplace_back(path, Payload().vec3(1, 2, 3));
        break;
      case 1:
        std::snprintf(path, sizeof path, ":DATA.NODE.N%05d.HIDE", nodeIndex);
        edits.emplace_back(path, Payload().u8(i & 8));
        break;
      case 2:
        std::snprintf(path, sizeof path, ":DATA.NODE.N%05d.FOV", nodeIndex / 10 * 10);
        edits.emplace_back(path, Payload().f32(40));
        break;
      default:
        std::snprintf(path, sizeof path, ":DATA.MATERIAL.M%04d.TRANSP", material);
        edits.emplace_back(path, Payload().u8(50));
        break;
    }
  }
  return edits;
}

// Seconds to post the messages and deliver them all.
double PostAndDeliver(VXQManager& bus, const std::vector<std::pair<std::string, Payload>>& messages) {
  const auto start = std::chrono::steady_clock::now();
  constexpr std::size_t kBatch = 2000;
  for (std::size_t first = 0; first < messages.size(); first += kBatch) {
    for (std::size_t i = first; i < std::min(messages.size(), first + kBatch); ++i) {
      bus.writePath(messages[i].first.c_str());
      bus.write(messages[i].second.bytes.data(), static_cast<std::uint32_t>(messages[i].second.bytes.size()));
    }
    while (bus.handleMessage() != BUS_E_EMPTY) {
    }
  }
  return SecondsSince(start);
}

void BM_NodeAndMaterialEdits(benchmark::State& state) {
  g_traceLevel = 0;
  const auto edits = Edits();
  for (auto _ : state) {
    CDskTbl table;
    BuildTable(table, kNodes, kMaterials);
    ValidRender render;
    VXQManager editBus;
    auto* scene = new IScene(editBus);  // owned by the bus
    if (scene->Init(0, &render, nullptr, &table).code != 0) {
      state.SkipWithError("the scene was not set up");
      return;
    }
    VXQManager readBus;
    readBus.addStream("DATA", new ReadingStream());
    // A first pass of each warms the rings, the heap and the name index; the best of three
    // passes after it keeps other work on the machine out of the ratio.
    PostAndDeliver(editBus, edits);
    PostAndDeliver(readBus, edits);
    double editing = 1e9, delivering = 1e9;
    for (int pass = 0; pass < 3; ++pass) {
      editing = std::min(editing, PostAndDeliver(editBus, edits));
      delivering = std::min(delivering, PostAndDeliver(readBus, edits));
    }
    state.counters["edit_s"] = editing;
    state.counters["delivery_s"] = delivering;
    state.counters["edit_vs_delivery"] = editing / delivering;
  }
}
BENCHMARK(BM_NodeAndMaterialEdits)->Iterations(1)->Unit(benchmark::kMillisecond);

// 2 x kPictures JPEG files of 640 x 480 in `folder`.
std::vector<std::string> WritePictures(const std::string& folder) {
  std::vector<std::string> files;
  for (int i = 0; i < 2 * kPictures; ++i) {
    std::vector<std::uint8_t> pixels = PhotoLikePixels(640, i);
    CImageBuf image;
    image.width = 640;
    image.height = 480;
    image.bytesPerPixel = 3;
    image.quality = 90;
    image.pixels = pixels.data();
    char name[32];
    std::snprintf(name, sizeof name, "/IMG_%04d.JPG", i + 1);
    files.push_back(folder + name);
    image.SaveToFile(files.back().c_str());
    image.pixels = nullptr;
  }
  return files;
}

// Seconds to map the first n files onto the textured material of a new scene.
double MapPictures(const std::vector<std::string>& files, int n) {
  CDskTbl table;
  BuildTable(table, 10, 2);
  ValidRender render;
  VXQManager bus;
  auto* scene = new IScene(bus);  // owned by the bus
  if (scene->Init(0, &render, nullptr, &table).code != 0) return 0;
  std::vector<std::pair<std::string, Payload>> maps;
  for (int i = 0; i < n; ++i) maps.emplace_back(":DATA.MATERIAL.M0001.MAP", Payload().str(files[i]));
  const double seconds = PostAndDeliver(bus, maps);
  if (table.Records<CMtl>(table.materialEntry)[1].frames != n) return 0;
  return seconds;
}

void BM_MapPictures(benchmark::State& state) {
  g_traceLevel = 0;
  TempFolder folder("live_edits_bench");
  const std::vector<std::string> files = WritePictures(folder.Path());
  for (auto _ : state) {
    MapPictures(files, 2 * kPictures);  // warms the heap for the largest texture
    // The best of three of each keeps other work on the machine out of the ratios.
    double decoding = 1e9, half = 1e9, full = 1e9;
    for (int pass = 0; pass < 3; ++pass) {
      decoding = std::min(decoding, SecondsFor(1, [&] {
                            for (int i = 0; i < kPictures; ++i) {
                              CImageBuf image;
                              image.LoadFromFile(files[i].c_str());
                              benchmark::DoNotOptimize(image.pixels);
                            }
                          }));
      half = std::min(half, MapPictures(files, kPictures));
      full = std::min(full, MapPictures(files, 2 * kPictures));
    }
    if (half == 0 || full == 0) {
      state.SkipWithError("a picture was not mapped");
      return;
    }
    state.counters["decode_s"] = decoding;
    state.counters["map36_s"] = half;
    state.counters["map72_s"] = full;
    state.counters["map_append_growth"] = full / half;
    state.counters["map_vs_decode"] = half / decoding;
  }
}
BENCHMARK(BM_MapPictures)->Iterations(1)->Unit(benchmark::kMillisecond);

// Seconds of `rounds` lookups of each name of a cache holding `count` names of one length.
double LookupSeconds(int count, int rounds) {
  FrameCache cache;
  std::vector<std::string> names;
  char name[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "IMG_%04d.JPG", i + 1);
    names.emplace_back(name);
    cache.Add(names.back());
  }
  return SecondsFor(rounds, [&] {
           for (const std::string& n : names) benchmark::DoNotOptimize(cache.Lookup(n));
         }) /
         (static_cast<double>(rounds) * count);
}

void BM_FrameCacheLookup(benchmark::State& state) {
  for (auto _ : state) {
    const double small = LookupSeconds(10, 20000);
    const double large = LookupSeconds(1000, 200);
    state.counters["lookup_ns_10"] = small * 1e9;
    state.counters["lookup_ns_1000"] = large * 1e9;
    state.counters["lookup_1000_vs_10"] = large / small;
  }
}
BENCHMARK(BM_FrameCacheLookup)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
