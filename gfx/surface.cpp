/*
 * Implements DirectDraw surfaces and their texture side on pixel memory that the CPU reads and
 * writes. Calls that touch pixels first let the rendering client finish, then work on the memory,
 * then raise the content version so that users of the pixels can notice the change. Blits to a
 * primary surface with a clipper window go to that window instead of the surface's own pixels.
 * Back buffers, mip levels, the z-buffer, palette and clipper are held by reference and released
 * with the surface. Process-wide tables of live surfaces, serials and texture handles are filled
 * and emptied as surfaces come and go.
 */
#include "gfx/surface.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_set>

#include "gfx/direct_draw.h"
#include "gfx/gdi_dc.h"
#include "gfx/offscreen_windows.h"
#include "gfx/palette_clipper.h"
#include "gfx/window_backend.h"

namespace gfx {
namespace {

// Holds plain pointers without references; the constructor adds and the destructor removes each
// surface, so no entry outlives its object.
std::unordered_set<SurfaceImpl*>& LiveSurfaces() {
  static std::unordered_set<SurfaceImpl*> surfaces;
  return surfaces;
}

// Lets a holder of a serial ask whether its surface still exists. A pointer would not do, since a
// new surface can get the address of a destroyed one.
std::unordered_set<std::uint64_t>& LiveSerials() {
  static std::unordered_set<std::uint64_t> serials;
  return serials;
}

std::uint64_t NextSerial() {
  static std::uint64_t next = 1;
  return next++;
}

// The map does not keep surfaces alive; a surface removes its own entry when destroyed.
struct TextureHandles {
  std::map<D3DTEXTUREHANDLE, SurfaceImpl*> surfaces;
  // Handle 1 is what callers use for textures the layer manages; ours start at 2.
  D3DTEXTUREHANDLE next = 2;
};

TextureHandles& Handles() {
  static TextureHandles handles;
  return handles;
}

// Right and bottom are exclusive, so for a width of 640 a right edge of 640 passes and 641 fails.
// Empty rectangles pass too.
bool RectInside(const RECT& r, DWORD width, DWORD height) {
  return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right <= static_cast<LONG>(width) &&
         r.bottom <= static_cast<LONG>(height);
}

RECT WholeOf(DWORD width, DWORD height) { return RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)}; }

// Uses up one pending fault for each true result: with busyBlits at 2, two calls report busy and
// the third goes ahead.
bool TakeBusyFault() {
  Faults& faults = CurrentWorld().faults;
  if (faults.busyBlits <= 0) return false;
  --faults.busyBlits;
  return true;
}

// Where one destination row or column samples its source: nearest pixel of a stretch.
LONG SourceCoordinate(LONG destOffset, LONG destSize, LONG sourceStart, LONG sourceSize) {
  // Stretching 2 pixels to 3 maps offsets 0, 1, 2 to 0, 0, 1. An offset below destSize stays
  // inside the source, and the 64-bit product keeps large sizes from overflowing.
  return sourceStart + static_cast<LONG>((static_cast<std::int64_t>(destOffset) * sourceSize) / destSize);
}

