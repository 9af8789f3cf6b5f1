// A frame of a loaded scene through the scene bridge and the render plug-in against raw
// OSMesa in the same run: a scene archive of 150,400 faces in 8 objects, 8 materials with 512 x 512
// JPEG textures and 3 lights (no ambient light, no specular highlights), loaded through FILE and the importer and drawn at 640 x 480
// through the scene bridge (Restore, IScene::Render, Blit); the reference draws the same
// runs' triangles from buffer objects, lit beforehand, with the same decoded textures,
// then glFinish and a copy of the picture. Counters: frame_vs_osmesa (time ratio),
// allocations (our code's per frame), osmesa_allocations and reference_osmesa_allocations
// (Mesa's own per frame of each side), faces (drawn per frame). The plug-in is loaded as the program loads it: the scene bridge
// and the plug-in's content are separate modules (each has its own g_sceneResult).
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>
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
#include "common/photo_like_pixels.h"
#include "common/payload.h"
#include "common/temp_folder.h"
#include "imaging/data_file.h"
#include "platform/gfx/gfx_image.h"
#include "platform/gfx/gfx_world.h"
#include "platform/gfx/offscreen_windows.h"
#include "platform/shared_library.h"
#include "render/tools/offscreen_scene.h"
#include "scene/record_file/file_inp_records.h"
#include "vxq/dsk_table.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kMaterials = 8, kTextureSide = 512;
// Each object is a grid of kColumns x kRows cells of two faces: 8 x 18,800 faces.
constexpr int kColumns = 100, kRows = 94;
constexpr dx6ref::Vec kLights[] = {{-3, -6, 2}, {3, -7, -1}, {0, -9, 3}};
constexpr float kLightIntensity = 0.45f;

void Record(std::vector<std::uint8_t>& out, const std::string& tag, const Payload& payload = {}) {
  AppendSceneRecord(out, tag, payload.bytes.data(), static_cast<std::int32_t>(payload.bytes.size()));
}

Payload PlacedAt(float x, float y, float z) {
  Payload p;
  for (float v : {1.f, 0.f, 0.f, x, 0.f, 1.f, 0.f, y, 0.f, 0.f, 1.f, z}) p.f32(v);
  return p;
}

void Node(std::vector<std::uint8_t>& out, const std::string& name, const char* type, const std::string& next,
          const std::string& firstChild, const Payload& place) {
  Record(out, "NODE." + name);
  Record(out, "TYPE", Payload().str(type));
  Record(out, "PARENT", Payload().str(name == "<World>" ? "" : "<World>").str(next).str(firstChild));
  Record(out, "LMAT", place);
}

std::string ObjectName(int i) { return "o" + std::to_string(i); }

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
  Record(out, "FACE", faces);
  Record(out, "VERT", vertices);
  Record(out, "UV", uv);
  Record(out, "..");
}

