/*
 * Builds Direct3D textures from material data that callbacks supply, and keeps them usable when
 * surfaces are lost or the animation frame changes. Load chooses a size the device accepts, fills
 * one source surface per frame and then sets up the surface the device draws from. That is either
 * the current source surface itself, for software devices and managed textures, or a separate
 * video-memory surface into which LoadDeviceSurface copies the current frame. Restore and SetFrame
 * go through the same copy step. The methods leave their outcome in the shared g_textureResult, so
 * a later call overwrites an earlier error.
 */
#include "Render/Direct3D/d3d_texture.h"

#include <algorithm>
#include <cstdio>

#include "Render/Direct3D/render_step.h"
#include "Render/Direct3D/texture_formats.h"
#include "Render/Direct3D/texture_pixels.h"
#include "base/trace.h"
#include "platform/heap.h"

namespace {

// The description fields that count when a surface is created. Descriptions read back from an
// existing surface get their flags reset to this set, so that other reported fields, such as the
// pitch, are not taken as requests.
constexpr DWORD kTextureFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
// Limits the trace of the device's texture limits to the first load that gets as far as reading
// them.
bool g_firstLoad = true;

template <typename... Args>
std::string Format(const char* format, Args... args) {
  // Longer texts are cut to 255 characters, which can happen with a long texture name.
  char line[256];
  std::snprintf(line, sizeof line, format, args...);
  return line;
}

// Clears the pointer after releasing it, so releasing the same variable twice does nothing the
// second time.
template <class T>
void ReleaseRef(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// The returned interface carries its own reference, which the caller must release. On failure the
// code is in result.
IDirect3DTexture2* TextureOf(IDirectDrawSurface4* surface, CD3DResult& result) {
  IDirect3DTexture2* texture = nullptr;
  result = CD3DResult::Caused(surface->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture)));
  return texture;
}

// DirectDraw checks dwSize before it reads or fills a description, so each one starts zeroed with
// its size set.
DDSURFACEDESC2 Desc() {
  DDSURFACEDESC2 d{};
  d.dwSize = DDSURFACEDESC2_SIZE;
  return d;
}

// Goes from the device to its render target and from there to the DirectDraw object that owns it.
// The result holds a reference the caller must release; a null device or a failed step gives null.
IDirectDraw4* DirectDrawBehind(IDirect3DDevice3* device) {
  IDirectDrawSurface4* target = nullptr;
  if (!device || device->GetRenderTarget(&target) != 0 || !target) return nullptr;
  IDirectDraw4* dd = nullptr;
  if (target->GetDDInterface(reinterpret_cast<void**>(&dd)) != 0) dd = nullptr;
  target->Release();
  return dd;
}

// Returns a pointer to one of the caller's two structures, so both must outlive its use. A
// hardware colour model of 0 means there is no hardware support, and the emulation description is
// chosen instead.
const D3DDEVICEDESC* Description(IDirect3DDevice3* device, D3DDEVICEDESC& hardware, D3DDEVICEDESC& emulation) {
  hardware = D3DDEVICEDESC{};
  emulation = D3DDEVICEDESC{};
  hardware.dwSize = emulation.dwSize = sizeof(D3DDEVICEDESC);
  if (device->GetCaps(&hardware, &emulation) != 0) return nullptr;
  return hardware.dcmColorModel != 0 ? &hardware : &emulation;
}

}  // namespace

