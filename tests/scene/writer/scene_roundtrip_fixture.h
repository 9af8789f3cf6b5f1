// A real bus with the FILE stream, the importer and a document that takes the tables
// they announce; a test scene with every kind of record as a scene archive; and the
// comparison of a table with the one its saved archive loads back to.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/matrix_near.h"
#include "scene/importer/imp_vxq.h"
#include "scene/importer/importer_fixture.h"
#include "scene/record_file/file_stream_fixture.h"
#include "vxq/fixed_text.h"

// The document's side of ":MAIN.ATTACH": keeps every table announced.
class TableKeeper : public BusStream {
 public:
  int onMessage() override {
    if (std::string(manager->path->get(0, MessagePath::kJoinedTail)) == "MAIN.ATTACH")
      tables.emplace_back(BusGetPointer<CDskTbl>(*manager));
    return 0;
  }
  std::vector<AnnouncedTable> tables;
};

using SceneRecordList = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

inline int Shell(const std::string& command) { return std::system(command.c_str()); }

// 0x00RRGGBB as the importer reads colours.
inline Payload Colour(int r, int g, int b) { return Payload().i32((r << 16) | (g << 8) | b); }

inline Payload Parent(const char* parent, const char* next, const char* child) {
  return Payload().str(parent).str(next).str(child);
}

inline Payload At(float x, float y, float z) {
  matrix m;
  m.Identity();
  m.SetTranslation({x, y, z});
  return Payload().raw(m);
}

