/*
 * Palettes copy entries in and out of a fixed array of 256, and clippers remember a window handle
 * once it passes IsWindow.
 */
#include "gfx/palette_clipper.h"

#include <algorithm>

#include "gfx/offscreen_windows.h"

namespace gfx {

PaletteImpl::PaletteImpl(DWORD count, const PALETTEENTRY* entries) : count_(std::min<DWORD>(count, 256)) {
  if (entries) std::copy(entries, entries + count_, entries_.begin());
}

HRESULT PaletteImpl::GetEntries(DWORD, DWORD start, DWORD count, PALETTEENTRY* entries) {
  // Comparing with count_ - start avoids overflow in start + count: with 256 entries, start 250
  // and count 10 fail because 10 > 6.
  if (!entries || start > count_ || count > count_ - start) return DDERR_INVALIDPARAMS;
  std::copy(entries_.begin() + start, entries_.begin() + start + count, entries);
  return DD_OK;
}

HRESULT PaletteImpl::SetEntries(DWORD, DWORD start, DWORD count, const PALETTEENTRY* entries) {
  if (!entries || start > count_ || count > count_ - start) return DDERR_INVALIDPARAMS;
  std::copy(entries, entries + count, entries_.begin() + start);
  return DD_OK;
}

HRESULT ClipperImpl::SetHWnd(DWORD, HWND hwnd) {
  // Null is accepted and detaches the window.
  if (hwnd && !IsWindow(hwnd)) return DDERR_INVALIDPARAMS;
  window_ = hwnd;
  return DD_OK;
}

}  // namespace gfx
