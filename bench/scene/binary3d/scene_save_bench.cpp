// Saving and loading a binary 3D file of 5,000 nodes, 500,000 faces and 50 MB of
// textures, each beside the least of that work done with zlib and libjpeg in the same
// run: deflating the same record stream and compressing the same textures at JPEG
// quality 90 (save), inflating it and decoding those JPEG files (load). The counter
// vs_reference is our time over the reference's.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/libjpeg_direct.h"
#include "common/photo_like_pixels.h"
#include "common/seconds_for.h"
#include "common/temp_folder.h"
#include "imaging/data_file.h"
#include "scene/table/record_defaults.h"
#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"

namespace {

constexpr int kNodes = 5000;
constexpr int kObjects = 100;
constexpr int kFacesPerObject = 5000;
constexpr int kVerticesPerObject = 2600;
constexpr int kTextures = 16;
constexpr int kTextureSide = 1024;  // 16 x 1024 x 1024 x 3 bytes: 50 MB

using Clock = std::chrono::steady_clock;

// Reserves one table entry of size() records of sizeof(T) bytes and copies the vector into it as
// raw bytes, so T must be a plain record. The returned index is how other records refer to the
// entry.
template <typename T>
std::uint16_t AddRecords(CDskTbl& t, const std::vector<T>& records, std::uint16_t type) {
  const std::uint16_t index = t.Add(std::uint32_t(records.size()), sizeof(T), type);
  std::memcpy(t.Entry(index)->data, records.data(), records.size() * sizeof(T));
  return index;
}

// Works from the bottom up: pixels, vertices and faces are added before the materials and objects
// that store their entry indices, since AddRecords copies those records as they stand at that
// moment.
void BuildScene(CDskTbl& t) {
  t.Init(1024, 1024);
  std::vector<CMtl> materials;
  for (int i = 0; i < kTextures; ++i) {
    const std::vector<std::uint8_t> pixels = PhotoLikePixels(kTextureSide, i);
    const std::uint16_t entry = t.Add(1, std::uint32_t(pixels.size()), kEntryPixels);
    std::memcpy(t.Entry(entry)->data, pixels.data(), pixels.size());
    CMtl m = MakeMaterial(("Texture" + std::to_string(i)).c_str());
    m.flags |= mtlflag::textured;
    m.pixelEntry = entry;
    m.paletteEntry = -1;
    m.width = m.height = kTextureSide;
    m.frames = 1;
    m.bitsPerPixel = 24;
    materials.push_back(m);
  }
  // Comes after the textured materials, at index 16, so the face material f % kTextures (0 to 15)
  // never picks it.
  materials.push_back(MakeBackgroundMaterial("Back"));
  t.materialEntry = AddRecords(t, materials, kEntryMaterials);
  std::vector<object> objects;
  for (int o = 0; o < kObjects; ++o) {
    std::vector<vector3> vertices(kVerticesPerObject);
    // Lays the vertices out as a grid 50 wide and 52 high, one z plane per object: vertex 2599
    // lands at (49, 51, o).
    for (int v = 0; v < kVerticesPerObject; ++v) vertices[v] = {float(v % 50), float(v / 50), float(o)};
    std::vector<face> faces(kFacesPerObject);
    for (int f = 0; f < kFacesPerObject; ++f) {
      faces[f] = {};
      for (int c = 0; c < 3; ++c) {
        // The modulo keeps the corners inside the vertex array. Face 0 uses 0, 51 and 102, while
        // face 2599 wraps to 2599, 50 and 101.
        faces[f].vertex[c] = std::uint16_t((f + c * 51) % kVerticesPerObject);
        faces[f].normal[c] = kNoIndex;
      }
      faces[f].material = std::uint8_t(f % kTextures);
    }
    object obj = MakeObject();
    obj.vertexCount = kVerticesPerObject;
    obj.faceCount = kFacesPerObject;
    obj.vertexEntry = AddRecords(t, vertices, kEntryVertices);
    obj.faceEntry = AddRecords(t, faces, kEntryFaces);
    objects.push_back(obj);
  }
  t.objectEntry = AddRecords(t, objects, kEntryObjects);
  std::vector<node> nodes(kNodes, MakeNode("n"));
  nodes[0] = MakeNode("<World>");
  nodes[0].kind = nodekind::root;
  nodes[0].firstChild = 1;
  for (int i = 1; i < kNodes; ++i) {
    nodes[i].parent = 0;
    // Every node but the root is a child of node 0, chained in index order; node 4999 ends the
    // chain with kNoIndex.
    nodes[i].nextSibling = std::uint16_t(i + 1 < kNodes ? i + 1 : kNoIndex);
    // Nodes 1 to 100 show objects 0 to 99, one each. The later nodes keep the kind MakeNode gave
    // them.
    if (i <= kObjects) {
      nodes[i].kind = nodekind::object;
      nodes[i].link = std::uint16_t(i - 1);
    }
  }
  t.nodeEntry = AddRecords(t, nodes, kEntryNodes);
}

// Reads the record stream back out of the saved file by opening "/.3d" beneath its path. The bytes
// are copied into the string, so they outlive the local CDataFile; a failed open or a null buffer
// gives an empty string.
std::string Member(const std::string& path) {
  CDataFile file((path + "/.3d").c_str());
  if (!file.Open((path + "/.3d").c_str(), CDataFile::kModeRead) || !file.GetBuffer()) return {};
  return std::string(reinterpret_cast<const char*>(file.GetBuffer()), file.GetSize());
}

// Filled by ReferenceSave and read by ReferenceLoad. The inflated size is kept because uncompress
// must be told how much room the output has.
struct Reference {
  std::vector<std::uint8_t> deflated;
  std::vector<std::vector<std::uint8_t>> jpegs;
  uLongf streamBytes = 0;
};

double ReferenceSave(const std::string& stream, const CDskTbl& t, Reference& out) {
  const auto start = Clock::now();
  // compressBound gives the worst-case size, so compress2 has room for any input; it then writes
  // the real length into size, and the buffer is cut to that.
  uLongf size = compressBound(uLong(stream.size()));
  out.deflated.resize(size);
  compress2(out.deflated.data(), &size, reinterpret_cast<const Bytef*>(stream.data()), uLong(stream.size()), 6);
  out.deflated.resize(size);
  out.streamBytes = stream.size();
  out.jpegs.clear();
  for (const CMtl& m : t.Records<CMtl>(t.materialEntry)) {
    if (!(m.flags & mtlflag::textured)) continue;
    out.jpegs.push_back(LibjpegCompressRgb(static_cast<const std::uint8_t*>(t.Entry(m.pixelEntry)->data), kTextureSide,
                                           kTextureSide, 90, false));
  }
  return SecondsSince(start);
}

// Inflates and decodes what ReferenceSave produced, reusing one pixel buffer for all pictures.
// Passing the summed results to DoNotOptimize keeps the decoding from being dropped as unused.
double ReferenceLoad(const Reference& ref) {
  const auto start = Clock::now();
  std::vector<std::uint8_t> stream(ref.streamBytes);
  uLongf size = ref.streamBytes;
  uncompress(stream.data(), &size, ref.deflated.data(), uLong(ref.deflated.size()));
  std::vector<std::uint8_t> pixels;
  std::size_t total = 0;
  for (const auto& jpeg : ref.jpegs) total += LibjpegDecompress(jpeg, pixels);
  benchmark::DoNotOptimize(total);
  return SecondsSince(start);
}

void BM_Save3D(benchmark::State& state) {
  TempFolder folder("scene_save_bench_");
  const std::string path = folder.Path() + "/bench.3d";
  CDskTbl scene;
  BuildScene(scene);
  for (auto _ : state) {
    auto start = Clock::now();
    if (scene.Save(path.c_str(), nullptr) != 1) {
      state.SkipWithError("the save failed");
      break;
    }
    const double ours = SecondsSince(start);
    Reference ref;
    // Member runs before ReferenceSave starts its clock, so reading the file back counts towards
    // neither time.
    const double reference = ReferenceSave(Member(path), scene, ref);
    state.SetIterationTime(ours);
    // Each iteration overwrites the counter, so the reported ratio is the last iteration's, not an
    // average.
    state.counters["vs_reference"] = ours / reference;
  }
}

void BM_Load3D(benchmark::State& state) {
  TempFolder folder("scene_load_bench_");
  const std::string path = folder.Path() + "/bench.3d";
  Reference ref;
  {
    CDskTbl scene;
    BuildScene(scene);
    if (scene.Save(path.c_str(), nullptr) != 1) {
      state.SkipWithError("the save failed");
      return;
    }
    // Called only to fill ref; its time is discarded.
    ReferenceSave(Member(path), scene, ref);
  }
  for (auto _ : state) {
    // A fresh table for each iteration, constructed before the clock starts and destroyed after
    // the time has been taken.
    CDskTbl loaded;
    const auto start = Clock::now();
    if (loaded.Load(path.c_str(), nullptr) != 1) {
      state.SkipWithError("the load failed");
      break;
    }
    const double ours = SecondsSince(start);
    const double reference = ReferenceLoad(ref);
    state.SetIterationTime(ours);
    state.counters["vs_reference"] = ours / reference;
  }
}

}  // namespace

// Manual time makes the benchmark report only the seconds passed to SetIterationTime, which leaves
// the reference work in the same loop out of the result.
BENCHMARK(BM_Save3D)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load3D)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
