// The FILE stream benchmark's scene archives: a mesh-heavy "main.xql" and JPEG textures
// in a private folder, in shapes of about 13, 52 and 208 MB, and their load through FILE
// and the importer, the table taken over from ":MAIN.ATTACH" as the document does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bus/vxq_manager.h"
#include "common/libjpeg_direct.h"
#include "common/main_attach.h"
#include "common/photo_like_pixels.h"
#include "common/scene_record.h"
#include "common/temp_folder.h"
#include "imaging/data_file.h"
#include "scene/importer/imp_vxq.h"
#include "scene/record_file/file_inp.h"
#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"

namespace bench_scene_archive {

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

inline std::string TextureName(int i) { return "tex" + std::to_string(i) + ".jpg"; }

// A photo-like texture, the same on every run.
inline std::vector<std::uint8_t> Texture(int seed) {
  const std::vector<std::uint8_t> rgb = PhotoLikePixels(kTextureSide, seed);
  return LibjpegCompressRgb(rgb.data(), kTextureSide, kTextureSide, 92, /*optimizeCoding=*/false);
}

// Materials with textures, a root node and the shape's meshes below it.
inline std::vector<std::uint8_t> SceneRecords(const SceneShape& shape) {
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

// The scene archive loaded through FILE and the importer on a bus of its own.
inline AnnouncedTable LoadSceneArchive(const std::string& path) {
  VXQManager bus;
  TableSink sink;
  bus.addStream("FILE", new CFileInp);
  bus.addStream("ImpVXQ", CreateImpVXQ());
  bus.addStream("MAIN", &sink, "bench");
  bus.writePath(":FILE.LOAD");
  bus.putString(path.c_str());
  bus.handleMessage();
  while (!sink.table) {
    bus.handleCycle();
    bus.handleMessage();
  }
  bus.deleteStream(&sink);
  return std::move(sink.table);
}

}  // namespace bench_scene_archive
