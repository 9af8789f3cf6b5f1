// The graphics layer against raw OSMesa. A frame of the layer is Clear2, BeginScene, the
// grid's indexed draws (lit on the CPU each frame), EndScene and a one-pixel Lock; the
// reference draws the same vertices, lit beforehand, from buffer objects with the same
// texture and states, then glFinish. Counters per grid: layer_vs_osmesa (time ratio),
// max_channel_diff (between both pictures), allocations (our code's in the layer's timed
// frames), osmesa_allocations and reference_osmesa_allocations (Mesa's own in the layer's
// and in the reference's frames: llvmpipe allocates for every frame it draws).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/alternating_frames.h"
#include "common/dx6_reference.h"
#include "common/osmesa_reference.h"
#include "gfx/d3d.h"
#include "gfx/gfx_image.h"
#include "gfx/gfx_world.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kTextureSide = 256;
constexpr double kFov = 1.0471975511965976, kNear = 1, kFar = 100;
// Vertices per draw stay within 16-bit indices.
constexpr int kMaxBandVertices = 60000;

// The field order is that of D3DFVF_VERTEX: position, normal, one pair of texture coordinates. The
// layer is handed these structs as they are, so adding or moving a field breaks its draws.
struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};

// A gently sloped grid covering the view, in bands of rows that each fit one draw.
struct Grid {
  std::vector<std::vector<Vertex>> vertices;
  std::vector<std::vector<WORD>> indices;
};

// `triangles` must be at least 2, or `columns` becomes 0 and the next division fails. The result
// is rounded down to whole rows and columns, so a grid can hold slightly fewer triangles than
// asked.
Grid MakeGrid(int triangles) {
  // Two triangles make a cell, and columns to rows go 4 to 3 like the picture. For 20000:
  // sqrt(10000 * 4 / 3) = 115 columns, 10000 / 115 = 86 rows, which is 19780 triangles.
  const int columns = static_cast<int>(std::sqrt(triangles / 2.0 * 4 / 3));
  const int rows = triangles / 2 / columns;
  // A band of n rows needs n + 1 rows of vertices, hence the - 1. With 365 columns: 60000 / 366 -
  // 1 = 162 rows, so 163 * 366 = 59658 vertices.
  const int bandRows = std::max(1, kMaxBandVertices / (columns + 1) - 1);
  Grid grid;
  for (int top = 0; top < rows; top += bandRows) {
    const int bottom = std::min(rows, top + bandRows);
    std::vector<Vertex> vertices;
    std::vector<WORD> indices;
    // The bottom row is included, so neighbouring bands each hold a copy of the row they share.
    // `v` counts over the whole grid, which gives both copies the same position and leaves no
    // seam.
    for (int r = top; r <= bottom; ++r)
      for (int c = 0; c <= columns; ++c) {
        const float u = static_cast<float>(c) / columns, v = static_cast<float>(r) / rows;
        // The half extents 3.2 and 2.4 reach just past the view's edges even at the far side: at z
        // = 5.5 the projection shows x up to about 3.18 and y up to about 2.38.
        const float x = (u * 2 - 1) * 3.2f, y = (1 - v * 2) * 2.4f, z = 5 + 0.5f * u;
        // Texture coordinates run to 4, so the picture repeats four times each way and relies on
        // wrapping in both renderers.
        vertices.push_back({x, y, z, -0.1f, 0.05f, -1, u * 4, v * 4});
      }
    for (int r = 0; r < bottom - top; ++r)
      for (int c = 0; c < columns; ++c) {
        // Indices count from the band's own first vertex. With 115 columns the first cell is a =
        // 0, b = 1, d = 116, e = 117. Both triangles run clockwise as the eye sees them; the other
        // winding would be culled.
        const int a = r * (columns + 1) + c, b = a + 1, d = a + columns + 1, e = d + 1;
        indices.insert(indices.end(), {WORD(a), WORD(b), WORD(d), WORD(d), WORD(b), WORD(e)});
      }
    grid.vertices.push_back(std::move(vertices));
    grid.indices.push_back(std::move(indices));
  }
  return grid;
}