// Copies sourceRect of a pixel block into destRect of another (same bytes per pixel),
// stretching by nearest pixel, writing only inside clip (destination coordinates).
void StretchCopy(std::uint8_t* dest, LONG destPitch, const RECT& destRect, const RECT& clip, const std::uint8_t* source,
                 LONG sourcePitch, const RECT& sourceRect, int bytesPerPixel) {
  const LONG destW = destRect.right - destRect.left;
  const LONG destH = destRect.bottom - destRect.top;
  const LONG srcW = sourceRect.right - sourceRect.left;
  const LONG srcH = sourceRect.bottom - sourceRect.top;
  // Also keeps SourceCoordinate from dividing by zero.
  if (destW <= 0 || destH <= 0 || srcW <= 0 || srcH <= 0) return;
  const bool sameSize = destW == srcW && destH == srcH;
  for (LONG y = clip.top; y < clip.bottom; ++y) {
    const LONG sy = SourceCoordinate(y - destRect.top, destH, sourceRect.top, srcH);
    const std::uint8_t* srcRow = source + static_cast<std::ptrdiff_t>(sy) * sourcePitch;
    std::uint8_t* destRow = dest + static_cast<std::ptrdiff_t>(y) * destPitch;
    if (sameSize) {
      // Whatever the clip cuts off on the left must be skipped in the source as well, or the
      // picture would slide sideways.
      const LONG sx = sourceRect.left + (clip.left - destRect.left);
      // Source and destination may be the same row of one surface, which memcpy does not allow
      // when they overlap.
      std::memmove(destRow + static_cast<std::ptrdiff_t>(clip.left) * bytesPerPixel,
                   srcRow + static_cast<std::ptrdiff_t>(sx) * bytesPerPixel,
                   static_cast<size_t>(clip.right - clip.left) * bytesPerPixel);
      continue;
    }
    for (LONG x = clip.left; x < clip.right; ++x) {
      const LONG sx = SourceCoordinate(x - destRect.left, destW, sourceRect.left, srcW);
      std::memcpy(destRow + static_cast<std::ptrdiff_t>(x) * bytesPerPixel,
                  srcRow + static_cast<std::ptrdiff_t>(sx) * bytesPerPixel, static_cast<size_t>(bytesPerPixel));
    }
  }
}

// The bitmap a blit to a window of the window layer hands over, kept between blits so a
// frame's blit allocates nothing once the largest was seen.
std::vector<std::uint32_t>& WindowBlitBitmap() {
  static std::vector<std::uint32_t> bitmap;
  return bitmap;
}

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

}  // namespace

// Surfaces in system memory survive. The lost ones keep their memory, but blits, locks and flips
// refuse them until Restore.
void LoseAllSurfaces() {
  for (SurfaceImpl* surface : LiveSurfaces()) {
    if (surface->GetShape().caps.dwCaps & DDSCAPS_VIDEOMEMORY) surface->MarkLost();
  }
}

// --- texture side ---------------------------------------------------------------------

HRESULT TextureFacet::QueryInterface(const GUID& iid, void** out) { return surface_.QueryInterface(iid, out); }
// Counting on the surface means that a held texture interface keeps the whole surface alive, and
// the facet needs no lifetime of its own.
ULONG TextureFacet::AddRef() { return surface_.AddRef(); }
ULONG TextureFacet::Release() { return surface_.Release(); }

HRESULT TextureFacet::GetHandle(IDirect3DDevice2*, D3DTEXTUREHANDLE* out) {
  if (!out) return DDERR_INVALIDPARAMS;
  if (surface_.IsLost() != DD_OK) return DDERR_SURFACELOST;
  *out = surface_.TextureHandle();
  return D3D_OK;
}

// Copies palette and pixels from another texture. Rows are copied raw without conversion, hence
// the demand for equal size and equal bytes per pixel.
HRESULT TextureFacet::Load(IDirect3DTexture2* sourceTexture) {
  SurfaceImpl* source = SurfaceImpl::FromTexture(sourceTexture);
  if (!source) return DDERR_INVALIDPARAMS;
  SurfaceImpl* dest = &surface_;
  if (source->IsLost() != DD_OK || dest->IsLost() != DD_OK) return DDERR_SURFACELOST;
  if (source->Width() != dest->Width() || source->Height() != dest->Height() ||
      source->Layout().bytesPerPixel != dest->Layout().bytesPerPixel)
    return DDERR_INVALIDPARAMS;
  IDirectDrawPalette* sourcePalette = nullptr;
  // Each successful GetPalette hands over a reference, which is why both palettes are released
  // below.
  if (source->GetPalette(&sourcePalette) == DD_OK) {
    IDirectDrawPalette* destPalette = nullptr;
    if (dest->GetPalette(&destPalette) == DD_OK) {
      PALETTEENTRY entries[256];
      sourcePalette->GetEntries(0, 0, 256, entries);
      destPalette->SetEntries(0, 0, 256, entries);
      destPalette->Release();
    } else {
      // Without a palette of its own the destination shares the source's object, so later changes
      // to its entries affect both. In the other branch the entries are copied and the two stay
      // independent.
      dest->SetPalette(sourcePalette);
    }
    sourcePalette->Release();
  }
  // The whole mip chain: level by level while both have one.
  while (source && dest && source->Width() == dest->Width() && source->Height() == dest->Height()) {
    // Only the visible part of a row is copied; the padding up to the pitch is left out. The loop
    // stops at the shorter chain, and further destination levels keep their pixels.
    const size_t rowBytes = static_cast<size_t>(source->Width()) * source->Layout().bytesPerPixel;
    source->FinishRendering();
    dest->FinishRendering();
    std::uint8_t* to = dest->PixelsToOverwrite();
    const std::uint8_t* from = source->Pixels();
    for (DWORD y = 0; y < source->Height(); ++y)
      std::memcpy(to + static_cast<size_t>(y) * dest->Pitch(), from + static_cast<size_t>(y) * source->Pitch(), rowBytes);
    dest->WrittenByCpu();
    source = source->NextMipLevel();
    dest = dest->NextMipLevel();
  }
  return D3D_OK;
}

