// A small world for graphics-layer tests: a DirectDraw object of the default world, an
// off-screen render target of a chosen depth with an optional Z-buffer, a device on it and
// one viewport covering it with the clip volume the render engine uses (x -1..1, y scaled by
// height / width).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/d3d.h"
#include "gfx/gfx_image.h"
#include "gfx/gfx_world.h"

namespace gfx_test {

// Releases a layer object when it goes out of scope.
template <class T>
struct Ref {
  T* p = nullptr;
  Ref() = default;
  explicit Ref(T* object) : p(object) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() { reset(); }
  void reset() {
    if (p) p->Release();
    p = nullptr;
  }
  T** out() {
    reset();
    return &p;
  }
  T* operator->() const { return p; }
  T* get() const { return p; }
};

inline DDSURFACEDESC2 Desc() {
  DDSURFACEDESC2 d{};
  d.dwSize = DDSURFACEDESC2_SIZE;
  return d;
}

// The DirectDraw object of the primary driver of the current world.
inline void CreateDirectDraw(Ref<IDirectDraw4>& out) {
  Ref<IDirectDraw> first;
  ASSERT_EQ(DirectDrawCreate(nullptr, first.out(), nullptr), DD_OK);
  ASSERT_EQ(first->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(out.out())), S_OK);
}

inline HRESULT CreatePlainSurface(IDirectDraw4* dd, DWORD width, DWORD height, DWORD caps, const DDPIXELFORMAT* format,
                                  Ref<IDirectDrawSurface4>& out) {
  DDSURFACEDESC2 d = Desc();
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | (format ? DDSD_PIXELFORMAT : 0);
  d.dwWidth = width;
  d.dwHeight = height;
  d.ddsCaps.dwCaps = caps;
  if (format) d.ddpfPixelFormat = *format;
  return dd->CreateSurface(&d, out.out(), nullptr);
}

// The pieces of one rendering set-up.
struct Scene {
  Ref<IDirectDraw4> dd;
  Ref<IDirect3D3> d3d;
  Ref<IDirectDrawSurface4> target;
  Ref<IDirectDrawSurface4> z;
  Ref<IDirect3DDevice3> device;
  Ref<IDirect3DViewport3> viewport;
  DWORD width = 0;
  DWORD height = 0;

  // bits 16 or 32; zBits 0 (none), 16 or 24; the software RGB device unless another is named.
  // The HAL device draws into video memory, any other device into system memory.
  void Build(DWORD bits, DWORD w, DWORD h, DWORD zBits, const GUID& deviceId = IID_IDirect3DRGBDevice) {
    width = w;
    height = h;
    gfx::SetWorld(gfx::DefaultWorld());
    CreateDirectDraw(dd);
    ASSERT_EQ(dd->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(d3d.out())), S_OK);
    const DDPIXELFORMAT format = gfx::RgbFormat(bits);
    const DWORD memory = deviceId == IID_IDirect3DHALDevice ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
    ASSERT_EQ(CreatePlainSurface(dd.get(), w, h, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | memory, &format, target),
              DD_OK);
    if (zBits) {
      const DDPIXELFORMAT zFormat = gfx::ZFormat(zBits);
      ASSERT_EQ(CreatePlainSurface(dd.get(), w, h, DDSCAPS_ZBUFFER | memory, &zFormat, z), DD_OK);
      ASSERT_EQ(target->AddAttachedSurface(z.get()), DD_OK);
    }
    ASSERT_EQ(d3d->CreateDevice(deviceId, target.get(), device.out(), nullptr), D3D_OK);
    ASSERT_EQ(d3d->CreateViewport(viewport.out(), nullptr), D3D_OK);
    ASSERT_EQ(device->AddViewport(viewport.get()), D3D_OK);
    D3DVIEWPORT2 v{};
    v.dwSize = sizeof v;
    v.dwWidth = w;
    v.dwHeight = h;
    v.dvClipX = -1;
    v.dvClipY = static_cast<float>(h) / static_cast<float>(w);
    v.dvClipWidth = 2;
    v.dvClipHeight = 2 * static_cast<float>(h) / static_cast<float>(w);
    v.dvMinZ = 0;
    v.dvMaxZ = 1;
    ASSERT_EQ(viewport->SetViewport2(&v), D3D_OK);
    ASSERT_EQ(device->SetCurrentViewport(viewport.get()), D3D_OK);
  }

  void Clear(D3DCOLOR color) {
    D3DRECT all{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    ASSERT_EQ(viewport->Clear2(1, &all, D3DCLEAR_TARGET | (z.get() ? D3DCLEAR_ZBUFFER : 0), color, 1.0f, 0), D3D_OK);
  }

  gfx::Image Read() const { return gfx::ReadSurfaceImage(target.get()); }
};

// A pre-transformed vertex at a screen position.
inline D3DTLVERTEX Tl(float x, float y, float z, D3DCOLOR color, D3DCOLOR specular = 0) {
  return D3DTLVERTEX{x, y, z, 1.0f, color, specular, 0, 0};
}

// Red, green and blue of an 0xAARRGGBB colour.
inline int R(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
inline int G(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int B(std::uint32_t c) { return static_cast<int>(c & 0xFF); }

// The largest channel difference between two colours (red, green, blue).
inline int ChannelDiff(std::uint32_t a, std::uint32_t b) {
  return std::max({std::abs(R(a) - R(b)), std::abs(G(a) - G(b)), std::abs(B(a) - B(b))});
}

}  // namespace gfx_test
