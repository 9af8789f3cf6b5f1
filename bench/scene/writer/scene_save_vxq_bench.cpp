// Saving a scene of 5,000 nodes, 500,000 faces and 50 MB of textures as a scene archive,
// beside the floor of that work: deflating the same "main.xql" with zlib and encoding
// the same textures with libjpeg at the same settings as the codec (quality 40,
// optimized Huffman tables). Read the pair as a ratio.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/trace.h"
#include "common/libjpeg_direct.h"
#include "common/photo_like_pixels.h"
#include "common/seconds_for.h"
#include "common/temp_folder.h"
#include "imaging/data_file.h"
#include "scene/writer/scene_writer.h"
#include "vxq/dsk_table.h"
#include "vxq/fixed_text.h"
#include "vxq/scene_records.h"

namespace {

constexpr int kNodes = 5000;
// Must stay below kNodes, since nodes 1 to kObjects each carry one mesh and node 0 is the root.
constexpr int kObjects = 1000;
constexpr int kFacesPerObject = 500;
constexpr int kGrid = 16;  // vertices per side of each object's grid (15 x 15 x 2 faces, repeated)
constexpr int kTextures = 4;
constexpr int kTextureSide = 2048;  // 4 x 12 MB of R, G, B
constexpr int kJpegQuality = 40;

// The scene: textured materials, a root, kObjects meshes on grids and dummies.
struct BenchScene {
  BenchScene() {
    table.Init(16, 1024);
    // One material more than there are textures; the loop below fills the first four, and the last
    // keeps what Add gave it.
    table.materialEntry = table.Add(kTextures + 1, sizeof(CMtl), kEntryMaterials);
    for (int t = 0; t < kTextures; ++t) {
      // The pixels are kept here as well as in the table, so that Reference encodes exactly the
      // images that the save does.
      textures.push_back(PhotoLikePixels(kTextureSide, t));
      const std::uint16_t pixels = table.Add(1, static_cast<std::uint32_t>(textures.back().size()), kEntryPixels);
      std::memcpy(table.Entry(pixels)->data, textures.back().data(), textures.back().size());
      CMtl& m = table.Records<CMtl>(table.materialEntry)[t];
      SetFixedText(m.name, "texture " + std::to_string(t));
      m.flags = 2 | mtlflag::textured;
      m.bitsPerPixel = 24;
      m.width = m.height = kTextureSide;
      m.frames = 1;
      m.pixelEntry = pixels;
    }
    table.timelineEntry = table.Add(1, sizeof(timeline), kEntryTimeline);
    table.fogEntry = table.Add(1, sizeof(fog), kEntryFog);
    table.nodeEntry = table.Add(kNodes, sizeof(node), kEntryNodes);
    table.objectEntry = table.Add(kObjects, sizeof(object), kEntryObjects);
    for (int i = 0; i < kNodes; ++i) {
      node& n = table.Records<node>(table.nodeEntry)[i];
      SetFixedText(n.name, i == 0 ? std::string("<World>") : "node " + std::to_string(i));
      n.kind = i == 0 ? nodekind::root : i <= kObjects ? nodekind::object : nodekind::dummy;
      n.parent = i == 0 ? kNoIndex : 0;
      // The tree is flat: the root's first child is node 1, and the siblings run from there to
      // node 4999, which ends the chain with kNoIndex.
      n.nextSibling = i == 0 || i + 1 == kNodes ? kNoIndex : static_cast<std::uint16_t>(i + 1);
      n.firstChild = i == 0 ? 1 : kNoIndex;
      n.keyEntry = n.hideEntry = kNoIndex;
      // Node i carries object i - 1: node 1 has object 0 and node 1000 has object 999, while the
      // dummies from 1001 on link to nothing.
      n.link = i >= 1 && i <= kObjects ? static_cast<std::uint16_t>(i - 1) : kNoIndex;
    }
    for (int o = 0; o < kObjects; ++o) MakeObject(o);
  }