// --- surface --------------------------------------------------------------------------

SurfaceImpl::SurfaceImpl(DirectDrawImpl& owner, const Shape& shape)
    : owner_(owner), shape_(shape), layout_(LayoutOf(shape.format)), texture_(*this), serial_(NextSerial()) {
  SetOwnIid(IID_IDirectDrawSurface4);
  const size_t rowBytes = static_cast<size_t>(shape.width) * static_cast<size_t>(layout_.bytesPerPixel);
  // Rows are padded to a multiple of four bytes: 5 pixels of 2 bytes take 10 bytes and get a pitch
  // of 12.
  pitch_ = static_cast<LONG>((rowBytes + 3) & ~size_t{3});
  // This may throw, and a destructor does not run for a half-built object. It therefore comes
  // before the owner's reference and the table entries, which would otherwise never be taken back.
  pixels_ = SurfaceMemory(shape.height, static_cast<size_t>(pitch_), rowBytes);
  owner_.AddRef();
  LiveSurfaces().insert(this);
  LiveSerials().insert(serial_);
}

SurfaceImpl::~SurfaceImpl() {
  if (dc_) UnregisterDc(dc_);
  // A member can outlive this surface if a caller still holds it, so its back pointer is cleared
  // before the reference goes.
  for (SurfaceImpl* member : chain_) {
    member->chainFront_ = nullptr;
    member->Release();
  }
  ReleaseAndClear(zBuffer_);
  ReleaseAndClear(clipper_);
  ReleaseAndClear(palette_);
  if (textureHandle_) Handles().surfaces.erase(textureHandle_);
  LiveSurfaces().erase(this);
  LiveSerials().erase(serial_);
  // Must precede the owner's Release, which may destroy the owner if this was its last reference.
  owner_.RefundVideoMemory(videoBytes_);
  owner_.Release();
}

// Only records the amount, replacing any earlier one; the destructor passes it to the owner's
// refund.
void SurfaceImpl::HoldVideoBytes(size_t bytes) { videoBytes_ = bytes; }

bool SurfaceImpl::IsLiveSerial(std::uint64_t serial) { return LiveSerials().count(serial) != 0; }

// The cast is unchecked: the pointer has to come from this layer. Null stays null, so callers test
// the result.
SurfaceImpl* SurfaceImpl::FromInterface(IDirectDrawSurface4* surface) { return static_cast<SurfaceImpl*>(surface); }

SurfaceImpl* SurfaceImpl::FromTexture(IDirect3DTexture2* texture) {
  return texture ? &static_cast<TextureFacet*>(texture)->Surface() : nullptr;
}

// Returns null for an unknown handle or one whose surface is gone. The result carries no
// reference.
TextureFacet* SurfaceImpl::TextureOfHandle(D3DTEXTUREHANDLE handle) {
  auto it = Handles().surfaces.find(handle);
  return it == Handles().surfaces.end() ? nullptr : &it->second->Texture();
}

