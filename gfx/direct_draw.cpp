/*
 * Serves DirectDraw from the drivers configured in the current world. DirectDrawCreate turns a
 * GUID into a driver index, builds the DirectDrawImpl for it and hands out a thin IDirectDraw
 * wrapper, from which callers query IDirectDraw4 and go on to create surfaces, palettes, clippers
 * and Direct3D. The cooperative level comes first: a display mode or a flipping primary needs
 * exclusive access, and the resulting screen mode gives the primary its size and other surfaces
 * their default format. Video memory is counted per driver index, not per object, so objects on
 * the same driver draw on one budget.
 */
#include "gfx/direct_draw.h"

#include <algorithm>
#include <string>

#include "gfx/direct3d.h"
#include "gfx/offscreen_windows.h"
#include "gfx/palette_clipper.h"
#include "gfx/surface.h"
#include "platform/heap.h"

namespace gfx {
namespace {

// Largest side of a surface, and largest surface in bytes, the layer creates.
constexpr DWORD kMaxSurfaceSide = 16384;
// 256 MiB. A 16384 x 16384 surface at one byte per pixel is exactly this size and still passes; at
// two bytes it is refused.
constexpr size_t kMaxSurfaceBytes = size_t{256} << 20;

// The IDirectDraw face of a DirectDrawImpl, with a reference count of its own. It adds no
// reference to the object it is given but releases one when destroyed, so whoever constructs it
// hands over theirs.
class DirectDrawV1 final : public ComObject<IDirectDraw> {
 public:
  explicit DirectDrawV1(DirectDrawImpl* object) : object_(object) { SetOwnIid(IID_IDirectDraw); }
  ~DirectDrawV1() override { object_->Release(); }
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    // IDirectDraw4 is answered by the wrapped object, not by this one. The reference added here
    // keeps that object alive after the wrapper has been released.
    if (out && iid == IID_IDirectDraw4) {
      *out = nullptr;
      if (CurrentWorld().faults.noDirectDraw4) return E_NOINTERFACE;
      *out = Referenced(static_cast<IDirectDraw4*>(object_));
      return S_OK;
    }
    return ComObject::QueryInterface(iid, out);
  }

 private:
  DirectDrawImpl* object_;
};

// Index of the driver for a GUID, or -1. Null selects the first primary driver, and a primary
// driver is not found by its own GUID; this mirrors DirectDrawEnumerateA, which reports primaries
// with a null GUID.
std::int64_t DriverOfGuid(const GUID* guid) {
  const std::vector<DriverConfig>& drivers = CurrentWorld().drivers;
  for (size_t i = 0; i < drivers.size(); ++i)
    if (guid ? (!drivers[i].primary && drivers[i].guid == *guid) : drivers[i].primary) return static_cast<std::int64_t>(i);
  return -1;
}

// Rows are padded to a multiple of 4 bytes: 3 pixels of 2 bytes take 6, and (6 + 3) & ~3 gives 8.
// The width is widened before multiplying so the product is formed in size_t.
size_t SurfaceBytes(DWORD width, DWORD height, int bytesPerPixel) {
  return ((static_cast<size_t>(width) * bytesPerPixel + 3) & ~size_t{3}) * height;
}

}  // namespace

DirectDrawImpl::DirectDrawImpl(size_t driverIndex) : driverIndex_(driverIndex) { SetOwnIid(IID_IDirectDraw4); }
DirectDrawImpl::~DirectDrawImpl() = default;

// Looks the driver up on each call, so a changed configuration is seen at once. An index past the
// end of the list yields a default configuration instead of reading out of range.
const DriverConfig& DirectDrawImpl::Driver() const {
  static const DriverConfig none;
  const std::vector<DriverConfig>& drivers = CurrentWorld().drivers;
  return driverIndex_ < drivers.size() ? drivers[driverIndex_] : none;
}

DisplayModeConfig DirectDrawImpl::ScreenMode() const { return modeSet_ ? mode_ : Driver().desktop; }

bool DirectDrawImpl::ChargeVideoMemory(size_t bytes) {
  size_t& inUse = VideoMemoryInUse(driverIndex_);
  // The first test guarantees that the subtraction in the second cannot wrap. With 100 in total
  // and 70 in use, a request for 40 fails because 70 > 60, while 30 fits exactly.
  if (bytes > Driver().videoMemory || inUse > Driver().videoMemory - bytes) return false;
  inUse += bytes;
  return true;
}

void DirectDrawImpl::RefundVideoMemory(size_t bytes) {
  size_t& inUse = VideoMemoryInUse(driverIndex_);
  // Clamped so that refunding more than is in use stops at zero instead of wrapping the unsigned
  // count.
  inUse -= std::min(inUse, bytes);
}

