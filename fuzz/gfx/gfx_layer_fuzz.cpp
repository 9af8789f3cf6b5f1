// Input bytes decoded into graphics-layer calls: surface sizes and formats, locks, blit and
// fill rectangles, draws with counts, vertex values and indices, TransformVertices, clears,
// render states, lost surfaces and text. Nothing may crash or touch memory outside a
// surface or buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/fuzz_input.h"
#include "gfx/d3d.h"
#include "gfx/gdi.h"
#include "gfx/gfx_world.h"

namespace {

// A coordinate a little around a surface of the given side.
LONG Coordinate(FuzzInput& in, DWORD side) { return static_cast<LONG>(in.Byte() % (side + 8)) - 4; }

// Takes the pointer by reference and clears it, so an interface that was never created, or one
// already released, is skipped.
template <class T>
void Release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

// The braces fix the order in which input bytes are used: left, top, right, bottom. The corners
// are independent, so a rectangle may be empty, inverted or partly outside: a side of 96 gives
// values from -4 to 99.
RECT Rectangle(FuzzInput& in, DWORD w, DWORD h) {
  return RECT{Coordinate(in, w), Coordinate(in, h), Coordinate(in, w), Coordinate(in, h)};
}

// Reads and writes every byte a lock handed out, so a wrong pitch or pointer shows.
void TouchLocked(const DDSURFACEDESC2& d, const RECT& r, int bytesPerPixel) {
  // The locked pointer already stands at the rectangle's top left corner, so both loops count from
  // zero. An inverted rectangle runs neither.
  auto* base = static_cast<std::uint8_t*>(d.lpSurface);
  for (LONG y = 0; y < r.bottom - r.top; ++y)
    for (LONG x = 0; x < (r.right - r.left) * bytesPerPixel; ++x) base[y * d.lPitch + x] ^= 0x5A;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  gfx::SetWorld(gfx::DefaultWorld());
  const DWORD bits = (in.Byte() & 1) ? 32 : 16;
  // At least 1 and at most 96, so neither side is ever zero.
  const DWORD width = 1 + in.Byte() % 96, height = 1 + in.Byte() % 96;
  const int bpp = static_cast<int>(bits / 8);

  IDirectDraw* first = nullptr;
  IDirectDraw4* dd = nullptr;
  IDirect3D3* d3d = nullptr;
  IDirectDrawSurface4 *target = nullptr, *z = nullptr, *other = nullptr;
  IDirect3DDevice3* device = nullptr;
  IDirect3DViewport3* viewport = nullptr;
  DirectDrawCreate(nullptr, &first, nullptr);
  // The query adds a reference of its own, which is why the first interface can go at once.
  first->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd));
  Release(first);
  dd->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&d3d));
  DDSURFACEDESC2 desc{};
  desc.dwSize = DDSURFACEDESC2_SIZE;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = width;
  desc.dwHeight = height;
  desc.ddpfPixelFormat = gfx::RgbFormat(bits);
  // The target and its Z-buffer in video memory, which losing the surfaces takes; the other
  // surface in system memory, which it never takes.
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
  dd->CreateSurface(&desc, &target, nullptr);
  // Half the inputs run without a Z-buffer. If its creation fails, z stays null and later steps
  // skip it.
  if (in.Byte() & 1) {
    DDSURFACEDESC2 zd = desc;
    zd.ddpfPixelFormat = gfx::ZFormat(16);
    zd.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
    if (dd->CreateSurface(&zd, &z, nullptr) == DD_OK) target->AddAttachedSurface(z);
  }
  // The copy keeps the target's pixel format. It stays in scope because blits size their source
  // rectangle by it.
  DDSURFACEDESC2 od = desc;
  od.dwWidth = 1 + in.Byte() % 64;
  od.dwHeight = 1 + in.Byte() % 64;
  od.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
  dd->CreateSurface(&od, &other, nullptr);
  d3d->CreateDevice(IID_IDirect3DRGBDevice, target, &device, nullptr);
  d3d->CreateViewport(&viewport, nullptr);
  // The viewport must belong to the device before its data is set and it is made current.
  if (device) {
    device->AddViewport(viewport);
    D3DVIEWPORT2 v{sizeof(D3DVIEWPORT2), 0, 0, width, height, -1, 1, 2, 2, 0, 1};
    viewport->SetViewport2(&v);
    device->SetCurrentViewport(viewport);
    device->BeginScene();
  }

  // Room for 64 vertices of 32 bytes, the largest size among the formats drawn below; a draw names
  // at most 63. Contents carry over from one step to the next.
  std::vector<std::uint8_t> vertices(64 * 32);
  std::vector<WORD> indices(96);
  int steps = 0;
  while (!in.Empty() && ++steps < 64) {
    switch (in.Byte() % 11) {
      case 0: {
        RECT r = Rectangle(in, width, height);
        DDSURFACEDESC2 d{};
        d.dwSize = DDSURFACEDESC2_SIZE;
        if (target->Lock(&r, &d, DDLOCK_WAIT, nullptr) == DD_OK) {
          TouchLocked(d, r, bpp);
          target->Unlock(&r);
        }
        break;
      }
      case 1: {
        RECT r = Rectangle(in, width, height);
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = in.Take<std::uint32_t>();
        target->Blt((in.Byte() & 1) ? &r : nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
        break;
      }
      case 2: {
        RECT d = Rectangle(in, width, height);
        // Sized by the other surface even when the target is its own source, where the two areas
        // may overlap.
        RECT s = Rectangle(in, od.dwWidth, od.dwHeight);
        IDirectDrawSurface4* source = (in.Byte() & 1) ? target : other;
        target->Blt(&d, source, &s, DDBLT_WAIT, nullptr);
        break;
      }
      case 3:
      case 4: {
        static constexpr DWORD kFormats[] = {D3DFVF_VERTEX, D3DFVF_TLVERTEX, D3DFVF_XYZ | D3DFVF_DIFFUSE,
                                             D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR};
        const DWORD fvf = kFormats[in.Byte() % 4];
        const DWORD count = in.Byte() % 64;
        for (size_t i = 0; i < vertices.size() && !in.Empty(); i += 4) {
          const float f = in.Take<float>();
          std::memcpy(&vertices[i], &f, 4);
          // A set top bit ends the filling early, leaving the remaining vertices with their
          // earlier values. If it follows the third float, only 12 bytes change.
          if (in.Byte() & 0x80) break;
        }
        // Values 0 and 7 lie outside the primitive types Direct3D defines, so refusals are
        // exercised too.
        const auto type = static_cast<D3DPRIMITIVETYPE>(in.Byte() % 8);
        if (!device) break;
        if (in.Byte() & 1) {
          const DWORD indexCount = in.Byte() % indices.size();
          // Indices may pass the count by up to one: a count of 10 gives 0 to 11, where 10 and 11
          // name no counted vertex. Adding 2 also keeps the divisor above zero for an empty draw.
          for (DWORD i = 0; i < indexCount; ++i) indices[i] = static_cast<WORD>(in.Byte() % (count + 2));
          device->DrawIndexedPrimitive(type, fvf, vertices.data(), count, indices.data(), indexCount, in.Byte() & 0x1F);
        } else {
          device->DrawPrimitive(type, fvf, vertices.data(), count, in.Byte() & 0x1F);
        }
        break;
      }
      case 5: {
        if (!device) break;
        // Sixteen records of eight floats, matching the 32-byte strides below and the largest
        // count passed, 16.
        float inPositions[16 * 8] = {}, out[16 * 8];
        for (float& f : inPositions) f = in.Take<float>();
        D3DHVERTEX h[16];
        D3DTRANSFORMDATA t{};
        t.dwSize = sizeof t;
        t.lpIn = inPositions;
        t.dwInSize = 32;
        t.lpOut = out;
        t.dwOutSize = 32;
        t.lpHOut = h;
        DWORD offscreen = 0;
        viewport->TransformVertices(in.Byte() % 17, &t, D3DTRANSFORM_CLIPPED, &offscreen);
        break;
      }
      case 6:
        if (device) device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(in.Byte()), in.Byte() % 16);
        break;
      case 7: {
        D3DRECT r{Coordinate(in, width), Coordinate(in, height), Coordinate(in, width), Coordinate(in, height)};
        // The Z flag is passed whether or not a Z-buffer was attached.
        if (device) viewport->Clear2(1, &r, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, in.Take<std::uint32_t>(), in.Take<float>(), 0);
        break;
      }
      case 8: {
        float values[16];
        for (float& f : values) f = in.Take<float>();
        D3DMATRIX m;
        std::memcpy(&m, values, sizeof m);
        // The range 1 to 3 covers the world, view and projection matrices, whose floats may be
        // infinite or not numbers.
        if (device) device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(1 + in.Byte() % 3), &m);
        break;
      }
      case 9:
        gfx::LoseAllSurfaces();
        // Restoring at once lets later steps draw again.
        target->Restore();
        if (z) z->Restore();
        if (other) other->Restore();
        break;
      case 10: {
        HDC dc = nullptr;
        if (target->GetDC(&dc) == DD_OK) {
          char text[8];
          for (char& c : text) c = static_cast<char>(in.Byte());
          SetBkMode(dc, 1 + (in.Byte() & 1));
          // The text has no terminator; its length, 0 to 8, bounds the read. Doubled coordinates
          // reach well past the edges, up to 198 for a side of 96.
          TextOutA(dc, Coordinate(in, width) * 2, Coordinate(in, height) * 2, text, in.Byte() % 9);
          target->ReleaseDC(dc);
        }
        break;
      }
    }
  }

  // Closes the scene opened at setup, under the same condition.
  if (device) device->EndScene();
  if (device && viewport) device->DeleteViewport(viewport);
  // Children are released before the interfaces that made them, and the device before its target.
  Release(viewport);
  Release(device);
  Release(other);
  Release(z);
  Release(target);
  Release(d3d);
  Release(dd);
  return 0;
}