// The handle is made on first request and then stays the same for the surface's life. Numbers only
// count up, so an old handle does not come to mean a newer texture; 0 stands for none yet.
D3DTEXTUREHANDLE SurfaceImpl::TextureHandle() {
  if (!textureHandle_) {
    textureHandle_ = Handles().next++;
    Handles().surfaces[textureHandle_] = this;
  }
  return textureHandle_;
}

const PALETTEENTRY* SurfaceImpl::PaletteEntries() const { return palette_ ? palette_->Entries() : nullptr; }

// The chain holds back buffers or a mip level depending on the surface, so the capability bit is
// checked before its first member is taken as the next level.
SurfaceImpl* SurfaceImpl::NextMipLevel() const {
  if (!(shape_.caps.dwCaps & DDSCAPS_MIPMAP) || chain_.empty()) return nullptr;
  return chain_.front();
}

void SurfaceImpl::FinishRendering() {
  if (renderingClient_) renderingClient_->FinishRendering();
}

// Touch alone only raises the version; this also tells the client, so it is the one to call after
// the CPU stored new pixels.
void SurfaceImpl::WrittenByCpu() {
  Touch();
  if (renderingClient_) renderingClient_->PixelsChangedByCpu();
}

void SurfaceImpl::AttachChainMember(SurfaceImpl* member) {
  member->chainFront_ = this;
  chain_.push_back(member);
}

// The texture side is a member and not a base class, so the base lookup cannot supply its address.
// One AddRef is enough because both sides share the count.
HRESULT SurfaceImpl::QueryInterface(const GUID& iid, void** out) {
  if (out && iid == IID_IDirect3DTexture2) {
    AddRef();
    *out = static_cast<IDirect3DTexture2*>(&texture_);
    return S_OK;
  }
  return ComObject::QueryInterface(iid, out);
}