HRESULT DirectDrawImpl::QueryInterface(const GUID& iid, void** out) {
  // Each query for IDirect3D3 builds a new Direct3DImpl, so two queries give different pointers.
  // Other interfaces go to the base class.
  if (out && iid == IID_IDirect3D3) {
    *out = static_cast<IDirect3D3*>(new Direct3DImpl(*this));
    return S_OK;
  }
  return ComObject::QueryInterface(iid, out);
}

// Exclusive and full-screen must be asked for together and need an existing window; without them
// DDSCL_NORMAL is required. All checks precede the first change, so a rejected call leaves the
// level and mode as they were.
HRESULT DirectDrawImpl::SetCooperativeLevel(HWND window, DWORD flags) {
  const bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
  if (exclusive != ((flags & DDSCL_FULLSCREEN) != 0)) return DDERR_INVALIDPARAMS;
  if (exclusive && !IsWindow(window)) return DDERR_INVALIDPARAMS;
  if (!exclusive && !(flags & DDSCL_NORMAL)) return DDERR_INVALIDPARAMS;
  // Giving up exclusive access gives the desktop its own mode back.
  if (!exclusive) modeSet_ = false;
  cooperation_ = flags;
  return DD_OK;
}

// Width, height and depth must match a configured mode exactly; the refresh rate and flags are
// ignored. The first match decides, and a refused one gives the same error as a missing one, with
// the current mode kept.
HRESULT DirectDrawImpl::SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD, DWORD) {
  if (!Exclusive()) return DDERR_NOEXCLUSIVEMODE;
  for (const DisplayModeConfig& mode : Driver().modes)
    if (mode.width == width && mode.height == height && mode.bits == bits) {
      if (mode.refused) return DDERR_INVALIDMODE;
      mode_ = mode;
      modeSet_ = true;
      return DD_OK;
    }
  return DDERR_INVALIDMODE;
}

HRESULT DirectDrawImpl::RestoreDisplayMode() {
  modeSet_ = false;
  return DD_OK;
}

HRESULT DirectDrawImpl::EnumDisplayModes(DWORD, DDSURFACEDESC2* filter, void* context,
                                         LPDDENUMMODESCALLBACK2 callback) {
  if (!callback) return DDERR_INVALIDPARAMS;
  for (const DisplayModeConfig& mode : Driver().modes) {
    // A filter field counts only when its flag is set, and a null filter lists every mode. For the
    // pixel format just the bit count is compared.
    if (filter && (filter->dwFlags & DDSD_WIDTH) && filter->dwWidth != mode.width) continue;
    if (filter && (filter->dwFlags & DDSD_HEIGHT) && filter->dwHeight != mode.height) continue;
    if (filter && (filter->dwFlags & DDSD_PIXELFORMAT) && filter->ddpfPixelFormat.dwRGBBitCount != mode.bits) continue;
    DDSURFACEDESC2 desc{};
    // The structure size reported to the callback comes from the mode's configuration, not from
    // sizeof.
    desc.dwSize = mode.sizeField;
    desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
    desc.dwWidth = mode.width;
    desc.dwHeight = mode.height;
    // The pitch is the size of a one-row surface, padding included: 801 pixels at 8 bits give 804.
    desc.lPitch = static_cast<LONG>(SurfaceBytes(mode.width, 1, static_cast<int>(mode.bits / 8)));
    desc.ddpfPixelFormat = RgbFormat(mode.bits);
    if (callback(&desc, context) == DDENUMRET_CANCEL) break;
  }
  return DD_OK;
}

HRESULT DirectDrawImpl::GetCaps(DDCAPS* hardware, DDCAPS* emulation) {
  if (CurrentWorld().faults.getCapsFails) return DDERR_GENERIC;
  // Both sizes are checked before either structure is written, so a bad one leaves both untouched.
  if ((hardware && hardware->dwSize != sizeof(DDCAPS)) || (emulation && emulation->dwSize != sizeof(DDCAPS)))
    return DDERR_INVALIDPARAMS;
  const DWORD blits = DDCAPS_BLT | DDCAPS_BLTSTRETCH | DDCAPS_BLTCOLORFILL | DDCAPS_PALETTE;
  const DWORD surfaceCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_OFFSCREENPLAIN | DDSCAPS_TEXTURE |
                            DDSCAPS_3DDEVICE | DDSCAPS_ZBUFFER | DDSCAPS_MIPMAP;
  if (hardware) {
    *hardware = DDCAPS{};
    hardware->dwSize = sizeof(DDCAPS);
    hardware->dwCaps = DDCAPS_3D | blits;
    hardware->dwZBufferBitDepths = DDBD_16 | DDBD_24;
    hardware->dwVidMemTotal = Driver().videoMemory;
    hardware->dwVidMemFree = Driver().videoMemory - static_cast<DWORD>(VideoMemoryInUse(driverIndex_));
    hardware->ddsCaps.dwCaps = surfaceCaps | DDSCAPS_VIDEOMEMORY;
  }
  if (emulation) {
    *emulation = DDCAPS{};
    emulation->dwSize = sizeof(DDCAPS);
    emulation->dwCaps = blits;
    emulation->dwZBufferBitDepths = DDBD_16 | DDBD_24;
    emulation->ddsCaps.dwCaps = surfaceCaps | DDSCAPS_SYSTEMMEMORY;
  }
  return DD_OK;
}