// Runs in a fixed order: source info, target size, pixel format, source surfaces with their mip
// levels, device surface, palette, and last the copy to the device. If no DirectDraw object is
// found, the old texture stays untouched; after that point the old surfaces are gone, and a
// failure leaves the texture without surfaces.
CD3DResult CD3DTexture::Load(IDirect3DDevice3* device, int material, InfoCallback info, PaletteCallback palette,
                             FillCallback fill) {
  IDirectDraw4* dd = DirectDrawBehind(device);
  if (!dd) return g_textureResult = Own("No lpDD");
  dd->Release();  // the device keeps it alive
  Free();
  // Stored before anything else can fail, so that Reload can try again with the same source after
  // an unsuccessful load.
  infoCallback = info, paletteCallback = palette, fillCallback = fill;
  materialIndex = material;
  currentFrame = 0;
  int w = 0, h = 0, bits = 0, count = 0;
  if (!info || !info(material, name, w, h, bits, count) || w < 1 || h < 1 || bits < 1) {
    return g_textureResult = Own("Can't get texture caps");
  }
  frameCount = count < 1 ? 1 : count;  // frames 0 counts as one
  D3DDEVICEDESC hardware, emulation;
  const D3DDEVICEDESC* caps = Description(device, hardware, emulation);
  if (!caps) return g_textureResult = Own("Can't get texture caps");
  const bool software = hardware.dcmColorModel == 0;
  const bool pow2 = (caps->dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_POW2) != 0;
  const bool square = (caps->dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0;
  // A device that reports no maximum size is taken to allow 256.
  const int maxW = caps->dwMaxTextureWidth ? static_cast<int>(caps->dwMaxTextureWidth) : 256;
  const int maxH = caps->dwMaxTextureHeight ? static_cast<int>(caps->dwMaxTextureHeight) : 256;
  DDSCAPS2 memoryCaps{DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM, 0, 0, 0};
  DWORD totalBytes = 0, freeBytes = 0;
  // Megabytes. If the memory query fails, the size budget below is worked out as if the card had
  // 100 MB.
  std::uint32_t total = 100, available = 0;
  if (dd->GetAvailableVidMem(&memoryCaps, &totalBytes, &freeBytes) == 0) total = totalBytes >> 20, available = freeBytes >> 20;
  if (g_firstLoad) {
    g_firstLoad = false;
    TraceMessage("MaxTextureSize %d*%d\n", static_cast<int>(caps->dwMaxTextureWidth),
                 static_cast<int>(caps->dwMaxTextureHeight));
    TraceMessage("Require pow2=%d quad=%d\n", pow2 ? 1 : 0, square ? 1 : 0);
  }
  TraceMessage("Video Memory Free: %d (%d)\n", static_cast<int>(available), static_cast<int>(total));

  int limW = maxW, limH = maxH;
  // The memory budget applies only when the longer side is less than three times the shorter. A
  // 256*128 image (ratio 2) is held to it, while a 512*128 strip (ratio 4) is limited by the
  // device maximum alone.
  if (static_cast<double>(std::max(w, h)) / std::min(w, h) < 3.0) {
    const int budget = static_cast<int>(BudgetTextureSize(total));
    limW = std::min(budget, maxW);
    limH = std::min(budget, maxH);
  }
  if (g_force256) {
    width = height = 256;
  } else {
    width = std::min(w, limW);
    height = std::min(h, limH);
    if (pow2) {
      width = static_cast<int>(NextPowerOfTwo(static_cast<std::uint32_t>(width)));
      height = static_cast<int>(NextPowerOfTwo(static_cast<std::uint32_t>(height)));
    }
    if (square) {
      // Finds the smallest power of two whose square covers the area, then halves it if the area
      // fills less than 5/8 of that square. For 256*128 the area is 32768 and u becomes 256; 32768
      // is half of 65536, so the side drops to 128. For 200*220 the area of 44000 is about 67% of
      // 65536, and the side stays 256.
      const std::uint64_t area = std::uint64_t(width) * static_cast<std::uint64_t>(height);
      std::uint64_t u = 1;
      while (u * u < area) u <<= 1;
      if (area * 8 < u * u * 5) u /= 2;
      width = height = static_cast<int>(u);
    }
  }

  // A negative index means that no format has been chosen yet. The requested one is then taken,
  // limited to the last entry of the list, and stays current for later textures.
  if (g_currentTextureFormat < 0 && g_textureFormatCount > 0) {
    g_currentTextureFormat = std::min(g_requestedTextureFormat, g_textureFormatCount - 1);
  }
  const TextureFormat* format = CurrentTextureFormat();
  if (!format) return g_textureResult = CD3DResult::Caused(kRenderInvalidParameters);
  // Palette indices cannot be averaged into smaller levels, and animated textures go without
  // mip-maps too. The member itself is cleared, so it also stays off for a later Reload unless it
  // is set again.
  if (format->bitCount == 8 || frameCount > 1) mipMapped = false;
  PALETTEENTRY entries[256] = {};
  if (format->bitCount == 8 && (!palette || !palette(material, entries))) {
    return g_textureResult = Own("Can't get texture palette");
  }

  const bool resized = width != w || height != h;
  DDSURFACEDESC2 desc = Desc();
  desc.dwFlags = kTextureFlags;
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
  desc.ddpfPixelFormat = format->pixelFormat;
  desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | (managed ? 0 : DDSCAPS_SYSTEMMEMORY) |
                        (mipMapped && !resized ? DDSCAPS_MIPMAP | DDSCAPS_COMPLEX : 0);
  desc.ddsCaps.dwCaps2 = managed ? DDSCAPS2_TEXTUREMANAGE : 0;
  // Reserving up front means push_back below does not allocate, so it cannot throw while a newly
  // created surface is still outside the list that Free releases.
  if (!TryAllocating([&] { frames.reserve(static_cast<std::size_t>(frameCount)); })) {
    return g_textureResult = CD3DResult::Caused(kRenderOutOfMemory);
  }
  for (int f = 0; f < frameCount; ++f) {
    if (resized) TraceMessage("Resizing texture %s (%d*%d --> %d*%d)...\n", name.c_str(), w, h, width, height);
    IDirectDrawSurface4* surface = nullptr;
    if (dd->CreateSurface(&desc, &surface, nullptr) != 0 || !surface) {
      // The message is built before Free, because Free clears the name it contains.
      g_textureResult = Own(Format("Can't create %s src texture surface %d*%d", name.c_str(), width, height).c_str());
      const CD3DResult failed = g_textureResult;
      Free();
      return g_textureResult = failed;
    }
    frames.push_back(surface);
    if (!fill || !fill(material, f, surface)) {
      const CD3DResult failed = Own(Format("Can't load %s texture surface", name.c_str()).c_str());
      Free();
      return g_textureResult = failed;
    }
    if (Failed(FitSurface(device, width, height, frames.back()))) {
      const CD3DResult failed = g_textureResult;
      Free();
      return g_textureResult = failed;
    }
    if (mipMapped) {
      IDirectDrawSurface4* level = frames.back();
      // The extra reference lets the loop release each level in the same way: the first one here,
      // the later ones as returned by BuildNextMipLevel. DDERR_NOTFOUND marks the end of the chain
      // and is not an error.
      level->AddRef();
      for (;;) {
        IDirectDrawSurface4* next = nullptr;
        const CD3DResult step = BuildNextMipLevel(level, next);
        level->Release();
        if (step.code == DDERR_NOTFOUND) break;
        if (Failed(step)) {
          if (next) next->Release();
          Free();
          return g_textureResult = step;
        }
        level = next;
      }
    }
  }
  // Borrowed from frames without a reference of its own, which is why Free only clears this
  // pointer.
  systemSurface = frames[0];

  if (software || managed) {
    // Both pointers now name one surface, and deviceSurface takes its own reference so that Free
    // can release it separately from frames. The other methods compare the two pointers to
    // recognise this case and skip the copy.
    deviceSurface = systemSurface;
    deviceSurface->AddRef();
    textureInterface = TextureOf(deviceSurface, g_textureResult);
    if (Failed(g_textureResult)) {
      const CD3DResult failed = g_textureResult;
      Free();
      return g_textureResult = failed;
    }
    TraceMessage("Video texture %s(%d,%d) == System\n", name.c_str(), width, height);
  } else if (Failed(CreateDeviceSurface())) {
    CD3DResult failed = g_textureResult;
    Chain(failed, Format("Creation Video texture %s(%d,%d) failed!", name.c_str(), width, height).c_str());
    Free();
    return g_textureResult = failed;
  }

  if (format->bitCount == 8) {
    IDirectDrawPalette* p = nullptr;
    CD3DResult step = CD3DResult::Caused(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &p, nullptr));
    // The palette goes on every frame, and on the device surface only if that is a separate one.
    // Each surface keeps its own reference, so the local one can be released straight afterwards.
    for (std::size_t f = 0; !Failed(step) && f < frames.size(); ++f) step = CD3DResult::Caused(frames[f]->SetPalette(p));
    if (!Failed(step) && deviceSurface != systemSurface) step = CD3DResult::Caused(deviceSurface->SetPalette(p));
    ReleaseRef(p);
    if (Failed(step)) {
      Free();
      return g_textureResult = step;
    }
  }
  const CD3DResult loaded = LoadDeviceSurface();
  if (Failed(loaded)) {
    Free();
    return g_textureResult = loaded;
  }
  return g_textureResult = CD3DResult::Caused(0);
}