std::vector<std::uint32_t> Checkerboard() {
  std::vector<std::uint32_t> texels(kTextureSide * kTextureSide);
  for (int y = 0; y < kTextureSide; ++y)
    for (int x = 0; x < kTextureSide; ++x)
      texels[y * kTextureSide + x] = ((x / 32 + y / 32) % 2) ? 0xFFE0C080 : 0xFF6080C0;
  return texels;
}

dx6ref::Material Material() {
  dx6ref::Material m;
  m.diffuse = {0.9, 0.9, 0.9, 1};
  m.ambient = {1, 1, 1, 1};
  m.specular = {0.5, 0.5, 0.5, 1};
  m.power = 20;
  return m;
}

std::vector<dx6ref::Light> Lights() {
  dx6ref::Light a, b;
  a.position = {-2, 1, 2};
  a.color = {0.8, 0.6, 0.4, 0};
  a.range = 20;
  b.position = {3, -1, 1};
  b.color = {0.3, 0.5, 0.7, 0};
  b.range = 20;
  b.attenuation0 = 0.5;
  b.attenuation1 = 0.5;
  return {a, b};
}

const dx6ref::Color kAmbient{0.2, 0.2, 0.2, 0};

D3DCOLORVALUE Value(const dx6ref::Color& c) {
  return {float(c.r), float(c.g), float(c.b), float(c.a)};
}

// The engine's projection and the viewport's mapping onto the whole 640 x 480 target.
D3DMATRIX Projection() {
  // `c` is the cotangent of half the angle, about 1.732, and `q` about 1.0101. View z goes into w
  // through _34, so depth after the division is q * (z - 1) / z: 0 at the near plane and 1 at z =
  // 100.
  const float c = float(std::cos(kFov / 2) / std::sin(kFov / 2)), q = float(1 / (1 - kNear / kFar));
  D3DMATRIX m{};
  m._11 = c;
  m._22 = c;
  m._33 = q;
  m._34 = 1;
  m._43 = float(-q * kNear);
  return m;
}

// The layer: device, viewport, material, lights and texture on a 32-bit target.
struct Layer {
  // Each non-null pointer owns one reference, given back in the destructor. They start as null so
  // that a Build that stops half way can still be cleaned up.
  IDirectDraw4* dd = nullptr;
  IDirect3D3* d3d = nullptr;
  IDirectDrawSurface4* target = nullptr;
  IDirectDrawSurface4* z = nullptr;
  IDirectDrawSurface4* textureSurface = nullptr;
  IDirect3DTexture2* texture = nullptr;
  IDirect3DDevice3* device = nullptr;
  IDirect3DViewport3* viewport = nullptr;
  IDirect3DMaterial3* material = nullptr;
  std::vector<IDirect3DLight*> lights;

