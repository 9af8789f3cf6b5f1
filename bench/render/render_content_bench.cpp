// A frame of a loaded scene through the scene bridge and the render plug-in against raw
// OSMesa in the same run: a scene archive of 150,400 faces in 8 objects, 8 materials with 512 x 512
// JPEG textures and 3 lights (no ambient light, no specular highlights), loaded through FILE and the importer and drawn at 640 x 480
// through the scene bridge (Restore, IScene::Render, Blit); the reference draws the same
// runs' triangles from buffer objects, lit beforehand, with the same decoded textures,
// then glFinish and a copy of the picture. Counters: frame_vs_osmesa (time ratio),
// allocations (our code's per frame), osmesa_allocations and reference_osmesa_allocations
// (Mesa's own per frame of each side), faces (drawn per frame). The plug-in is loaded as the program loads it: the scene bridge
// and the plug-in's content are separate modules (each has its own g_sceneResult).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Render/Direct3D/d3d_render.h"
#include "base/trace.h"
#include "common/alternating_frames.h"
#include "common/dx6_reference.h"
#include "common/libjpeg_direct.h"
#include "common/osmesa_reference.h"
#include "common/photo_like_pixels.h"
#include "common/scene_record.h"
#include "common/temp_folder.h"
#include "imaging/data_file.h"
#include "gfx/gfx_image.h"
#include "gfx/gfx_world.h"
#include "gfx/offscreen_windows.h"
#include "platform/shared_library.h"
#include "scene/document/scene_document.h"
#include "scene/record_file/file_inp_records.h"
#include "vxq/dsk_table.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kMaterials = 8, kTextureSide = 512;
// Each object is a grid of kColumns x kRows cells of two faces: 8 x 18,800 faces.
constexpr int kColumns = 100, kRows = 94;
constexpr dx6ref::Vec kLights[] = {{-3, -6, 2}, {3, -7, -1}, {0, -9, 3}};
constexpr float kLightIntensity = 0.45f;

Payload PlacedAt(float x, float y, float z) {
  Payload p;
  for (float v : {1.f, 0.f, 0.f, x, 0.f, 1.f, 0.f, y, 0.f, 0.f, 1.f, z}) p.f32(v);
  return p;
}

void Node(std::vector<std::uint8_t>& out, const std::string& name, const char* type, const std::string& next,
          const std::string& firstChild, const Payload& place) {
  AppendRecord(out, "NODE." + name);
  AppendRecord(out, "TYPE", Payload().str(type));
  AppendRecord(out, "PARENT", Payload().str(name == "<World>" ? "" : "<World>").str(next).str(firstChild));
  AppendRecord(out, "LMAT", place);
}

// A prefix and a number; built by appending (GCC 12 warns wrongly about a literal added
// to a temporary string).
std::string Numbered(const char* prefix, int i) {
  std::string name = prefix;
  name += std::to_string(i);
  return name;
}

std::string ObjectName(int i) { return Numbered("o", i); }

// Object i: a gently waved grid on one of 4 x 2 tiles covering the view of the camera at
// (0, -10, 0), material i, faces counter-clockwise as the camera sees them.
void Grid(std::vector<std::uint8_t>& out, int i) {
  const float x0 = -4.2f + 2.1f * static_cast<float>(i % 4), z1 = 3.2f - 3.2f * static_cast<float>(i / 4);
  Payload vertices, uv, faces;
  vertices.i32((kColumns + 1) * (kRows + 1));
  uv.i32((kColumns + 1) * (kRows + 1));
  for (int r = 0; r <= kRows; ++r) {
    for (int c = 0; c <= kColumns; ++c) {
      const float u = static_cast<float>(c) / kColumns, v = static_cast<float>(r) / kRows;
      const float x = x0 + 2.1f * u, z = z1 - 3.2f * v;
      vertices.vec3(x, 0.3f * std::sin(x * 2.1f) * std::cos(z * 1.7f), z);
      uv.f32(u).f32(v);
    }
  }
  faces.i32(2 * kColumns * kRows);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const int a = r * (kColumns + 1) + c, b = a + 1, d = a + kColumns + 1, e = d + 1;
      // Corners: a top left, b top right, d below a, e below b (z falls with the row).
      faces.u8(i).u8(7).i16(d).i16(e).i16(a);
      faces.u8(i).u8(7).i16(e).i16(b).i16(a);
    }
  }
  Node(out, ObjectName(i), "OBJECT", i + 1 < kMaterials ? ObjectName(i + 1) : "", "", PlacedAt(0, 0, 0));
  AppendRecord(out, "FACE", faces);
  AppendRecord(out, "VERT", vertices);
  AppendRecord(out, "UV", uv);
  AppendRecord(out, "..");
}