// A scene with a colour-keyed 8-bit texture (100 x 60), a 32-bit texture with its alpha
// mask (200 x 100), an untextured material, a background picture, a camera with its
// target, a spot light with a range, an animated object with a hide track, locks and a
// pivot, a strip mesh drawn as wireframe, and dotted node names.
inline SceneRecordList TestScene() {
  return {
      {"INFO.MATERIAL", Payload().names({"keyed", "Alpha Map", "plain"}).bytes},
      {"INFO.LIGHT", Payload().names({"spot"}).bytes},
      {"INFO.OBJECT", Payload().i16(2).bytes},
      {"INFO.NODE", Payload().names({"<World>", "cam", "cam.target", "spot", "spot.aim", "box.lid", "strip"}).bytes},
      {"INFO.CAMERA", Payload().names({"cam"}).bytes},
      {"INFO.TRACK", Payload().i16(10).bytes},
      {"CURRENT.NODE", Str("box.lid").bytes},
      {"CURRENT.CAMERA", Str("cam").bytes},
      {"CURRENT.FRAME", Payload().i16(3).bytes},
      {"ENVIRONMENT.MAP", Str("sky.jpg").bytes},
      {"ENVIRONMENT.DIFFUSE", Colour(10, 20, 30).bytes},
      {"ENVIRONMENT.AMBIENT", Colour(40, 50, 60).bytes},
      {"MATERIAL.keyed", {}},
      {"MAPNAME", Str("keyed.gif").bytes},
      {"ALPHA", Payload().u8(1).bytes},
      {"DIFFUSE", Colour(200, 100, 50).bytes},
      {"..", {}},
      {"MATERIAL.Alpha Map", {}},
      {"MAPNAME", Str("rgba.jpg").bytes},
      {"ALPHA", Payload().u8(1).bytes},
      {"..", {}},
      {"MATERIAL.plain", {}},
      {"AMBIENT", Colour(1, 2, 3).bytes},
      {"DIFFUSE", Colour(4, 5, 6).bytes},
      {"SPECULAR", Colour(7, 8, 9).bytes},
      {"SELF", Payload().u8(10).bytes},
      {"POWER", Payload().u8(20).bytes},
      {"REFLECT", Payload().u8(255).bytes},
      {"TRANSP", Payload().u8(128).bytes},
      {"..", {}},
      {"NODE.<World>", {}},
      {"TYPE", Str("DUMMY").bytes},
      {"PARENT", Parent("", "", "cam").bytes},
      {"..", {}},
      {"NODE.cam", {}},
      {"TYPE", Str("CAMERA").bytes},
      {"TARGET", Str("cam.target").bytes},
      {"PARENT", Parent("<World>", "cam.target", "").bytes},
      {"FOV", Payload().f32(50).bytes},
      {"LMAT", At(0, -10, 2).bytes},
      {"..", {}},
      {"NODE.cam.target", {}},
      {"TYPE", Str("TARGET").bytes},
      {"PARENT", Parent("<World>", "spot", "").bytes},
      {"LMAT", At(0, 0, 1).bytes},
      {"...", {}},
      {"NODE.spot", {}},
      {"TYPE", Str("LIGHT").bytes},
      {"TARGET", Str("spot.aim").bytes},
      {"PARENT", Parent("<World>", "spot.aim", "").bytes},
      {"RANGE", Payload().f32(2).f32(50).bytes},
      {"MULT", Payload().f32(1.5f).bytes},
      {"LMAT", At(5, 5, 5).bytes},
      {"..", {}},
      {"NODE.spot.aim", {}},
      {"TYPE", Str("DUMMY").bytes},
      {"PARENT", Parent("<World>", "box.lid", "").bytes},
      {"LMAT", At(1, 1, 0).bytes},
      {"...", {}},
      {"NODE.box.lid", {}},
      {"TYPE", Str("OBJECT").bytes},
      {"PARENT", Parent("<World>", "strip", "").bytes},
      {"LMAT", At(0, 0, 0).bytes},
      {"TMOV", Payload().i16(3).i16(0).vec3(0, 0, 0).i16(4).vec3(4, 0, 0).i16(9).vec3(4, 5, 0).bytes},
      {"TROT", Payload().i16(2).i16(0).vec3(0, 0, 0).i16(9).vec3(0, 0, 90).bytes},
      {"THIDE", Payload().i16(2).i16(2).u8(1).i16(5).u8(0).bytes},
      {"LOCK", {}},
      {"ROT", Payload().u8(5).bytes},
      {"POS", Payload().u8(1).bytes},
      {".", {}},
      {"PIVOT", Payload().vec3(0.5f, 0, 0).bytes},
      {"FACE", Payload().i32(2).u8(0).u8(7).i16(0).i16(1).i16(2).u8(1).u8(7).i16(0).i16(2).i16(3).bytes},
      {"VERT", Payload().i32(4).vec3(0, 0, 0).vec3(2, 0, 0).vec3(2, 3, 0).vec3(0, 3, -1.5f).bytes},
      {"UV", Payload().i32(4).f32(0).f32(0).f32(1).f32(0).f32(1).f32(1).f32(0).f32(0.25f).bytes},
      {"NORMAL", Payload().i32(2).u8(32).u8(31).bytes},
      {"...", {}},
      {"NODE.strip", {}},
      {"TYPE", Str("OBJECT").bytes},
      {"PARENT", Parent("<World>", "", "").bytes},
      {"LMAT", At(0, 2, 0).bytes},
      {"STRIP", Payload().i32(6).u8(2).u8(0).u8(1).u8(2).u8(3).u8(4).u8(5).bytes},
      {"VERT", Payload().i32(6).vec3(0, 0, 0).vec3(1, 0, 0).vec3(0, 1, 0).vec3(1, 1, 0.5f).vec3(0, 2, 0).vec3(1, 2, 7).bytes},
      {"SMOOTH", Payload().u8(1).bytes},
      {"WIRE", Payload().u8(1).bytes},
      {"..", {}},
  };
}

class SceneRoundTrip : public FileStreamFixture {
 protected:
  SceneRoundTrip() {
    g_viewItems.clear();
    EXPECT_EQ(bus->addStream("ImpVXQ", CreateImpVXQ()), 0);
    EXPECT_EQ(bus->addStream("MAIN", keeper.get(), "test"), 0);
  }
  ~SceneRoundTrip() override {
    bus.reset();
    g_viewItems.clear();
  }

