// Palettes and clippers: small memory objects of the DirectDraw object. Internal.
#pragma once

#include <array>

#include "gfx/com_object.h"
#include "gfx/ddraw.h"

namespace gfx {

class PaletteImpl final : public ComObject<IDirectDrawPalette> {
 public:
  // count entries (256 for DDPCAPS_8BIT), copied from entries when given.
  PaletteImpl(DWORD count, const PALETTEENTRY* entries);
  HRESULT GetEntries(DWORD flags, DWORD start, DWORD count, PALETTEENTRY* entries) override;
  HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, const PALETTEENTRY* entries) override;
  const PALETTEENTRY* Entries() const { return entries_.data(); }

 private:
  std::array<PALETTEENTRY, 256> entries_{};
  DWORD count_;
};

class ClipperImpl final : public ComObject<IDirectDrawClipper> {
 public:
  HRESULT SetHWnd(DWORD flags, HWND hwnd) override;
  HWND Window() const { return window_; }

 private:
  HWND window_ = nullptr;
};

}  // namespace gfx