std::vector<std::uint8_t> SceneRecords() {
  std::vector<std::uint8_t> out;
  Payload materials, nodes;
  materials.i16(kMaterials);
  for (int i = 0; i < kMaterials; ++i) materials.str(Numbered("m", i));
  AppendRecord(out, "INFO.MATERIAL", materials);
  AppendRecord(out, "INFO.LIGHT", Payload().names({"L0", "L1", "L2"}));
  AppendRecord(out, "INFO.OBJECT", Payload().i16(kMaterials));
  nodes.i16(6 + kMaterials).str("<World>").str("CAM").str("CAM_TARGET").str("L0").str("L1").str("L2");
  for (int i = 0; i < kMaterials; ++i) nodes.str(ObjectName(i));
  AppendRecord(out, "INFO.NODE", nodes);
  AppendRecord(out, "INFO.CAMERA", Payload().names({"CAM"}));
  AppendRecord(out, "INFO.TRACK", Payload().i16(1));
  AppendRecord(out, "CURRENT.CAMERA", Payload().str("CAM"));
  AppendRecord(out, "ENVIRONMENT.AMBIENT", Payload().i32(0));
  AppendRecord(out, "ENVIRONMENT.DIFFUSE", Payload().i32(0x203040));
  for (int i = 0; i < kMaterials; ++i) {
    AppendRecord(out, Numbered("MATERIAL.m", i) + ".MAPNAME", Payload().str(Numbered("tex", i) + ".jpg"));
    AppendRecord(out, Numbered("MATERIAL.m", i) + ".SPECULAR", Payload().i32(0));
  }
  Node(out, "<World>", "DUMMY", "", "CAM", PlacedAt(0, 0, 0));
  AppendRecord(out, "..");
  Node(out, "CAM", "CAMERA", "CAM_TARGET", "", PlacedAt(0, -10, 0));
  AppendRecord(out, "TARGET", Payload().str("CAM_TARGET"));
  AppendRecord(out, "FOV", Payload().f32(45));
  AppendRecord(out, "..");
  Node(out, "CAM_TARGET", "TARGET", "L0", "", PlacedAt(0, 0, 0));
  AppendRecord(out, "..");
  for (int l = 0; l < 3; ++l) {
    const dx6ref::Vec& p = kLights[l];
    Node(out, Numbered("L", l), "LIGHT", l < 2 ? Numbered("L", l + 1) : ObjectName(0), "",
         PlacedAt(float(p.x), float(p.y), float(p.z)));
    AppendRecord(out, "MULT", Payload().f32(kLightIntensity));
    AppendRecord(out, "..");
  }
  for (int i = 0; i < kMaterials; ++i) Grid(out, i);
  return out;
}

// The scene archive in a private folder, and the textures as the reference decodes them.
struct ContentArchive {
  TempFolder folder{"vxq-content-bench-"};
  std::string path = folder.Path() + "/content.vxq";
  std::vector<std::vector<std::uint8_t>> textures;  // R, G, B rows of each material

  bool Write() {
    if (!Member("main.xql", SceneRecords())) return false;
    for (int i = 0; i < kMaterials; ++i) {
      const std::vector<std::uint8_t> rgb = PhotoLikePixels(kTextureSide, i);
      const std::vector<std::uint8_t> jpeg = LibjpegCompressRgb(rgb.data(), kTextureSide, kTextureSide, 90, false);
      if (!Member(Numbered("tex", i) + ".jpg", jpeg)) return false;
      textures.emplace_back();
      LibjpegDecompress(jpeg, textures.back());
    }
    return true;
  }
  bool Member(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    CDataFile file;
    return file.Open((path + "/" + name).c_str(), CDataFile::kModeWrite) &&
           file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size())) == bytes.size() && file.Close() == 0;
  }
};

// The render plug-in loaded as the program loads it, its render object created on
// offscreen windows of the frame's size.
struct Engine {
  SharedLibrary plugin;
  IRender* render = nullptr;
  HWND mainWindow = nullptr, view = nullptr;

  bool Build() {
    gfx::SetWorld(gfx::DefaultWorld());
    if (!plugin.Load("VXQrend.dlr")) return false;
    auto describe = reinterpret_cast<GetRenderDescFunction>(plugin.Symbol(kGetRenderDescExport));
    IRenderDesc* desc = describe ? describe() : nullptr;
    render = desc ? desc->GetRender() : nullptr;
    if (!render) return false;
    mainWindow = gfx::CreateOffscreenWindow(RECT{0, 0, kWidth, kHeight});
    view = gfx::CreateOffscreenWindow(RECT{0, 0, kWidth, kHeight});
    return render->Create(mainWindow, view, 0, 0, 0, 0) == 0;
  }
  // The content of group 0. The plug-in's render object is an ID3DRender; only its inline
  // accessors are used, which read the plug-in's own objects.
  const CSceneStuff* Content() const { return static_cast<ID3DRender*>(render)->Find(0); }
  ~Engine() {
    if (render) render->Destroy();
    if (view) gfx::DestroyOffscreenWindow(view);
    if (mainWindow) gfx::DestroyOffscreenWindow(mainWindow);
  }
};