  bool Build(const std::vector<std::uint32_t>& texels) {
    gfx::SetWorld(gfx::DefaultWorld());
    IDirectDraw* first = nullptr;
    if (DirectDrawCreate(nullptr, &first, nullptr) != DD_OK) return false;
    // `dd` holds a reference of its own, so the first interface can go at once.
    first->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd));
    first->Release();
    if (!dd || dd->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&d3d)) != S_OK) return false;
    DDSURFACEDESC2 d{};
    d.dwSize = DDSURFACEDESC2_SIZE;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = kWidth;
    d.dwHeight = kHeight;
    d.ddpfPixelFormat = gfx::RgbFormat(32);
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY;
    if (dd->CreateSurface(&d, &target, nullptr) != DD_OK) return false;
    // The description is reused with its width and height unchanged, since the depth buffer has to
    // match the target. It is attached before CreateDevice, which takes the depth buffer it finds
    // on the target.
    d.ddpfPixelFormat = gfx::ZFormat(16);
    d.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY;
    if (dd->CreateSurface(&d, &z, nullptr) != DD_OK || target->AddAttachedSurface(z) != DD_OK) return false;
    d.dwWidth = d.dwHeight = kTextureSide;
    d.ddpfPixelFormat = gfx::RgbFormat(32);
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
    if (dd->CreateSurface(&d, &textureSurface, nullptr) != DD_OK) return false;
    DDSURFACEDESC2 locked{};
    locked.dwSize = DDSURFACEDESC2_SIZE;
    textureSurface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr);
    // Rows are placed by the surface's pitch, which may be longer than the 1024 bytes of a row.
    for (int y = 0; y < kTextureSide; ++y)
      std::memcpy(static_cast<std::uint8_t*>(locked.lpSurface) + y * locked.lPitch, &texels[y * kTextureSide],
                  kTextureSide * 4);
    textureSurface->Unlock(nullptr);
    textureSurface->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture));
    if (d3d->CreateDevice(IID_IDirect3DRGBDevice, target, &device, nullptr) != D3D_OK) return false;
    d3d->CreateViewport(&viewport, nullptr);
    // The viewport has to belong to the device before its data can be set and before it can become
    // the current one.
    device->AddViewport(viewport);
    D3DVIEWPORT2 v{sizeof(D3DVIEWPORT2), 0, 0, kWidth, kHeight, -1, 0.75f, 2, 1.5f, 0, 1};
    viewport->SetViewport2(&v);
    device->SetCurrentViewport(viewport);
    D3DMATRIX projection = Projection();
    device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
    d3d->CreateMaterial(&material, nullptr);
    const dx6ref::Material m = Material();
    D3DMATERIAL dm{sizeof(D3DMATERIAL), Value(m.diffuse), Value(m.ambient), Value(m.specular), Value(m.emissive),
                   float(m.power), 0, 0};
    material->SetMaterial(&dm);
    D3DMATERIALHANDLE handle = 0;
    material->GetHandle(device, &handle);
    device->SetLightState(D3DLIGHTSTATE_MATERIAL, handle);
    // The state takes bytes while the reference lights with doubles; 0.2 * 255 is 51, so this
    // ambient loses nothing in the conversion.
    device->SetLightState(D3DLIGHTSTATE_AMBIENT, RgbBytes(kAmbient));
    for (const dx6ref::Light& l : Lights()) {
      IDirect3DLight* light = nullptr;
      d3d->CreateLight(&light, nullptr);
      D3DLIGHT2 dl{};
      dl.dwSize = sizeof dl;
      dl.dltType = D3DLIGHT_POINT;
      dl.dcvColor = Value(l.color);
      dl.dvPosition = {float(l.position.x), float(l.position.y), float(l.position.z)};
      dl.dvRange = float(l.range);
      dl.dvAttenuation0 = float(l.attenuation0);
      dl.dvAttenuation1 = float(l.attenuation1);
      dl.dwFlags = D3DLIGHT_ACTIVE;
      light->SetLight(&dl);
      viewport->AddLight(light);
      lights.push_back(light);
    }
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR);
    device->SetRenderState(D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR);
    return true;
  }

  std::uint32_t Frame(Grid& grid) {
    D3DRECT all{0, 0, kWidth, kHeight};
    viewport->Clear2(1, &all, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    for (size_t band = 0; band < grid.vertices.size(); ++band)
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, grid.vertices[band].data(),
                                   static_cast<DWORD>(grid.vertices[band].size()), grid.indices[band].data(),
                                   static_cast<DWORD>(grid.indices[band].size()), D3DDP_WAIT | D3DDP_DONOTUPDATEEXTENTS);
    device->EndScene();
    // With a rectangle given, lpSurface points at its first pixel, so this reads column 320 of row
    // 240, the same pixel Reference::Frame returns.
    RECT pixel{320, 240, 321, 241};
    DDSURFACEDESC2 d{};
    d.dwSize = DDSURFACEDESC2_SIZE;
    target->Lock(&pixel, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr);
    std::uint32_t value;
    std::memcpy(&value, d.lpSurface, 4);
    target->Unlock(&pixel);
    return value;
  }

  ~Layer() {
    // Lights leave the viewport before either is released. The list has entries only once Build
    // has made the viewport, so the pointer is not null here.
    for (IDirect3DLight* light : lights) {
      viewport->DeleteLight(light);
      light->Release();
    }
    for (IUnknown* object : std::initializer_list<IUnknown*>{material, viewport, device, texture, textureSurface, z,
                                                             target, d3d, dd})
      if (object) object->Release();
  }
};

