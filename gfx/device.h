// A Direct3D device: render, light and texture-stage states, transforms, viewports and the
// drawing path (CPU vertex work, OpenGL rasterizing into the render target). Internal.
#pragma once

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "gfx/com_object.h"
#include "gfx/direct3d.h"
#include "gfx/osmesa_context.h"
#include "gfx/surface.h"
#include "gfx/vertex_pipeline.h"

namespace gfx {

// One vertex as OpenGL receives it.
struct GlVertex {
  float x, y, z, w;   // OpenGL clip space
  D3DCOLOR diffuse;   // B, G, R, A bytes
  D3DCOLOR specular;  // B, G, R, A bytes
  float u, v;
  float fog;          // 0: no fog, 1: all fog colour
};
static_assert(sizeof(GlVertex) == 36);

class DeviceImpl final : public ComObject<IDirect3DDevice3>, private RenderingClient {
 public:
  // Check Valid() afterwards: OSMesa may refuse the context.
  DeviceImpl(Direct3DImpl& direct3D, const DeviceConfig& config, SurfaceImpl& target);
  ~DeviceImpl() override;
  bool Valid() const { return gl_.Valid() && glReady_; }

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  HRESULT GetCaps(D3DDEVICEDESC* hardware, D3DDEVICEDESC* emulation) override;
  HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) override;
  HRESULT GetRenderTarget(IDirectDrawSurface4** out) override;
  HRESULT GetDirect3D(IDirect3D3** out) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) override;
  HRESULT AddViewport(IDirect3DViewport3* viewport) override;
  HRESULT DeleteViewport(IDirect3DViewport3* viewport) override;
  HRESULT SetCurrentViewport(IDirect3DViewport3* viewport) override;
  HRESULT GetCurrentViewport(IDirect3DViewport3** out) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT SetLightState(D3DLIGHTSTATETYPE state, DWORD value) override;
  HRESULT GetLightState(D3DLIGHTSTATETYPE state, DWORD* value) override;
  HRESULT SetTexture(DWORD stage, IDirect3DTexture2* texture) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT SetClipStatus(D3DCLIPSTATUS* status) override;
  HRESULT GetClipStatus(D3DCLIPSTATUS* status) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, void* vertices, DWORD count, DWORD flags) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, void* vertices, DWORD vertexCount, WORD* indices,
                               DWORD indexCount, DWORD flags) override;

  // Used by viewports.
  HRESULT ClearRects(const D3DVIEWPORT2& viewport, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                     float z, TextureFacet* background);
  D3DMATRIX WorldViewProjection() const;

 private:
  class Device2Facet final : public IDirect3DDevice2 {
   public:
    explicit Device2Facet(DeviceImpl& device) : device_(device) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override { return device_.QueryInterface(iid, out); }
    ULONG AddRef() override { return device_.AddRef(); }
    ULONG Release() override { return device_.Release(); }

   private:
    DeviceImpl& device_;
  };
  struct GlTexture {
    unsigned id = 0;
    std::uint64_t version = 0;
    int levels = 0;
  };

  void FinishRendering() override;
  void PixelsChangedByCpu() override { targetStale_ = true; }
  // Makes the context current on the target; notes when OpenGL's colour buffer no longer
  // holds the target's picture.
  bool BindTarget();
  // Brings the target's pixels into OpenGL's colour buffer when it does not hold them.
  void BringInTarget();
  void UploadTarget();
  void SetDefaultStates();
  HRESULT Draw(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices, DWORD vertexCount, const WORD* indices,
               DWORD indexCount, DWORD flags);
  HRESULT ProcessVertices(DWORD fvf, const std::uint8_t* vertices, DWORD count, DWORD flags);
  void ApplyStates(bool textured);
  void ScissorTo(LONG left, LONG top, LONG right, LONG bottom);
  GlTexture* PrepareTexture(TextureFacet& texture);
  void ForgetDeadTextures();

  Direct3DImpl& direct3D_;
  DeviceConfig config_;
  SurfaceImpl& target_;
  OsMesaContext gl_;
  bool glReady_ = false;
  // OpenGL keeps its own colour buffer and copies it into the target at each flush, so the
  // target's pixels go into it before the next drawing once they differ from it: the CPU
  // wrote them, a flip swapped other memory in, or another target of the same format and
  // size was drawn in between (OSMesa shares the buffer among them). A clear of the whole
  // target makes bringing them in needless. A new device starts from what the target holds.
  bool targetStale_ = true;
  Device2Facet device2_;
  std::array<DWORD, D3D_RENDERSTATE_COUNT> renderStates_{};
  std::array<std::array<DWORD, D3D_TEXTURESTAGESTATE_COUNT>, D3D_TEXTURESTAGE_COUNT> stageStates_{};
  std::array<DWORD, 9> lightStates_{};
  D3DMATRIX world_, view_, projection_;
  std::vector<ViewportImpl*> viewports_;
  ViewportImpl* current_ = nullptr;
  TextureFacet* texture_ = nullptr;
  bool inScene_ = false;
  D3DCLIPSTATUS clipStatus_{};
  // Buffer objects used in turn by successive draws, each grown only when a draw needs
  // more room, so drawing allocates nothing once the largest draw was seen.
  struct StreamBuffers {
    unsigned vertices = 0;
    unsigned indices = 0;
    size_t vertexBytes = 0;
    size_t indexBytes = 0;
  };
  static constexpr size_t kStreamBuffers = 4;
  std::array<StreamBuffers, kStreamBuffers> streams_{};
  size_t nextStream_ = 0;
  std::unordered_map<std::uint64_t, GlTexture> textures_;
  std::vector<GlVertex> glVertices_;
  std::vector<std::uint32_t> texels_;
  LightingSetup lighting_;
};

}  // namespace gfx