HRESULT SurfaceImpl::GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface4** out) {
  if (!caps || !out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  // A surface must have every requested bit but may have more, so asking for no bits matches the
  // first one found. Chain members are tried before the z-buffer, and the caller receives a
  // reference to the match.
  auto matches = [caps](SurfaceImpl* s) { return s && (s->shape_.caps.dwCaps & caps->dwCaps) == caps->dwCaps; };
  for (SurfaceImpl* member : chain_)
    if (matches(member)) {
      *out = Referenced(member);
      return DD_OK;
    }
  if (matches(zBuffer_)) {
    *out = Referenced(zBuffer_);
    return DD_OK;
  }
  return DDERR_NOTFOUND;
}

// Accepts only a z-buffer of exactly this size, and only while none is attached; the old one has
// to be detached first.
HRESULT SurfaceImpl::AddAttachedSurface(IDirectDrawSurface4* surface) {
  SurfaceImpl* z = FromInterface(surface);
  if (!z) return DDERR_INVALIDPARAMS;
  if (!(z->shape_.caps.dwCaps & DDSCAPS_ZBUFFER) || zBuffer_ || z->Width() != Width() || z->Height() != Height())
    return DDERR_CANNOTATTACHSURFACE;
  zBuffer_ = Referenced(z);
  return DD_OK;
}

HRESULT SurfaceImpl::DeleteAttachedSurface(DWORD, IDirectDrawSurface4* surface) {
  // A null surface means whichever z-buffer is attached; a different one than the attached is
  // refused.
  if (!zBuffer_ || (surface && FromInterface(surface) != zBuffer_)) return DDERR_SURFACENOTATTACHED;
  ReleaseAndClear(zBuffer_);
  return DD_OK;
}

HRESULT SurfaceImpl::SetClipper(IDirectDrawClipper* clipper) {
  ClipperImpl* next = static_cast<ClipperImpl*>(clipper);
  // The new clipper is referenced before the old one is released. If both are the same object, the
  // other order could destroy it in between.
  Referenced(next);
  ReleaseAndClear(clipper_);
  clipper_ = next;
  return DD_OK;
}

HRESULT SurfaceImpl::SetPalette(IDirectDrawPalette* palette) {
  if (palette && !layout_.palettized) return DDERR_INVALIDPIXELFORMAT;
  PaletteImpl* next = static_cast<PaletteImpl*>(palette);
  Referenced(next);
  ReleaseAndClear(palette_);
  palette_ = next;
  // The stored indices are unchanged, but the colours they stand for are not, so copies made from
  // decoded pixels are out of date.
  Touch();
  return DD_OK;
}

// On success the caller owns a reference and has to release it, as Load does.
HRESULT SurfaceImpl::GetPalette(IDirectDrawPalette** out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = Referenced(palette_);
  return palette_ ? DD_OK : DDERR_NOPALETTEATTACHED;
}

HRESULT SurfaceImpl::Flip(IDirectDrawSurface4*, DWORD) {
  // Flipping starts from the front buffer only; a back buffer has chainFront_ set and is turned
  // away.
  if (!(shape_.caps.dwCaps & DDSCAPS_FLIP) || chain_.empty() || chainFront_) return DDERR_NOTFLIPPABLE;
  if (lost_) return DDERR_SURFACELOST;
  for (SurfaceImpl* member : chain_)
    if (member->lost_) return DDERR_SURFACELOST;
  if (TakeBusyFault()) return DDERR_WASSTILLDRAWING;
  // An open lock or device context works on the current memory, which the swap would move to
  // another surface.
  if (locks_ || dc_) return DDERR_SURFACEBUSY;
  // The front buffer shows what the first back buffer held; the buffers rotate.
  for (SurfaceImpl* member : chain_) member->FinishRendering();
  for (SurfaceImpl* member : chain_) {
    // Only the pixel memory changes hands. Callers' interface pointers, palettes and attachments
    // stay with their surface objects.
    pixels_.swap(member->pixels_);
    member->Touch();
  }
  Touch();
  return DD_OK;
}

// Does no clipping, so the rectangle must already lie inside the surface, as Blt checks. StoreRaw
// keeps the low bytes of the value: a 16-bit surface takes the low 16 bits.
void SurfaceImpl::Fill(const RECT& rect, std::uint32_t raw) {
  const int bpp = layout_.bytesPerPixel;
  for (LONG y = rect.top; y < rect.bottom; ++y) {
    std::uint8_t* row = pixels_.Data() + static_cast<std::ptrdiff_t>(y) * pitch_;
    for (LONG x = rect.left; x < rect.right; ++x) StoreRaw(row + static_cast<std::ptrdiff_t>(x) * bpp, bpp, raw);
  }
}

// The destination is in screen coordinates, and the caller has made sure that a clipper with a
// window is set. Windows without an offscreen image are passed on to the registered backend.
HRESULT SurfaceImpl::BlitToWindow(const RECT& dest, SurfaceImpl* source, const RECT& sourceRect, const DDBLTFX* fill) {
  WindowImage* image = OffscreenWindowImage(clipper_->Window());
  if (!image) return BlitToBackendWindow(clipper_->Window(), dest, source, sourceRect, fill);
  RECT client;
  if (!OffscreenClientOnScreen(clipper_->Window(), &client)) return DDERR_NOCLIPPERATTACHED;
  const int bpp = image->bytesPerPixel;
  if (!fill && source->layout_.bytesPerPixel != bpp) return DDERR_INVALIDPIXELFORMAT;
  // Window-image coordinates: the screen shifted by the client area's origin.
  const RECT local{dest.left - client.left, dest.top - client.top, dest.right - client.left, dest.bottom - client.top};
  // With the client area at x = 100, a destination starting at 90 becomes -10 and is visible from
  // 0. StretchCopy still gets the unclipped rectangle, so scaling and sampling do not shift at the
  // window's edge.
  const RECT visible = Intersect(local, RECT{0, 0, image->width, image->height});
  const LONG pitch = image->width * bpp;
  if (fill) {
    for (LONG y = visible.top; y < visible.bottom; ++y)
      for (LONG x = visible.left; x < visible.right; ++x)
        StoreRaw(image->pixels.data() + static_cast<std::ptrdiff_t>(y) * pitch + static_cast<std::ptrdiff_t>(x) * bpp,
                 bpp, fill->dwFillColor);
    return DD_OK;
  }
  source->FinishRendering();
  StretchCopy(image->pixels.data(), pitch, local, visible, source->pixels_.Data(), source->pitch_, sourceRect, bpp);
  return DD_OK;
}

HRESULT SurfaceImpl::BlitToBackendWindow(HWND window, const RECT& dest, SurfaceImpl* source, const RECT& sourceRect,
                                         const DDBLTFX* fill) {
  const WindowBackend& backend = RegisteredWindowBackend();
  RECT client;
  if (!backend.blit || !WindowClientOnScreen(window, &client)) return DDERR_NOCLIPPERATTACHED;
  // The source is held to the primary's pixel size even though its pixels are converted to 32 bits
  // below.
  if (!fill && source->layout_.bytesPerPixel != layout_.bytesPerPixel) return DDERR_INVALIDPIXELFORMAT;
  // Client coordinates: the screen shifted by the client area's origin; the toolkit clips
  // what falls outside the window.
  const RECT local{dest.left - client.left, dest.top - client.top, dest.right - client.left, dest.bottom - client.top};
  // A fill sends a single pixel and leaves it to the backend to stretch it over the destination.
  const LONG width = fill ? 1 : sourceRect.right - sourceRect.left;
  const LONG height = fill ? 1 : sourceRect.bottom - sourceRect.top;
  // An empty blit counts as success, and the backend is not called.
  if (local.right == local.left || local.bottom == local.top || width == 0 || height == 0) return DD_OK;
  // The pixels as the screen shows them: 32-bit rows top-down, colours through the
  // primary's palette when it has one.
  const PALETTEENTRY* palette = PaletteEntries() ? PaletteEntries() : fill ? nullptr : source->PaletteEntries();
  std::vector<std::uint32_t>& bitmap = WindowBlitBitmap();
  // Old contents may remain after the resize, but the code below overwrites each of the width *
  // height entries.
  bitmap.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  if (fill) {
    // The fill value is a raw pixel in the primary's format, so on a palettized primary it is an
    // index to look up.
    bitmap[0] = DecodePixel(fill->dwFillColor, layout_, palette);
  } else {
    source->FinishRendering();
    const int bpp = source->layout_.bytesPerPixel;
    for (LONG y = 0; y < height; ++y) {
      const std::uint8_t* row = source->pixels_.Data() + static_cast<std::ptrdiff_t>(sourceRect.top + y) * source->pitch_;
      for (LONG x = 0; x < width; ++x)
        bitmap[static_cast<size_t>(y) * width + x] =
            DecodePixel(LoadRaw(row + static_cast<std::ptrdiff_t>(sourceRect.left + x) * bpp, bpp), source->layout_,
                        palette);
    }
  }
  dib::InfoHeader header;
  header.width = width;
  // In a DIB header a negative height marks the first row as the top one; a positive height would
  // show the picture upside down.
  header.height = -height;
  header.bitCount = 32;
  return backend.blit(window, local, bitmap.data(), header) ? DD_OK : DDERR_GENERIC;
}

HRESULT SurfaceImpl::Blt(RECT* dest, IDirectDrawSurface4* sourceInterface, RECT* sourceRect, DWORD flags,
                         DDBLTFX* fx) {
  SurfaceImpl* source = FromInterface(sourceInterface);
  const bool colorFill = (flags & DDBLT_COLORFILL) != 0;
  // A fill needs its effects structure and ignores the source; a copy needs a source surface.
  if (colorFill ? !fx : !source) return DDERR_INVALIDPARAMS;
  if (lost_ || (!colorFill && source->lost_)) return DDERR_SURFACELOST;
  // Taken after the argument and loss checks, so a call that fails those does not use up a pending
  // fault.
  if (TakeBusyFault()) return DDERR_WASSTILLDRAWING;
  if (locks_ || dc_ || (!colorFill && (source->locks_ || source->dc_))) return DDERR_SURFACEBUSY;

  RECT from{};
  if (!colorFill) {
    from = sourceRect ? *sourceRect : WholeOf(source->Width(), source->Height());
    if (!RectInside(from, source->Width(), source->Height())) return DDERR_INVALIDRECT;
  }
  // Only a primary surface is redirected; a clipper on another surface has no effect on its blits
  // here.
  const bool toWindow = clipper_ && clipper_->Window() && (shape_.caps.dwCaps & DDSCAPS_PRIMARYSURFACE);
  RECT to = dest ? *dest : WholeOf(Width(), Height());
  // For a window the destination may reach past the surface, so only the order of the edges is
  // checked here. The bounds check for ordinary blits follows after the window case has returned.
  if (to.left > to.right || to.top > to.bottom) return DDERR_INVALIDRECT;
  if (toWindow) return BlitToWindow(to, source, from, colorFill ? fx : nullptr);
  if (!RectInside(to, Width(), Height())) return DDERR_INVALIDRECT;

  FinishRendering();
  if (colorFill) {
    Fill(to, fx->dwFillColor);
  } else {
    if (source->layout_.bytesPerPixel != layout_.bytesPerPixel) return DDERR_INVALIDPIXELFORMAT;
    source->FinishRendering();
    // Later rows of a stretch may sample rows already written, whichever way the loop runs, so
    // this case cannot be solved by reversing the order.
    if (source == this && (to.right - to.left != from.right - from.left || to.bottom - to.top != from.bottom - from.top)) {
      // A stretch within one surface reads from a copy so it never reads what it wrote.
      std::vector<std::uint8_t> copy(pixels_.Data(), pixels_.Data() + pixels_.Size());
      StretchCopy(pixels_.Data(), pitch_, to, to, copy.data(), pitch_, from, layout_.bytesPerPixel);
    } else if (source == this && to.top > from.top) {
      // Overlapping rows copied bottom-up.
      for (LONG row = to.bottom - to.top - 1; row >= 0; --row) {
        // StretchCopy runs top-down, so each row is passed as its own one-row blit. Moving rows 0
        // to 9 down by one in the usual order would repeat row 0 all the way down.
        const RECT line{to.left, to.top + row, to.right, to.top + row + 1};
        const RECT sourceLine{from.left, from.top + row, from.right, from.top + row + 1};
        StretchCopy(pixels_.Data(), pitch_, line, line, pixels_.Data(), pitch_, sourceLine, layout_.bytesPerPixel);
      }
    } else {
      StretchCopy(pixels_.Data(), pitch_, to, to, source->pixels_.Data(), source->pitch_, from, layout_.bytesPerPixel);
    }
  }
  // Window blits have returned earlier and leave this version alone, since they do not change the
  // surface's own pixels.
  WrittenByCpu();
  return DD_OK;
}

HRESULT SurfaceImpl::IsLost() { return lost_ ? DDERR_SURFACELOST : DD_OK; }

// Does nothing for a surface that is not lost, so chain members that kept their pixels are not
// wiped by the walk below.
HRESULT SurfaceImpl::Restore() {
  if (!lost_) return DD_OK;
  if (CurrentWorld().faults.restoreWrongMode) return DDERR_WRONGMODE;
  FinishRendering();
  // The old picture does not come back: the memory is filled with a marker value, and callers have
  // to draw or load their contents again.
  std::fill_n(pixels_.DataToOverwrite(), pixels_.Size(), kRestoredSurfaceMarker);
  lost_ = false;
  WrittenByCpu();
  // A front buffer brings back its chain, a texture its mip levels.
  for (SurfaceImpl* member : chain_) member->Restore();
  return DD_OK;
}

HRESULT SurfaceImpl::GetDC(HDC* out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (lost_) return DDERR_SURFACELOST;
  // One context at a time; the first must be released before another can be opened.
  if (dc_) return DDERR_DCALREADYCREATED;
  if (layout_.bytesPerPixel == 0 || (shape_.caps.dwCaps & DDSCAPS_ZBUFFER)) return DDERR_CANTCREATEDC;
  FinishRendering();
  // The storage is reused, so it is reset on each call; settings made in an earlier context do not
  // carry over.
  if (!dcStorage_) dcStorage_ = std::make_unique<SurfaceDc>();
  *dcStorage_ = SurfaceDc{};
  dcStorage_->surface = this;
  dc_ = dcStorage_.get();
  RegisterDc(dc_);
  *out = dc_;
  return DD_OK;
}

HRESULT SurfaceImpl::ReleaseDC(HDC dc) {
  // Accepts only the context that is currently open on this surface.
  if (!dc_ || dc != dc_) return DDERR_INVALIDPARAMS;
  UnregisterDc(dc_);
  dc_ = nullptr;
  Touch();
  return DD_OK;
}

HRESULT SurfaceImpl::Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, void*) {
  if (!desc || desc->dwSize != DDSURFACEDESC2_SIZE) return DDERR_INVALIDPARAMS;
  if (lost_) return DDERR_SURFACELOST;
  const RECT area = rect ? *rect : WholeOf(Width(), Height());
  if (!RectInside(area, Width(), Height())) return DDERR_INVALIDRECT;
  if (dc_) return DDERR_SURFACEBUSY;
  FinishRendering();
  // This clears the whole structure before filling it, so the pixel pointer and its flag have to
  // be set afterwards.
  GetSurfaceDesc(desc);
  desc->dwFlags |= DDSD_LPSURFACE;
  // A write-only lock of the whole surface promises every pixel: no zero fill before it.
  const bool overwritesAll = (flags & DDLOCK_WRITEONLY) && !rect;
  std::uint8_t* pixels = overwritesAll ? pixels_.DataToOverwrite() : pixels_.Data();
  // Points at the rectangle's top-left pixel: for left 10, top 2, pitch 1280 and 2 bytes per pixel
  // the offset is 2 * 1280 + 20 = 2580. Callers step from row to row by the pitch, not by the
  // rectangle's width.
  desc->lpSurface = pixels + static_cast<std::ptrdiff_t>(area.top) * pitch_ +
                    static_cast<std::ptrdiff_t>(area.left) * layout_.bytesPerPixel;
  // Locks are counted, so several may be open at once and each needs its own Unlock.
  ++locks_;
  if (!(flags & DDLOCK_READONLY)) lockedForWriting_ = true;
  return DD_OK;
}