// Needs all three callbacks, including the palette one, which Load itself calls only for 8-bit
// formats.
CD3DResult CD3DTexture::Reload(IDirect3DDevice3* device) {
  if (materialIndex < 0 || !infoCallback || !paletteCallback || !fillCallback) {
    return g_textureResult = Own("No Source Info to Reload texture");
  }
  return Load(device, materialIndex, infoCallback, paletteCallback, fillCallback);
}

// Derives the device surface from the system surface's description, so size, pixel format and
// mip-map flags match, as the later copy expects. It creates the surface without its pixels;
// LoadDeviceSurface must follow.
CD3DResult CD3DTexture::CreateDeviceSurface() {
  if (!systemSurface) return g_textureResult = CD3DResult::Caused(kRenderNotInitialized);
  if (deviceSurface == systemSurface) return g_textureResult = CD3DResult::Caused(0);
  ReleaseRef(deviceSurface);
  DDSURFACEDESC2 desc = Desc();
  g_textureResult = CD3DResult::Caused(systemSurface->GetSurfaceDesc(&desc));
  if (Failed(g_textureResult)) return g_textureResult;
  desc.dwFlags = kTextureFlags;
  // Moves the copy from system to video memory. With DDSCAPS_ALLOCONLOAD the memory is assigned
  // when the texture's Load call fills it.
  desc.ddsCaps.dwCaps = (desc.ddsCaps.dwCaps & ~DDSCAPS_SYSTEMMEMORY) | DDSCAPS_VIDEOMEMORY | DDSCAPS_ALLOCONLOAD;
  IDirectDraw4* dd = nullptr;
  g_textureResult = CD3DResult::Caused(systemSurface->GetDDInterface(reinterpret_cast<void**>(&dd)));
  if (Failed(g_textureResult)) return Chain(g_textureResult, "Device Surface creation failed");
  g_textureResult = CD3DResult::Caused(dd->CreateSurface(&desc, &deviceSurface, nullptr));
  dd->Release();
  if (Failed(g_textureResult)) return Chain(g_textureResult, "Device Surface creation failed");
  TraceMessage("Video Texture %12s(%d,%d) created\n", name.c_str(), static_cast<int>(desc.dwWidth),
               static_cast<int>(desc.dwHeight));
  IDirectDrawPalette* palette = nullptr;
  // During the first load the system surface has no palette yet and Load attaches it later. When
  // Restore rebuilds the surface, the palette is carried over here.
  if (systemSurface->GetPalette(&palette) == 0 && palette) {
    deviceSurface->SetPalette(palette);
    palette->Release();
  }
  // The old interface belongs to the previous surface and has to be replaced along with it.
  ReleaseRef(textureInterface);
  textureInterface = TextureOf(deviceSurface, g_textureResult);
  return g_textureResult;
}