// The reference: OSMesa drawing the pre-lit grid from buffer objects.
struct Reference {
  OsmesaReference osmesa{kWidth, kHeight};

  bool Build(const Grid& grid, const std::vector<std::uint32_t>& texels) {
    if (!osmesa.Create()) return false;
    // The projection alone serves as world to clip because the layer sets no world or view
    // transform. That also puts the eye at the origin in the lighting below.
    osmesa.SetUpScene(Projection());
    const GLuint texture = osmesa.AddTexture(kTextureSide, GL_BGRA, texels.data());
    const dx6ref::Material material = Material();
    const std::vector<dx6ref::Light> lights = Lights();
    for (size_t band = 0; band < grid.vertices.size(); ++band) {
      std::vector<OsmesaReference::LitVertex> lit;
      for (const Vertex& v : grid.vertices[band])
        lit.push_back(
            OsmesaReference::Lit({v.x, v.y, v.z}, {v.nx, v.ny, v.nz}, v.u, v.v, {0, 0, 0}, material, kAmbient, lights));
      // AddRun copies vertices and indices into buffer objects, so `lit` may end with each pass.
      osmesa.AddRun(lit, grid.indices[band].data(), grid.indices[band].size(), texture);
    }
    return osmesa.Ready();
  }

  std::uint32_t Frame() {
    osmesa.Frame(0, 0, 0);
    return osmesa.pixels[240 * kWidth + 320];
  }
};

// Alpha is left out. 0xFF204060 against 0xFF214360 differs by 1, 3 and 0, giving 3. `layer` must
// have at least as many pixels as `reference`.
int MaxChannelDiff(const gfx::Image& layer, const std::vector<std::uint32_t>& reference) {
  int worst = 0;
  for (size_t i = 0; i < reference.size(); ++i)
    for (int shift : {0, 8, 16})
      worst = std::max(worst, std::abs(int((layer.argb[i] >> shift) & 0xFF) - int((reference[i] >> shift) & 0xFF)));
  return worst;
}

void BM_GfxLayerGrid(benchmark::State& state) {
  Grid grid = MakeGrid(static_cast<int>(state.range(0)));
  const std::vector<std::uint32_t> texels = Checkerboard();
  Layer layer;
  Reference reference;
  if (!layer.Build(texels) || !reference.Build(grid, texels)) {
    state.SkipWithError("cannot set up the layer or OSMesa");
    return;
  }
  // One frame each outside the timing: buffers, texture upload, first use.
  layer.Frame(grid);
  reference.Frame();
  // The reference has made its own context current in between, so the picture compared below is
  // one the layer drew after that switch.
  layer.Frame(grid);
  const gfx::Image picture = gfx::ReadSurfaceImage(layer.target);
  const int diff = MaxChannelDiff(picture, reference.osmesa.pixels);
  if (const char* folder = std::getenv("VXQ_BENCH_PICTURES")) {
    // Both pictures for a person to compare.
    gfx::Image referencePicture{kWidth, kHeight, reference.osmesa.pixels};
    gfx::SavePng(picture, std::string(folder) + "/layer_" + std::to_string(state.range(0)) + ".png");
    gfx::SavePng(referencePicture, std::string(folder) + "/osmesa_" + std::to_string(state.range(0)) + ".png");
  }

  const AlternatingFrames t = TimeAlternating(
      state, [&] { benchmark::DoNotOptimize(layer.Frame(grid)); }, [&] { benchmark::DoNotOptimize(reference.Frame()); });
  state.counters["layer_vs_osmesa"] = t.Ratio();
  state.counters["max_channel_diff"] = diff;
  t.ReportAllocations(state, false);
}

// The arguments are the triangles asked for. Only 200000 exceeds one band: its 273 rows split into
// 162 and 111, so it takes two draws a frame.
BENCHMARK(BM_GfxLayerGrid)->Arg(20000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
