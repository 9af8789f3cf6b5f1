// The Direct3D object of a DirectDraw object and the small objects it creates: lights,
// materials and viewports. Internal.
#pragma once

#include <vector>

#include "gfx/com_object.h"
#include "gfx/d3d.h"
#include "gfx/gfx_world.h"

namespace gfx {

class DirectDrawImpl;
class DeviceImpl;

class Direct3DImpl final : public ComObject<IDirect3D3> {
 public:
  explicit Direct3DImpl(DirectDrawImpl& directDraw);
  ~Direct3DImpl() override;
  HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK callback, void* context) override;
  HRESULT CreateLight(IDirect3DLight** out, IUnknown* outer) override;
  HRESULT CreateMaterial(IDirect3DMaterial3** out, IUnknown* outer) override;
  HRESULT CreateViewport(IDirect3DViewport3** out, IUnknown* outer) override;
  HRESULT EnumZBufferFormats(const GUID& device, LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) override;
  HRESULT CreateDevice(const GUID& device, IDirectDrawSurface4* target, IDirect3DDevice3** out,
                       IUnknown* outer) override;
  HRESULT EvictManagedTextures() override;
  DirectDrawImpl& DirectDraw() { return directDraw_; }

 private:
  const DeviceConfig* FindDevice(const GUID& guid) const;
  DirectDrawImpl& directDraw_;
};

// The hardware and emulation descriptions a device reports: the hardware one is empty
// (colour model 0) for a software device, the emulation one for a hardware device.
void DescribeDevice(const DeviceConfig& config, D3DDEVICEDESC* hardware, D3DDEVICEDESC* emulation);

class LightImpl final : public ComObject<IDirect3DLight> {
 public:
  LightImpl();
  HRESULT SetLight(D3DLIGHT2* light) override;
  HRESULT GetLight(D3DLIGHT2* light) override;
  const D3DLIGHT2& Light() const { return light_; }

 private:
  D3DLIGHT2 light_{};
};

class MaterialImpl final : public ComObject<IDirect3DMaterial3> {
 public:
  MaterialImpl();
  ~MaterialImpl() override;
  HRESULT SetMaterial(D3DMATERIAL* material) override;
  HRESULT GetMaterial(D3DMATERIAL* material) override;
  HRESULT GetHandle(IDirect3DDevice3* device, D3DMATERIALHANDLE* out) override;
  const D3DMATERIAL& Material() const { return material_; }
  // The material behind a handle, or null.
  static MaterialImpl* OfHandle(D3DMATERIALHANDLE handle);

 private:
  D3DMATERIAL material_{};
  D3DMATERIALHANDLE handle_;
};

class ViewportImpl final : public ComObject<IDirect3DViewport3> {
 public:
  ViewportImpl();
  ~ViewportImpl() override;
  HRESULT SetViewport2(D3DVIEWPORT2* viewport) override;
  HRESULT GetViewport2(D3DVIEWPORT2* viewport) override;
  HRESULT AddLight(IDirect3DLight* light) override;
  HRESULT DeleteLight(IDirect3DLight* light) override;
  HRESULT NextLight(IDirect3DLight* reference, IDirect3DLight** out, DWORD flags) override;
  HRESULT SetBackground(D3DMATERIALHANDLE material) override;
  HRESULT Clear(DWORD count, D3DRECT* rects, DWORD flags) override;
  HRESULT Clear2(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR color, D3DVALUE z, DWORD stencil) override;
  HRESULT TransformVertices(DWORD count, D3DTRANSFORMDATA* data, DWORD flags, DWORD* offscreen) override;

  // Set by the device in AddViewport and cleared in DeleteViewport (not referenced).
  void SetDevice(DeviceImpl* device) { device_ = device; }
  DeviceImpl* Device() const { return device_; }
  bool HasViewport() const { return hasViewport_; }
  const D3DVIEWPORT2& Viewport() const { return viewport_; }
  const std::vector<LightImpl*>& Lights() const { return lights_; }

 private:
  D3DVIEWPORT2 viewport_{};
  bool hasViewport_ = false;
  std::vector<LightImpl*> lights_;
  D3DMATERIALHANDLE background_ = 0;
  DeviceImpl* device_ = nullptr;
};

}  // namespace gfx