// Copies the current system surface to the device surface through Direct3D's texture Load. A lost
// surface is reported, not restored; that is the task of Restore, which calls this method once the
// memory is back.
CD3DResult CD3DTexture::LoadDeviceSurface() {
  if (!deviceSurface || !textureInterface) return g_textureResult = CD3DResult::Caused(kRenderNotInitialized);
  if (!systemSurface) return g_textureResult = Own("No System Surface");
  if (deviceSurface == systemSurface) return g_textureResult = CD3DResult::Caused(0);
  g_textureResult = CD3DResult::Caused(deviceSurface->IsLost());
  if (Failed(g_textureResult)) return g_textureResult;
  IDirect3DTexture2* source = TextureOf(systemSurface, g_textureResult);
  if (Failed(g_textureResult)) return g_textureResult;
  g_textureResult = CD3DResult::Caused(textureInterface->Load(source));
  source->Release();
  if (Failed(g_textureResult)) Warn(g_textureResult, "Loading MemoryTexture in DeviceTexture failed");
  return g_textureResult;
}

// Returns 0 for failure or a texture that is not loaded. A managed texture gives 1 without asking
// Direct3D, so that value is a marker and not a real handle.
std::uint32_t CD3DTexture::GetHandle(IDirect3DDevice3* device) {
  if (!deviceSurface) return 0;
  if (managed) return 1;
  Restore();
  // The texture's GetHandle takes the older device interface, which is queried here and released
  // after the call.
  IDirect3DDevice2* device2 = nullptr;
  g_textureResult = CD3DResult::Caused(device->QueryInterface(IID_IDirect3DDevice2, reinterpret_cast<void**>(&device2)));
  if (!Failed(g_textureResult)) {
    g_textureResult = CD3DResult::Caused(textureInterface->GetHandle(device2, &handle));
    device2->Release();
  }
  if (Failed(g_textureResult)) {
    Warn(g_textureResult, "Can't get Texture Handle");
    handle = 0;
  }
  return handle;
}