  // Loads a scene through FILE and the importer; the table announced, or null.
  CDskTbl* Load(const std::string& path) {
    const std::size_t before = keeper->tables.size();
    command(":FILE.LOAD", {path});
    deliver();
    for (int i = 0; i < 20 && keeper->tables.size() == before; ++i) cycle();
    return keeper->tables.size() > before ? keeper->tables.back().get() : nullptr;
  }

  // The test scene as an archive made by Info-ZIP zip, its pictures made by ImageMagick.
  std::string MakeTestArchive() {
    const std::string folder = scratch("source");
    std::filesystem::create_directories(folder);
    RecordBytes records;
    for (const auto& [tag, data] : TestScene()) records.record(tag, data);
    WriteFile(folder + "/main.xql", records.bytes);
    const std::string in = "cd '" + folder + "' && ";
    EXPECT_EQ(Shell(in + "convert -size 100x60 gradient:red-blue -colors 16 keyed.gif"), 0);
    EXPECT_EQ(Shell(in + "convert -size 200x100 gradient:green-yellow rgba.jpg"), 0);
    EXPECT_EQ(Shell(in + "convert -size 200x100 xc:white -fill black -draw 'rectangle 0,0 99,99' -type Grayscale rgba.gif"), 0);
    EXPECT_EQ(Shell(in + "convert -size 40x30 gradient:white-navy sky.jpg"), 0);
    const std::string archive = scratch("source.vxq");
    EXPECT_EQ(Shell(in + "zip -q '" + archive + "' main.xql keyed.gif rgba.jpg rgba.gif sky.jpg"), 0);
    return archive;
  }

  std::unique_ptr<TableKeeper> keeper = std::make_unique<TableKeeper>();
};

// One face as a comparable value: its material, and per corner the position and UV.
struct FaceCorners {
  std::uint8_t material;
  std::array<vector3, 3> position;
  std::array<float, 6> uv;
};

inline std::vector<FaceCorners> WorldFaces(const CDskTbl& table, const object& obj) {
  std::vector<FaceCorners> out;
  const auto vertices = table.Records<vector3>(obj.vertexEntry);
  for (const face& f : table.Records<face>(obj.faceEntry).first(obj.faceCount)) {
    FaceCorners c{f.material, {}, {}};
    for (int k = 0; k < 3; ++k) c.position[k] = vertices[f.vertex[k]];
    for (int k = 0; k < 6; ++k) c.uv[k] = f.uv[k];
    out.push_back(c);
  }
  return out;
}

inline float LargestCoordinate(const std::vector<FaceCorners>& faces) {
  float largest = 0;
  for (const FaceCorners& f : faces)
    for (const vector3& v : f.position) largest = std::max({largest, std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
  return largest;
}

// Whether the two lists hold the same faces in any order: material equal, corner
// positions and UVs within their tolerances.
inline bool SameFaceSets(std::vector<FaceCorners> a, std::vector<FaceCorners> b, float positionTolerance,
                         float uvTolerance) {
  if (a.size() != b.size()) return false;
  const auto near = [&](const FaceCorners& x, const FaceCorners& y) {
    if (x.material != y.material) return false;
    for (int k = 0; k < 3; ++k) {
      if ((x.position[k] - y.position[k]).SumAbs() > 3 * positionTolerance) return false;
    }
    for (int k = 0; k < 6; ++k) {
      if (std::fabs(x.uv[k] - y.uv[k]) > uvTolerance) return false;
    }
    return true;
  };
  for (const FaceCorners& x : a) {
    const auto match = std::find_if(b.begin(), b.end(), [&](const FaceCorners& y) { return near(x, y); });
    if (match == b.end()) return false;
    b.erase(match);
  }
  return true;
}