HRESULT DirectDrawImpl::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface4** out, IUnknown*) {
  if (!desc || !out || desc->dwSize != DDSURFACEDESC2_SIZE || !(desc->dwFlags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  Faults& faults = CurrentWorld().faults;
  // Each simulated failure uses up one count, and does so before the size and format checks below.
  if (faults.failedSurfaceCreations > 0) {
    --faults.failedSurfaceCreations;
    return faults.createSurfaceError;
  }
  SurfaceImpl::Shape shape;
  shape.caps = desc->ddsCaps;
  // A reference into shape, so flags added below reach the surface and the chain members copied
  // from it, while the caller's description stays unchanged.
  DWORD& caps = shape.caps.dwCaps;
  DWORD backBuffers = 0;
  if (caps & DDSCAPS_PRIMARYSURFACE) {
    // The primary takes its size and format from the screen mode, so a caller naming a size is
    // rejected.
    if (desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
    const DisplayModeConfig mode = ScreenMode();
    shape.width = mode.width;
    shape.height = mode.height;
    shape.format = RgbFormat(mode.bits);
    if (caps & DDSCAPS_FLIP) {
      if (!Exclusive()) return DDERR_NOEXCLUSIVEMODE;
      if (!(desc->dwFlags & DDSD_BACKBUFFERCOUNT) || desc->dwBackBufferCount == 0 || desc->dwBackBufferCount > 3)
        return DDERR_INVALIDPARAMS;
      backBuffers = desc->dwBackBufferCount;
      caps |= DDSCAPS_FRONTBUFFER | DDSCAPS_COMPLEX;
    }
  } else {
    if ((desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
    shape.width = desc->dwWidth;
    shape.height = desc->dwHeight;
    // Without a given format a surface takes the screen's depth. That is a colour format, so a
    // z-buffer has to name its own.
    if (desc->dwFlags & DDSD_PIXELFORMAT)
      shape.format = desc->ddpfPixelFormat;
    else if (caps & DDSCAPS_ZBUFFER)
      return DDERR_INVALIDPIXELFORMAT;
    else
      shape.format = RgbFormat(ScreenMode().bits);
    if (shape.width == 0 || shape.height == 0 || shape.width > kMaxSurfaceSide || shape.height > kMaxSurfaceSide)
      return DDERR_INVALIDPARAMS;
    if (((caps & DDSCAPS_ZBUFFER) != 0) != ((shape.format.dwFlags & DDPF_ZBUFFER) != 0)) return DDERR_INVALIDPIXELFORMAT;
  }
  const int bytesPerPixel = LayoutOf(shape.format).bytesPerPixel;
  if (bytesPerPixel == 0) return DDERR_INVALIDPIXELFORMAT;
  if (SurfaceBytes(shape.width, shape.height, bytesPerPixel) > kMaxSurfaceBytes) return DDERR_OUTOFMEMORY;
  // Only what the caller places in video memory counts against the driver's video memory;
  // the primary and its flipping chain are display memory, which is video memory too.
  const bool video = (caps & DDSCAPS_VIDEOMEMORY) != 0;
  // This must follow the reading of video above: the primary gets the flag here without being
  // charged, unless the caller asked for video memory itself.
  if (caps & DDSCAPS_PRIMARYSURFACE) caps |= DDSCAPS_VIDEOMEMORY;
  caps |= (caps & DDSCAPS_VIDEOMEMORY) ? DDSCAPS_LOCALVIDMEM : DDSCAPS_SYSTEMMEMORY;

  // The surface and the rest of a complex surface: back buffers or mip levels.
  std::vector<SurfaceImpl::Shape> members;
  if (backBuffers) {
    SurfaceImpl::Shape back = shape;
    back.caps.dwCaps = (caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER;
    members.assign(backBuffers, back);
  } else if ((caps & DDSCAPS_MIPMAP) && (caps & DDSCAPS_COMPLEX)) {
    DWORD levels = 1;
    // One level per halving of the longer side, plus the top: 256 x 64 gives 9. A requested count
    // can shorten this chain but not lengthen it, and zero means the full chain.
    for (DWORD side = std::max(shape.width, shape.height); side > 1; side /= 2) ++levels;
    if ((desc->dwFlags & DDSD_MIPMAPCOUNT) && desc->dwMipMapCount > 0) levels = std::min(levels, desc->dwMipMapCount);
    SurfaceImpl::Shape level = shape;
    for (DWORD i = 1; i < levels; ++i) {
      // The shorter side stops at 1 while the longer one goes on: 256 x 64 reaches 4 x 1, then 2 x
      // 1 and 1 x 1.
      level.width = std::max<DWORD>(1, level.width / 2);
      level.height = std::max<DWORD>(1, level.height / 2);
      members.push_back(level);
    }
  }

  // Kept outside the lambda so that, when a later allocation fails, the first surface can still be
  // released.
  SurfaceImpl* first = nullptr;
  const bool made = TryAllocating([&] {
    first = new SurfaceImpl(*this, shape);
    SurfaceImpl* previous = first;
    for (const SurfaceImpl::Shape& member : members) {
      SurfaceImpl* surface = new SurfaceImpl(*this, member);
      // Back buffers hang off the front buffer, each mip level off the one above it.
      (backBuffers ? first : previous)->AttachChainMember(surface);
      previous = surface;
    }
  });
  if (!made) {
    if (first) first->Release();
    return DDERR_OUTOFMEMORY;
  }
  // The whole chain is charged as one sum, held by the first surface. HoldVideoBytes runs only
  // after the charge succeeds, so a surface released on refusal carries no bytes that were never
  // taken.
  if (video) {
    size_t bytes = SurfaceBytes(shape.width, shape.height, bytesPerPixel);
    for (const SurfaceImpl::Shape& member : members) bytes += SurfaceBytes(member.width, member.height, bytesPerPixel);
    if (!ChargeVideoMemory(bytes)) {
      first->Release();
      return DDERR_OUTOFVIDEOMEMORY;
    }
    first->HoldVideoBytes(bytes);
  }
  *out = first;
  return DD_OK;
}

HRESULT DirectDrawImpl::CreateClipper(DWORD, IDirectDrawClipper** out, IUnknown*) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = new ClipperImpl();
  return DD_OK;
}

HRESULT DirectDrawImpl::CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out, IUnknown*) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (!(flags & DDPCAPS_8BIT)) return DDERR_INVALIDPARAMS;
  *out = new PaletteImpl(256, entries);
  return DD_OK;
}

HRESULT DirectDrawImpl::GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) {
  if (!caps) return DDERR_INVALIDPARAMS;
  // Nothing is counted against non-local memory, so total and free are the same figure. Either
  // output pointer may be null.
  if (caps->dwCaps & DDSCAPS_NONLOCALVIDMEM) {
    if (total) *total = Driver().nonLocalVideoMemory;
    if (free) *free = Driver().nonLocalVideoMemory;
    return DD_OK;
  }
  const size_t memory = Driver().videoMemory;
  if (total) *total = static_cast<DWORD>(memory);
  if (free) *free = static_cast<DWORD>(memory - std::min(memory, VideoMemoryInUse(driverIndex_)));
  return DD_OK;
}

HRESULT DirectDrawImpl::FlipToGDISurface() { return DD_OK; }

}  // namespace gfx

HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, void* context) {
  if (!callback) return DDERR_INVALIDPARAMS;
  for (const gfx::DriverConfig& driver : gfx::CurrentWorld().drivers) {
    // Fresh copies for each driver, because the callback receives writable pointers; its changes
    // do not reach the configuration. The pointers are valid only during the call.
    std::string description = driver.description;
    std::string name = driver.name;
    GUID guid = driver.guid;
    if (!callback(driver.primary ? nullptr : &guid, description.data(), name.data(), context)) break;
  }
  return DD_OK;
}

HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** out, IUnknown*) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  const std::int64_t index = gfx::DriverOfGuid(driver);
  // An unknown GUID fails with out already null. Otherwise the wrapper takes over the new object's
  // reference.
  if (index < 0) return DDERR_INVALIDPARAMS;
  auto* object = new gfx::DirectDrawImpl(static_cast<size_t>(index));
  *out = new gfx::DirectDrawV1(object);
  return DD_OK;
}