HRESULT SurfaceImpl::Unlock(RECT*) {
  if (locks_ == 0) return DDERR_NOTLOCKED;
  --locks_;
  if (lockedForWriting_) {
    WrittenByCpu();
    // It is not recorded which lock was the writing one, so the flag holds until the last is gone.
    // With one writing and one read-only lock open, both unlocks report a write.
    lockedForWriting_ = locks_ > 0;
  } else {
    Touch();
  }
  return DD_OK;
}

HRESULT SurfaceImpl::GetSurfaceDesc(DDSURFACEDESC2* desc) {
  if (!desc || desc->dwSize != DDSURFACEDESC2_SIZE) return DDERR_INVALIDPARAMS;
  *desc = DDSURFACEDESC2{};
  desc->dwSize = DDSURFACEDESC2_SIZE;
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = Width();
  desc->dwHeight = Height();
  desc->lPitch = pitch_;
  desc->ddpfPixelFormat = shape_.format;
  desc->ddsCaps = shape_.caps;
  // Only the front buffer gives a back buffer count; a back buffer leaves the flag unset.
  if ((shape_.caps.dwCaps & DDSCAPS_FLIP) && !chainFront_) {
    desc->dwFlags |= DDSD_BACKBUFFERCOUNT;
    desc->dwBackBufferCount = static_cast<DWORD>(chain_.size());
  }
  if (shape_.caps.dwCaps & DDSCAPS_MIPMAP) {
    desc->dwFlags |= DDSD_MIPMAPCOUNT;
    // Counts from this level downwards, itself included: a texture with two smaller levels reports
    // 3, and its first smaller level reports 2.
    DWORD levels = 1;
    for (const SurfaceImpl* level = NextMipLevel(); level; level = level->NextMipLevel()) ++levels;
    desc->dwMipMapCount = levels;
  }
  return DD_OK;
}

HRESULT SurfaceImpl::GetDDInterface(void** out) {
  if (!out) return DDERR_INVALIDPARAMS;
  // The caller receives its own reference to the owner and has to release it.
  owner_.AddRef();
  *out = static_cast<IDirectDraw4*>(&owner_);
  return DD_OK;
}

}  // namespace gfx