// Does nothing when there is no device surface or it is shared with the system surface. Otherwise
// a lost surface gets its memory back and is then refilled, since DirectDraw's Restore does not
// bring back the pixels.
CD3DResult CD3DTexture::Restore() {
  if (!deviceSurface || deviceSurface == systemSurface) return g_textureResult = CD3DResult::Caused(0);
  const HRESULT lost = deviceSurface->IsLost();
  if (lost == 0) return g_textureResult = CD3DResult::Caused(0);
  if (lost == DDERR_SURFACELOST) {
    HRESULT restored = deviceSurface->Restore();
    // The display mode differs from the one the surface was created in, so it cannot be restored
    // and a new one is created instead.
    if (restored == DDERR_WRONGMODE) {
      g_textureResult = CD3DResult::Caused(restored);
      TraceAndClear(g_textureResult);
      restored = Failed(CreateDeviceSurface()) ? g_textureResult.code : 0;
    }
    if (restored == 0) return LoadDeviceSurface();
    g_textureResult = CD3DResult::Caused(restored);
  } else {
    g_textureResult = CD3DResult::Caused(lost);
  }
  Warn(g_textureResult, ("Can't restore texture " + name).c_str());
  return g_textureResult;
}

CD3DResult CD3DTexture::SetFrame(int f) {
  if (frameCount == 0) return g_textureResult = CD3DResult::Caused(0);
  // Wraps in both directions. With 4 frames, 9 becomes 1, and -1 stays -1 under % and is then
  // raised to 3.
  f %= frameCount;
  if (f < 0) f += frameCount;
  if (f == currentFrame) return g_textureResult = CD3DResult::Caused(0);
  currentFrame = f;
  if (deviceSurface == systemSurface) {
    // In the shared case the frame's own surface becomes the device surface, so the interface must
    // be fetched anew and nothing is copied. With a separate device surface, the new frame is
    // copied into it and its interface stays valid.
    ReleaseRef(textureInterface);
    ReleaseRef(deviceSurface);
    systemSurface = deviceSurface = frames[static_cast<std::size_t>(f)];
    deviceSurface->AddRef();
    textureInterface = TextureOf(deviceSurface, g_textureResult);
    return g_textureResult;
  }
  systemSurface = frames[static_cast<std::size_t>(f)];
  return LoadDeviceSurface();
}

