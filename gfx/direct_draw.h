// The DirectDraw object of one configured driver: cooperative level, display mode, video
// memory and the surfaces, clippers and palettes it creates. Internal.
#pragma once

#include "gfx/com_object.h"
#include "gfx/gfx_world.h"

namespace gfx {

class Direct3DImpl;

class DirectDrawImpl final : public ComObject<IDirectDraw4> {
 public:
  explicit DirectDrawImpl(size_t driverIndex);
  ~DirectDrawImpl() override;

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD refresh, DWORD flags) override;
  HRESULT RestoreDisplayMode() override;
  HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC2* filter, void* context, LPDDENUMMODESCALLBACK2 callback) override;
  HRESULT GetCaps(DDCAPS* hardware, DDCAPS* emulation) override;
  HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface4** out, IUnknown* outer) override;
  HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** out, IUnknown* outer) override;
  HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out, IUnknown* outer) override;
  HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) override;
  HRESULT FlipToGDISurface() override;

  const DriverConfig& Driver() const;
  size_t DriverIndex() const { return driverIndex_; }
  // The mode of the screen: the full-screen mode once set, else the desktop mode.
  DisplayModeConfig ScreenMode() const;
  bool Exclusive() const { return (cooperation_ & DDSCL_EXCLUSIVE) != 0; }
  // Takes bytes of the driver's video memory; false when they are not there.
  bool ChargeVideoMemory(size_t bytes);
  void RefundVideoMemory(size_t bytes);

 private:
  size_t driverIndex_;
  DWORD cooperation_ = 0;
  bool modeSet_ = false;
  DisplayModeConfig mode_;
};

// The video memory in use per driver of the current world.
size_t& VideoMemoryInUse(size_t driverIndex);

}  // namespace gfx