// OSMesa drawing the runs of the plug-in's meshes: the same vertices and corner order, lit
// once beforehand as the device lights them, with each run's material's picture.
struct Reference {
  OsmesaReference osmesa{kWidth, kHeight};
  std::vector<std::uint32_t> window = std::vector<std::uint32_t>(kWidth * kHeight);

  bool Build(const CSceneStuff& content, const std::vector<std::vector<std::uint8_t>>& pictures) {
    if (!osmesa.Create()) return false;
    osmesa.SetUpScene(OsmesaReference::Multiply(content.View(), content.Projection()));
    std::vector<GLuint> textures;
    for (const std::vector<std::uint8_t>& rgb : pictures)
      textures.push_back(osmesa.AddTexture(kTextureSide, GL_RGB, rgb.data()));
    // Textured materials are drawn white, modulated by their picture.
    dx6ref::Material white;
    white.diffuse = white.ambient = {1, 1, 1, 1};
    std::vector<dx6ref::Light> lights;
    for (const dx6ref::Vec& p : kLights) {
      dx6ref::Light l;
      l.position = p;
      l.color = {kLightIntensity, kLightIntensity, kLightIntensity, 0};
      lights.push_back(l);
    }
    const dx6ref::Color ambient{0, 0, 0, 0};
    for (const auto& mesh : content.Meshes()) {
      for (const MeshRun& run : mesh->runs) {
        std::vector<OsmesaReference::LitVertex> lit;
        for (const MeshVertex& v : run.baseVertices)
          lit.push_back(OsmesaReference::Lit({v.x, v.y, v.z}, {v.nx, v.ny, v.nz}, v.u, v.v, {0, -10, 0}, white,
                                             ambient, lights));
        osmesa.AddRun(lit, run.triangleIndices.data(), run.triangleIndices.size(),
                      run.material < textures.size() ? textures[run.material] : 0);
      }
    }
    return osmesa.Ready();
  }

  std::uint32_t Frame() {
    osmesa.Frame(0x20 / 255.0f, 0x30 / 255.0f, 0x40 / 255.0f);
    std::memcpy(window.data(), osmesa.pixels.data(), window.size() * sizeof(std::uint32_t));
    return window[kHeight / 2 * kWidth + kWidth / 2];
  }
};

void BM_ContentFrame(benchmark::State& state) {
  g_traceLevel = 0;
  ContentArchive archive;
  if (!archive.Write()) {
    state.SkipWithError("cannot write the scene archive");
    return;
  }
  Engine engine;
  Reference reference;
  std::string error;
  if (!engine.Build()) {
    state.SkipWithError("cannot load the render plug-in or create its engine");
    return;
  }
  SceneDocument scene;
  if (!scene.Load(archive.path, error) || !scene.InitView(engine.render, error) || !scene.Frame(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const CSceneStuff* content = engine.Content();
  if (!content || !reference.Build(*content, archive.textures)) {
    state.SkipWithError("cannot set up OSMesa");
    return;
  }
  std::uint32_t faces = 0;
  for (const auto& mesh : content->Meshes())
    for (const MeshRun& run : mesh->runs) faces += run.FaceCount();
  // One more frame each outside the timing: first use of the textures and buffers.
  scene.Frame(error);
  reference.Frame();
  if (const char* folder = std::getenv("VXQ_BENCH_PICTURES")) {
    // Both pictures for a person to compare.
    gfx::SavePng(gfx::ReadWindowImage(engine.view), std::string(folder) + "/content_plugin.png");
    gfx::SavePng(gfx::Image{kWidth, kHeight, reference.window}, std::string(folder) + "/content_osmesa.png");
  }

  bool drawn = true;
  const AlternatingFrames t = TimeAlternating(
      state, [&] { drawn &= scene.Frame(error); }, [&] { benchmark::DoNotOptimize(reference.Frame()); });
  if (!drawn) state.SkipWithError(error.c_str());
  state.counters["frame_vs_osmesa"] = t.Ratio();
  t.ReportAllocations(state, true);
  state.counters["faces"] = faces;
}
BENCHMARK(BM_ContentFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
