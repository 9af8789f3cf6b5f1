// A surface in memory and its texture side. Internal to the graphics layer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/com_object.h"
#include "gfx/d3d.h"
#include "gfx/pixel_layout.h"
#include "gfx/surface_memory.h"

namespace gfx {

class DirectDrawImpl;
class PaletteImpl;
class ClipperImpl;
class SurfaceImpl;
struct SurfaceDc;

// Something that draws into a surface asynchronously (a device); the surface asks it to
// finish before the CPU touches the pixels, and tells it when the CPU wrote them, so its
// next drawing starts from what the CPU left.
class RenderingClient {
 public:
  virtual void FinishRendering() = 0;
  virtual void PixelsChangedByCpu() = 0;

 protected:
  ~RenderingClient() = default;
};

// The texture side of a surface: shares the surface's reference count.
class TextureFacet final : public IDirect3DTexture2 {
 public:
  explicit TextureFacet(SurfaceImpl& surface) : surface_(surface) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetHandle(IDirect3DDevice2* device, D3DTEXTUREHANDLE* out) override;
  HRESULT Load(IDirect3DTexture2* source) override;
  SurfaceImpl& Surface() { return surface_; }

 private:
  SurfaceImpl& surface_;
};

class SurfaceImpl final : public ComObject<IDirectDrawSurface4> {
 public:
  struct Shape {
    DWORD width = 0;
    DWORD height = 0;
    DDPIXELFORMAT format{};
    DDSCAPS2 caps{};
  };
  // Memory of the given shape (zero-filled, see SurfaceMemory); the caller checked the shape. Throws
  // std::bad_alloc when memory is short.
  SurfaceImpl(DirectDrawImpl& owner, const Shape& shape);
  ~SurfaceImpl() override;

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface4** out) override;
  HRESULT AddAttachedSurface(IDirectDrawSurface4* surface) override;
  HRESULT DeleteAttachedSurface(DWORD flags, IDirectDrawSurface4* surface) override;
  HRESULT SetClipper(IDirectDrawClipper* clipper) override;
  HRESULT SetPalette(IDirectDrawPalette* palette) override;
  HRESULT GetPalette(IDirectDrawPalette** out) override;
  HRESULT Flip(IDirectDrawSurface4* target, DWORD flags) override;
  HRESULT Blt(RECT* dest, IDirectDrawSurface4* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) override;
  HRESULT IsLost() override;
  HRESULT Restore() override;
  HRESULT GetDC(HDC* out) override;
  HRESULT ReleaseDC(HDC dc) override;
  HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, void* event) override;
  HRESULT Unlock(RECT* rect) override;
  HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override;
  HRESULT GetDDInterface(void** out) override;

  // Builds the rest of a complex surface: back buffers of a flipping chain, mip levels.
  void AttachChainMember(SurfaceImpl* member);  // takes the reference
  void MarkLost() { lost_ = true; }
  // Bytes of the driver's video memory this surface holds (given back when it goes).
  void HoldVideoBytes(size_t bytes);

  DWORD Width() const { return shape_.width; }
  DWORD Height() const { return shape_.height; }
  LONG Pitch() const { return pitch_; }
  const Shape& GetShape() const { return shape_; }
  const PixelLayout& Layout() const { return layout_; }
  std::uint8_t* Pixels() { return pixels_.Data(); }
  // The pixels for a caller that writes every one of them before anything reads them.
  std::uint8_t* PixelsToOverwrite() { return pixels_.DataToOverwrite(); }
  const PALETTEENTRY* PaletteEntries() const;
  SurfaceImpl* ZBuffer() const { return zBuffer_; }
  SurfaceImpl* NextMipLevel() const;
  DirectDrawImpl& Owner() { return owner_; }
  TextureFacet& Texture() { return texture_; }
  // Changes each time the pixels may have changed (unlock, blit, load, restore, text).
  std::uint64_t ContentVersion() const { return contentVersion_; }
  void Touch() { ++contentVersion_; }
  // The CPU wrote the pixels: a new content version, and the rendering client told.
  void WrittenByCpu();
  void SetRenderingClient(RenderingClient* client) { renderingClient_ = client; }
  void FinishRendering();
  D3DTEXTUREHANDLE TextureHandle();
  bool DcOpen() const { return dc_ != nullptr; }
  // A number no other surface of this process ever has.
  std::uint64_t Serial() const { return serial_; }
  static bool IsLiveSerial(std::uint64_t serial);

  static SurfaceImpl* FromInterface(IDirectDrawSurface4* surface);
  static SurfaceImpl* FromTexture(IDirect3DTexture2* texture);
  static TextureFacet* TextureOfHandle(D3DTEXTUREHANDLE handle);

 private:
  HRESULT BlitToWindow(const RECT& dest, SurfaceImpl* source, const RECT& sourceRect, const DDBLTFX* fill);
  HRESULT BlitToBackendWindow(HWND window, const RECT& dest, SurfaceImpl* source, const RECT& sourceRect,
                              const DDBLTFX* fill);
  void Fill(const RECT& rect, std::uint32_t raw);

  DirectDrawImpl& owner_;
  Shape shape_;
  PixelLayout layout_;
  LONG pitch_ = 0;
  SurfaceMemory pixels_;
  size_t videoBytes_ = 0;
  bool lost_ = false;
  int locks_ = 0;
  bool lockedForWriting_ = false;  // some open lock was not read-only
  // The open device context (null when none); it lives in dcStorage_, made once, so a
  // frame's GetDC and ReleaseDC allocate nothing.
  SurfaceDc* dc_ = nullptr;
  std::unique_ptr<SurfaceDc> dcStorage_;
  std::vector<SurfaceImpl*> chain_;  // back buffers of a front buffer, or the next mip level
  SurfaceImpl* chainFront_ = nullptr;  // the front buffer of a back buffer (not referenced)
  SurfaceImpl* zBuffer_ = nullptr;
  ClipperImpl* clipper_ = nullptr;
  PaletteImpl* palette_ = nullptr;
  TextureFacet texture_;
  D3DTEXTUREHANDLE textureHandle_ = 0;
  std::uint64_t contentVersion_ = 1;
  RenderingClient* renderingClient_ = nullptr;
  std::uint64_t serial_;
};

}  // namespace gfx