// The material index and the callbacks are kept, so Reload still works after this.
void CD3DTexture::Free() {
  for (IDirectDrawSurface4*& s : frames) ReleaseRef(s);
  frames.clear();
  systemSurface = nullptr;
  ReleaseRef(deviceSurface);
  ReleaseRef(textureInterface);
  handle = 0;
  currentFrame = 0;
  frameCount = 0;
  name.clear();
}

// Replaces the caller's surface with a resampled one of w*h. The old surface is released only once
// the new one is complete, so on failure the caller's pointer is still valid and unchanged.
CD3DResult CD3DTexture::FitSurface(IDirect3DDevice3* device, int w, int h, IDirectDrawSurface4*& surface) {
  if (!surface) return g_textureResult = CD3DResult::Caused(kRenderNotInitialized);
  DDSURFACEDESC2 old = Desc();
  g_textureResult = CD3DResult::Caused(surface->GetSurfaceDesc(&old));
  if (Failed(g_textureResult)) return g_textureResult;
  if (static_cast<int>(old.dwWidth) == w && static_cast<int>(old.dwHeight) == h) return g_textureResult = CD3DResult::Caused(0);
  IDirectDraw4* dd = DirectDrawBehind(device);
  if (!dd) return g_textureResult = Own("No DirectDraw");
  TraceMessage("Resizing texture %s(%d,%d) to (%d,%d)...\n", name.c_str(), static_cast<int>(old.dwWidth),
               static_cast<int>(old.dwHeight), w, h);
  DDSURFACEDESC2 desc = old;
  desc.dwFlags = kTextureFlags;
  desc.dwWidth = static_cast<DWORD>(w);
  desc.dwHeight = static_cast<DWORD>(h);
  if (mipMapped) desc.ddsCaps.dwCaps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
  // The description read back names the memory the surface lies in, but a managed texture must not
  // ask for a particular one.
  if (managed) desc.ddsCaps.dwCaps &= ~(DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY);
  IDirectDrawSurface4* resized = nullptr;
  g_textureResult = CD3DResult::Caused(dd->CreateSurface(&desc, &resized, nullptr));
  dd->Release();
  if (Failed(g_textureResult)) return g_textureResult;
  DDSURFACEDESC2 from = Desc(), to = Desc();
  g_textureResult = CD3DResult::Caused(surface->Lock(nullptr, &from, DDLOCK_WAIT, nullptr));
  if (!Failed(g_textureResult)) {
    g_textureResult = CD3DResult::Caused(resized->Lock(nullptr, &to, DDLOCK_WAIT, nullptr));
    if (!Failed(g_textureResult)) {
      const int bytes = static_cast<int>(from.ddpfPixelFormat.dwRGBBitCount / 8);
      // Both pitches are passed because a row in a surface can be longer than its width times the
      // bytes per pixel.
      ResampleImage(static_cast<std::uint8_t*>(to.lpSurface), w, h, bytes, to.lPitch,
                    static_cast<const std::uint8_t*>(from.lpSurface), static_cast<int>(from.dwWidth),
                    static_cast<int>(from.dwHeight), bytes, from.lPitch, nullptr);
      resized->Unlock(nullptr);
    }
    surface->Unlock(nullptr);
  }
  if (Failed(g_textureResult)) {
    resized->Release();
    return g_textureResult;
  }
  surface->Release();
  surface = resized;
  return g_textureResult = CD3DResult::Caused(0);
}