std::vector<std::uint8_t> SceneRecords() {
  std::vector<std::uint8_t> out;
  Payload materials, nodes;
  materials.i16(kMaterials);
  for (int i = 0; i < kMaterials; ++i) materials.str("m" + std::to_string(i));
  Record(out, "INFO.MATERIAL", materials);
  Record(out, "INFO.LIGHT", Payload().names({"L0", "L1", "L2"}));
  Record(out, "INFO.OBJECT", Payload().i16(kMaterials));
  nodes.i16(6 + kMaterials).str("<World>").str("CAM").str("CAM_TARGET").str("L0").str("L1").str("L2");
  for (int i = 0; i < kMaterials; ++i) nodes.str(ObjectName(i));
  Record(out, "INFO.NODE", nodes);
  Record(out, "INFO.CAMERA", Payload().names({"CAM"}));
  Record(out, "INFO.TRACK", Payload().i16(1));
  Record(out, "CURRENT.CAMERA", Payload().str("CAM"));
  Record(out, "ENVIRONMENT.AMBIENT", Payload().i32(0));
  Record(out, "ENVIRONMENT.DIFFUSE", Payload().i32(0x203040));
  for (int i = 0; i < kMaterials; ++i) {
    Record(out, "MATERIAL.m" + std::to_string(i) + ".MAPNAME", Payload().str("tex" + std::to_string(i) + ".jpg"));
    Record(out, "MATERIAL.m" + std::to_string(i) + ".SPECULAR", Payload().i32(0));
  }
  Node(out, "<World>", "DUMMY", "", "CAM", PlacedAt(0, 0, 0));
  Record(out, "..");
  Node(out, "CAM", "CAMERA", "CAM_TARGET", "", PlacedAt(0, -10, 0));
  Record(out, "TARGET", Payload().str("CAM_TARGET"));
  Record(out, "FOV", Payload().f32(45));
  Record(out, "..");
  Node(out, "CAM_TARGET", "TARGET", "L0", "", PlacedAt(0, 0, 0));
  Record(out, "..");
  for (int l = 0; l < 3; ++l) {
    const dx6ref::Vec& p = kLights[l];
    Node(out, "L" + std::to_string(l), "LIGHT", l < 2 ? "L" + std::to_string(l + 1) : ObjectName(0), "",
         PlacedAt(float(p.x), float(p.y), float(p.z)));
    Record(out, "MULT", Payload().f32(kLightIntensity));
    Record(out, "..");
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
      if (!Member("tex" + std::to_string(i) + ".jpg", jpeg)) return false;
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

std::uint32_t Byte(double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// a x b of two row-vector matrices.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX out{};
  const float* x = &a._11;
  const float* y = &b._11;
  float* o = &out._11;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      o[i * 4 + j] = x[i * 4] * y[j] + x[i * 4 + 1] * y[4 + j] + x[i * 4 + 2] * y[8 + j] + x[i * 4 + 3] * y[12 + j];
  return out;
}

// OSMesa drawing the runs of the plug-in's meshes: the same vertices and corner order, lit
// once beforehand as the device lights them, with each run's material's picture.
struct Reference {
  OSMesaContext context = nullptr;
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kWidth * kHeight);
  std::vector<std::uint32_t> window = std::vector<std::uint32_t>(kWidth * kHeight);
  struct Draw {
    GLuint vertices, indices, texture;
    GLsizei count;
  };
  std::vector<Draw> draws;
  std::vector<GLuint> textures;

  struct LitVertex {
    float x, y, z;
    std::uint32_t diffuse, specular;
    float u, v;
  };

  bool Build(const CSceneStuff& content, const std::vector<std::vector<std::uint8_t>>& pictures) {
    context = OSMesaCreateContextExt(OSMESA_BGRA, 16, 0, 0, nullptr);
    if (!context || !OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, kWidth, kHeight)) return false;
    OSMesaPixelStore(OSMESA_Y_UP, 0);
    glViewport(0, 0, kWidth, kHeight);
    // World to OpenGL clip space: the view and projection, then the viewport's clip volume
    // (x -1..1, y -0.75..0.75) onto the target, top row first.
    D3DMATRIX toGl{};
    toGl._11 = 1;
    toGl._22 = 1 / 0.75f;
    toGl._33 = 2;
    toGl._43 = -1;
    toGl._44 = 1;
    const D3DMATRIX clip = Multiply(Multiply(content.View(), content.Projection()), toGl);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&clip._11);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glEnable(GL_COLOR_SUM);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    for (const std::vector<std::uint8_t>& rgb : pictures) {
      GLuint texture = 0;
      glGenTextures(1, &texture);
      glBindTexture(GL_TEXTURE_2D, texture);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSide, kTextureSide, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      textures.push_back(texture);
    }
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
        std::vector<LitVertex> lit;
        for (const MeshVertex& v : run.baseVertices) {
          const auto c = dx6ref::LightVertex({v.x, v.y, v.z}, {v.nx, v.ny, v.nz}, {0, -10, 0}, white, ambient, lights, true);
          lit.push_back({v.x, v.y, v.z,
                         0xFF000000u | (Byte(c.diffuse.r) << 16) | (Byte(c.diffuse.g) << 8) | Byte(c.diffuse.b),
                         (Byte(c.specular.r) << 16) | (Byte(c.specular.g) << 8) | Byte(c.specular.b), v.u, v.v});
        }
        GLuint buffers[2];
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(lit.size() * sizeof(LitVertex)), lit.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(run.triangleIndices.size() * 2), run.triangleIndices.data(),
                     GL_STATIC_DRAW);
        const GLuint texture = run.material < textures.size() ? textures[run.material] : 0;
        draws.push_back({buffers[0], buffers[1], texture, GLsizei(run.triangleIndices.size())});
      }
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    return glGetError() == GL_NO_ERROR && !draws.empty();
  }

  std::uint32_t Frame() {
    OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, kWidth, kHeight);
    glClearColor(0x20 / 255.0f, 0x30 / 255.0f, 0x40 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const Draw& d : draws) {
      glBindTexture(GL_TEXTURE_2D, d.texture);
      glBindBuffer(GL_ARRAY_BUFFER, d.vertices);
      glVertexPointer(3, GL_FLOAT, sizeof(LitVertex), reinterpret_cast<void*>(offsetof(LitVertex, x)));
      glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(LitVertex), reinterpret_cast<void*>(offsetof(LitVertex, diffuse)));
      glSecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(LitVertex),
                              reinterpret_cast<void*>(offsetof(LitVertex, specular)));
      glTexCoordPointer(2, GL_FLOAT, sizeof(LitVertex), reinterpret_cast<void*>(offsetof(LitVertex, u)));
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.indices);
      glDrawElements(GL_TRIANGLES, d.count, GL_UNSIGNED_SHORT, nullptr);
    }
    glFinish();
    std::memcpy(window.data(), pixels.data(), pixels.size() * sizeof(std::uint32_t));
    return window[kHeight / 2 * kWidth + kWidth / 2];
  }

  ~Reference() {
    if (context) OSMesaDestroyContext(context);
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
  OffscreenScene scene;
  if (!scene.Load(archive.path, error) || !scene.Init(engine.render, error) || !scene.Frame(error)) {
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
