// A 1024 x 1024 24-bit picture of a material made into a texture of the render plug-in,
// X8R8G8B8 and R5G6B5: the conversion into the frame surface, the video surface and the
// upload into it (CD3DTexture::Load with the material callbacks), against memcpy of the
// destination's bytes in the same run. Counter: upload_vs_memcpy (time ratio).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Render/Direct3D/d3d_render.h"
#include "Render/Direct3D/render_step.h"
#include "Render/Direct3D/texture_formats.h"
#include "Render/Direct3D/texture_source.h"
#include "base/trace.h"
#include "common/alternating_frames.h"
#include "gfx/gfx_world.h"
#include "gfx/offscreen_windows.h"
#include "vxq/dsk_table.h"

namespace {

constexpr int kSide = 1024;

// A material of a 24-bit picture in a table of its own.
struct Picture {
  CDskTbl table;
  bool Build() {
    if (!table.Init(8, 8) || table.Add(1, 4, kEntryTagTable) != 0) return false;
    const std::uint32_t bytes = kSide * kSide * 3;
    const std::uint16_t pixels = table.Add(1, bytes, kEntryPixels);
    table.materialEntry = table.Add(1, sizeof(CMtl), kEntryMaterials);
    if (pixels == kNoIndex || table.materialEntry == kNoIndex) return false;
    auto* rgb = static_cast<std::uint8_t*>(table.Entry(pixels)->data);
    for (std::uint32_t i = 0; i < bytes; ++i) rgb[i] = static_cast<std::uint8_t>(i * 7 + (i >> 12));
    CMtl& m = table.Records<CMtl>(table.materialEntry)[0];
    std::strcpy(m.name, "PHOTO");
    m.flags = mtlflag::textured;
    m.bitsPerPixel = 24;
    m.width = m.height = kSide;
    m.frames = 1;
    m.pixelEntry = pixels;
    m.paletteEntry = -1;
    m.mapEntry = kNoIndex;
    return true;
  }
};

// The plug-in's render object on a small offscreen window.
struct Engine {
  ID3DRender& render = PluginRender();
  HWND window = nullptr;
  bool Build() {
    gfx::SetWorld(gfx::DefaultWorld());
    window = gfx::CreateOffscreenWindow(RECT{0, 0, 64, 64});
    return render.Create(window, window, 0, 0, 0, 0) == 0;
  }
  ~Engine() {
    render.Destroy();
    gfx::DestroyOffscreenWindow(window);
  }
};

void BM_TextureUpload(benchmark::State& state) {
  g_traceLevel = 0;
  const int bits = static_cast<int>(state.range(0));
  Engine engine;
  Picture picture;
  if (!engine.Build() || !picture.Build()) {
    state.SkipWithError("cannot create the engine or the picture");
    return;
  }
  IDirect3DDevice3* device = engine.render.SceneDevice();
  if (Failed(EnumTextureFormats(device)) || Failed(SelectTextureFormat(gfx::RgbFormat(bits)))) {
    state.SkipWithError("the texture format is not offered");
    return;
  }
  g_textureTable = &picture.table;
  CD3DTexture texture;
  // Made in system memory and loaded into a video surface: conversion, surface and upload.
  texture.managed = false;
  texture.mipMapped = false;
  auto upload = [&] {
    const CD3DResult result = texture.Load(device, 0, GetMaterialImageInfo, GetMaterialPalette, FillTextureSurface);
    benchmark::DoNotOptimize(result.code);
  };
  upload();
  if (Failed(g_textureResult) || texture.width != kSide || texture.deviceSurface == texture.systemSurface) {
    state.SkipWithError("the texture was not made in video memory at full size");
    return;
  }
  const std::size_t bytes = std::size_t(kSide) * kSide * static_cast<std::size_t>(bits / 8);
  std::vector<std::uint8_t> from(bytes, 1), to(bytes);
  const AlternatingFrames t = TimeAlternating(state, upload, [&] {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  });
  state.counters["upload_vs_memcpy"] = t.Ratio();
  texture.Free();
  g_textureTable = nullptr;
}
BENCHMARK(BM_TextureUpload)->ArgName("bits")->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