// Fills the next smaller level from this one by unpacking to three bytes per pixel, filtering and
// packing again. Once the attached surface is found, next holds a reference that the caller must
// release, even if a later step fails.
CD3DResult CD3DTexture::BuildNextMipLevel(IDirectDrawSurface4* level, IDirectDrawSurface4*& next) {
  DDSCAPS2 caps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, 0};
  next = nullptr;
  g_textureResult = CD3DResult::Caused(level->GetAttachedSurface(&caps, &next));
  if (Failed(g_textureResult)) return g_textureResult;
  DDSURFACEDESC2 desc = Desc(), nextDesc = Desc();
  g_textureResult = CD3DResult::Caused(level->GetSurfaceDesc(&desc));
  if (!Failed(g_textureResult)) g_textureResult = CD3DResult::Caused(next->GetSurfaceDesc(&nextDesc));
  if (Failed(g_textureResult)) return g_textureResult;
  const TextureFormat* format = CurrentTextureFormat();
  if (!format || format->palettized) return g_textureResult = Own("This MipMap texture format not supported");
  const int bytes = format->bitCount / 8;
  if (bytes != 2 && bytes != 4) return g_textureResult = CD3DResult::Caused(0);  // other depths keep what they hold
  const int w = static_cast<int>(desc.dwWidth), h = static_cast<int>(desc.dwHeight);
  const int nw = static_cast<int>(nextDesc.dwWidth), nh = static_cast<int>(nextDesc.dwHeight);
  std::vector<std::uint8_t> from, to;
  if (!TryResize(from, static_cast<std::size_t>(w) * h * 3) || !TryResize(to, static_cast<std::size_t>(nw) * nh * 3)) {
    return g_textureResult = Own("Can't alloc temp buffers");
  }
  const std::int32_t shifts[3] = {format->blueShift, format->greenShift, format->redShift};
  const DWORD masks[3] = {format->pixelFormat.dwBBitMask, format->pixelFormat.dwGBitMask,
                          format->pixelFormat.dwRBitMask};
  g_textureResult = CD3DResult::Caused(level->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
  if (Failed(g_textureResult)) return g_textureResult;
  for (int y = 0; y < h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(desc.lpSurface) + static_cast<std::ptrdiff_t>(y) * desc.lPitch;
    for (int x = 0; x < w; ++x) {
      std::uint32_t pixel = 0;
      // Puts the pixel together with the lowest byte first: bytes 0x34 and 0x12 give 0x1234.
      // Channels keep their raw range, so a green mask of 0x07E0 with a shift of 5 yields 0 to 63,
      // and the same shift puts the value back when packing.
      for (int b = 0; b < bytes; ++b) pixel |= static_cast<std::uint32_t>(row[x * bytes + b]) << (8 * b);
      for (int c = 0; c < 3; ++c) from[(static_cast<std::size_t>(y) * w + x) * 3 + c] = static_cast<std::uint8_t>((pixel & masks[c]) >> shifts[c]);
    }
  }
  // The source pixels are in the buffer by now, so this level need not stay locked while the next
  // one is filtered and written.
  g_textureResult = CD3DResult::Caused(level->Unlock(nullptr));
  if (Failed(g_textureResult)) return g_textureResult;
  FilterMipLevel(from.data(), w, h, to.data(), nw, nh);
  g_textureResult = CD3DResult::Caused(next->Lock(nullptr, &nextDesc, DDLOCK_WAIT, nullptr));
  if (Failed(g_textureResult)) return g_textureResult;
  for (int y = 0; y < nh; ++y) {
    auto* row = static_cast<std::uint8_t*>(nextDesc.lpSurface) + static_cast<std::ptrdiff_t>(y) * nextDesc.lPitch;
    for (int x = 0; x < nw; ++x) {
      std::uint32_t pixel = 0;
      for (int c = 0; c < 3; ++c) pixel |= static_cast<std::uint32_t>(to[(static_cast<std::size_t>(y) * nw + x) * 3 + c]) << shifts[c];
      for (int b = 0; b < bytes; ++b) row[x * bytes + b] = static_cast<std::uint8_t>(pixel >> (8 * b));
    }
  }
  return g_textureResult = CD3DResult::Caused(next->Unlock(nullptr));
}