  // Fills one record of objectEntry, which must already have been added, and adds two entries to
  // the table, one for vertices and one for faces.
  void MakeObject(int o) {
    object& obj = table.Records<object>(table.objectEntry)[o];
    obj.vertexEntry = table.Add(kGrid * kGrid, sizeof(vector3), kEntryVertices);
    obj.faceEntry = table.Add(kFacesPerObject, sizeof(face), kEntryFaces);
    obj.vertexCount = kGrid * kGrid;
    obj.faceCount = kFacesPerObject;
    const auto vertices = table.Records<vector3>(obj.vertexEntry);
    // Vertices are stored row by row, at y * 16 + x, which the corner arithmetic below relies on.
    // The object number shifts x and changes the heights, so the meshes aren't copies of each
    // other.
    for (int y = 0; y < kGrid; ++y)
      for (int x = 0; x < kGrid; ++x) vertices[y * kGrid + x] = {float(x + o), float(y), float((x * y + o) % 7)};
    const auto faces = table.Records<face>(obj.faceEntry);
    for (int f = 0; f < kFacesPerObject; ++f) {
      // Two successive faces share a cell, and the 225 cells run out after 450 faces, so faces 450
      // to 499 repeat the first 50. Face 449 lies in cell 224, where a = 238 and d = 255, the last
      // vertex.
      const int cell = (f / 2) % ((kGrid - 1) * (kGrid - 1));
      const int x = cell % (kGrid - 1), y = cell / (kGrid - 1);
      const int a = y * kGrid + x, b = a + 1, c = a + kGrid, d = c + 1;
      face& t = faces[f];
      // The two triangles split the cell along the diagonal from a to d and wind the same way.
      const int corners[2][3] = {{a, b, d}, {a, d, c}};
      for (int k = 0; k < 3; ++k) {
        const int v = corners[f % 2][k];
        t.vertex[k] = static_cast<std::uint16_t>(v);
        // Column and row 0 to 15 are scaled to the range 0 to 65535, so each mesh spans the whole
        // range; column 5 gives 5 * 65535 / 15 = 21845.
        t.uv[2 * k] = float(v % kGrid) * 65535 / (kGrid - 1);
        t.uv[2 * k + 1] = float(v / kGrid) * 65535 / (kGrid - 1);
      }
      // The materials were filled in texture order, so this index picks a textured one, and each
      // texture serves 250 objects.
      t.material = static_cast<std::uint8_t>(o % kTextures);
      t.smoothing = 1;
    }
  }

  CDskTbl table;
  std::vector<std::vector<std::uint8_t>> textures;
};

// Built on the first call and shared by both benchmarks, which call it before their timed loops,
// so its construction is never timed.
BenchScene& Scene() {
  static BenchScene scene;
  return scene;
}

// The floor: "main.xql" deflated as the archive does, the textures encoded by libjpeg.
void Reference(const std::vector<std::uint8_t>& records, const BenchScene& scene) {
  // The worst-case size leaves compress2 room even for data that doesn't shrink; the call then
  // overwrites size with the deflated length.
  uLongf size = compressBound(static_cast<uLong>(records.size()));
  std::vector<std::uint8_t> deflated(size);
  compress2(deflated.data(), &size, records.data(), static_cast<uLong>(records.size()), 6);
  benchmark::DoNotOptimize(deflated.data());
  for (const auto& rgb : scene.textures) {
    benchmark::DoNotOptimize(LibjpegCompressRgb(rgb.data(), kTextureSide, kTextureSide, kJpegQuality, true));
  }
}

// Serializes the scene's records in memory, so the reference deflates real record data without
// timing how it is produced.
std::vector<std::uint8_t> RecordBytes(BenchScene& scene) {
  g_textureFolder.clear();
  CDataFile file("");
  file.Reopen(CDataFile::kModeWrite);
  WriteSceneRecords(&file, &scene.table);
  // Copies the bytes while the file object still exists, so the result doesn't depend on its
  // buffer. The two pointers select the vector's range constructor.
  return {file.GetBuffer(), file.GetBuffer() + file.GetSize()};
}

void BM_SaveVxq(benchmark::State& state) {
  g_traceLevel = 0;
  BenchScene& scene = Scene();
  TempFolder folder("vxq_save_bench_");
  const std::string path = folder.Path() + "/scene.vxq";
  for (auto _ : state) {
    if (SaveSceneArchive(scene.table, path.c_str()) != 1) state.SkipWithError("the save failed");
  }
  // Taken after the timed loop, so that building the reference's input doesn't count towards the
  // save.
  const std::vector<std::uint8_t> records = RecordBytes(scene);
  constexpr int kRepeats = 2;
  // Both sides run the same number of repeats, so the totals divide directly. The save also
  // serializes the records and writes the archive to the temporary folder, while the reference
  // works purely in memory.
  const double save = SecondsFor(kRepeats, [&] { SaveSceneArchive(scene.table, path.c_str()); });
  const double floor = SecondsFor(kRepeats, [&] { Reference(records, scene); });
  state.counters["ratio_to_reference"] = save / floor;
  state.counters["main_xql_bytes"] = static_cast<double>(records.size());
}
BENCHMARK(BM_SaveVxq)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SaveVxq_Reference(benchmark::State& state) {
  BenchScene& scene = Scene();
  const std::vector<std::uint8_t> records = RecordBytes(scene);
  for (auto _ : state) Reference(records, scene);
}
BENCHMARK(BM_SaveVxq_Reference)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
