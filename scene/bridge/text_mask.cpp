/*
 * Turns a string into a byte mask by letting GDI draw it on an offscreen 32-bit DirectDraw surface
 * in system memory. RenderTextMask creates the surface, has the text drawn in white, then locks
 * the surface and writes one byte per pixel. The device context has to be released before the
 * lock, because DirectDraw keeps a surface locked while its context is out. Each failed step
 * returns the still empty mask, and Held releases the interfaces obtained so far.
 */
#include "scene/bridge/text_mask.h"

#include <cstring>

#include "gfx/ddraw.h"
#include "gfx/gdi.h"
#include "gfx/gfx_world.h"

namespace {

// Holds a COM interface and releases it.
template <class Interface>
class Held {
 public:
  Held() = default;
  // Copying is off because two holders of one pointer would release it twice.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (pointer) pointer->Release();
  }
  Interface* operator->() const { return pointer; }
  Interface* pointer = nullptr;
};

// Draws the text in white on the surface's black pixels.
bool DrawWhiteText(IDirectDrawSurface4& surface, const char* text, const char* face, int pixelHeight, int x, int y) {
  HDC dc = nullptr;
  if (surface.GetDC(&dc) != DD_OK) return false;
  HFONT font = CreateFontA(pixelHeight, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, VARIABLE_PITCH, face);
  HGDIOBJ previous = SelectObject(dc, font);
  // Only the glyphs: an opaque cell would fill the text's box with white.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, MakeColorRef(255, 255, 255));
  const bool drawn = TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text))) != 0;
  // GDI does not delete a font that is still selected into a context, so the earlier one goes back
  // first.
  if (previous) SelectObject(dc, previous);
  surface.ReleaseDC(dc);
  DeleteObject(font);
  return drawn;
}

}  // namespace

std::vector<std::uint8_t> RenderTextMask(const char* text, const char* face, int pixelHeight, int x, int y,
                                         int width, int height) {
  std::vector<std::uint8_t> mask;
  if (width <= 0 || height <= 0) return mask;
  Held<IDirectDraw> first;
  Held<IDirectDraw4> draw;
  if (DirectDrawCreate(nullptr, &first.pointer, nullptr) != DD_OK ||
      first->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&draw.pointer)) != S_OK)
    return mask;
  DDSURFACEDESC2 desc{};
  desc.dwSize = DDSURFACEDESC2_SIZE;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  desc.ddpfPixelFormat = gfx::RgbFormat(32);
  Held<IDirectDrawSurface4> surface;
  if (draw->CreateSurface(&desc, &surface.pointer, nullptr) != DD_OK) return mask;
  if (!DrawWhiteText(*surface.pointer, text, face, pixelHeight, x, y)) return mask;

  DDSURFACEDESC2 locked{};
  locked.dwSize = DDSURFACEDESC2_SIZE;
  if (surface->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) != DD_OK) return mask;
  mask.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  const auto* rows = static_cast<const std::uint8_t*>(locked.lpSurface);
  for (int row = 0; row < height; ++row) {
    // Rows lie lPitch bytes apart, which can exceed width * 4, so the step is taken in bytes; the
    // mask itself has no padding.
    const auto* pixel = reinterpret_cast<const std::uint32_t*>(rows + static_cast<std::ptrdiff_t>(row) * locked.lPitch);
    std::uint8_t* out = mask.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
    // The top byte carries no colour and is masked off: 0xFF000000 gives 0, 0x00FFFFFF gives 1.
    for (int column = 0; column < width; ++column) out[column] = (pixel[column] & 0xFFFFFF) != 0 ? 1 : 0;
  }
  surface->Unlock(nullptr);
  return mask;
}
