// The DirectDraw 6 subset of the graphics layer: the DirectDraw object, surfaces in memory,
// clippers and palettes. Layouts, flags and codes carry the DirectX 6 values; a structure
// that holds a pointer is widened to 8 bytes for it, and its size field keeps the value
// callers write on the original platform (see DDSURFACEDESC2_SIZE).
#pragma once

#include <cstddef>

#include "gfx/dx_types.h"

// Interface identifiers.
constexpr GUID IID_IDirectDraw = {0x6C14DB80, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
constexpr GUID IID_IDirectDraw4 = {0x9C59509A, 0x39BD, 0x11D1, {0x8C, 0x4A, 0x00, 0xC0, 0x4F, 0xD9, 0x30, 0xC5}};
constexpr GUID IID_IDirectDrawSurface4 = {0x0B2B8630, 0xAD35, 0x11D0, {0x8E, 0xA6, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};

struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue;
  DWORD dwColorSpaceHighValue;
};

// Pixel format. For a Z-buffer format the first count is the Z bit depth and the third mask
// the Z mask.
struct DDPIXELFORMAT {
  DWORD dwSize;  // 32
  DWORD dwFlags;
  DWORD dwFourCC;
  DWORD dwRGBBitCount;      // also the Z-buffer bit depth
  DWORD dwRBitMask;         // also the stencil bit depth
  DWORD dwGBitMask;         // also the Z bit mask
  DWORD dwBBitMask;         // also the stencil bit mask
  DWORD dwRGBAlphaBitMask;
};
static_assert(sizeof(DDPIXELFORMAT) == 32);

struct DDSCAPS2 {
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCaps3;
  DWORD dwCaps4;
};
static_assert(sizeof(DDSCAPS2) == 16);

// Surface description. The size field holds DDSURFACEDESC2_SIZE (124, the layout with a
// 4-byte surface pointer); here lpSurface is 8 bytes, so sizeof is larger.
struct DDSURFACEDESC2 {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  LONG lPitch;  // bytes from one row to the next
  DWORD dwBackBufferCount;
  DWORD dwMipMapCount;  // also the refresh rate of a display mode
  DWORD dwAlphaBitDepth;
  DWORD dwReserved;
  void* lpSurface;
  DDCOLORKEY ddckCKDestOverlay;
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS2 ddsCaps;
  DWORD dwTextureStage;
};
constexpr DWORD DDSURFACEDESC2_SIZE = 124;
static_assert(offsetof(DDSURFACEDESC2, lpSurface) == 40);
static_assert(offsetof(DDSURFACEDESC2, ddpfPixelFormat) == 80);
static_assert(sizeof(DDSURFACEDESC2) == 136);

// Capabilities of a driver (hardware) or of its emulation.
struct DDCAPS {
  DWORD dwSize;  // 380
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCKeyCaps;
  DWORD dwFXCaps;
  DWORD dwFXAlphaCaps;
  DWORD dwPalCaps;
  DWORD dwSVCaps;
  DWORD dwAlphaBltConstBitDepths;
  DWORD dwAlphaBltPixelBitDepths;
  DWORD dwAlphaBltSurfaceBitDepths;
  DWORD dwAlphaOverlayConstBitDepths;
  DWORD dwAlphaOverlayPixelBitDepths;
  DWORD dwAlphaOverlaySurfaceBitDepths;
  DWORD dwZBufferBitDepths;
  DWORD dwVidMemTotal;
  DWORD dwVidMemFree;
  DWORD dwMaxVisibleOverlays;
  DWORD dwCurrVisibleOverlays;
  DWORD dwNumFourCCCodes;
  DWORD dwAlignBoundarySrc;
  DWORD dwAlignSizeSrc;
  DWORD dwAlignBoundaryDest;
  DWORD dwAlignSizeDest;
  DWORD dwAlignStrideAlign;
  DWORD dwRops[8];
  DWORD ddsOldCaps;
  DWORD dwMinOverlayStretch;
  DWORD dwMaxOverlayStretch;
  DWORD dwMinLiveVideoStretch;
  DWORD dwMaxLiveVideoStretch;
  DWORD dwMinHwCodecStretch;
  DWORD dwMaxHwCodecStretch;
  DWORD dwReserved1;
  DWORD dwReserved2;
  DWORD dwReserved3;
  DWORD dwSVBCaps;
  DWORD dwSVBCKeyCaps;
  DWORD dwSVBFXCaps;
  DWORD dwSVBRops[8];
  DWORD dwVSBCaps;
  DWORD dwVSBCKeyCaps;
  DWORD dwVSBFXCaps;
  DWORD dwVSBRops[8];
  DWORD dwSSBCaps;
  DWORD dwSSBCKeyCaps;
  DWORD dwSSBFXCaps;
  DWORD dwSSBRops[8];
  DWORD dwMaxVideoPorts;
  DWORD dwCurrVideoPorts;
  DWORD dwSVBCaps2;
  DWORD dwNLVBCaps;
  DWORD dwNLVBCaps2;
  DWORD dwNLVBCKeyCaps;
  DWORD dwNLVBFXCaps;
  DWORD dwNLVBRops[8];
  DDSCAPS2 ddsCaps;
};
static_assert(sizeof(DDCAPS) == 380);

// Blit effects; only the fill value is used (DDBLT_COLORFILL).
struct DDBLTFX {
  DWORD dwSize;
  DWORD dwDDFX;
  DWORD dwROP;
  DWORD dwDDROP;
  DWORD dwRotationAngle;
  DWORD dwZBufferOpCode;
  DWORD dwZBufferLow;
  DWORD dwZBufferHigh;
  DWORD dwZBufferBaseDest;
  DWORD dwZDestConstBitDepth;
  DWORD dwZDestConst;
  DWORD dwZSrcConstBitDepth;
  DWORD dwZSrcConst;
  DWORD dwAlphaEdgeBlendBitDepth;
  DWORD dwAlphaEdgeBlend;
  DWORD dwReserved;
  DWORD dwAlphaDestConstBitDepth;
  DWORD dwAlphaDestConst;
  DWORD dwAlphaSrcConstBitDepth;
  DWORD dwAlphaSrcConst;
  DWORD dwFillColor;  // raw pixel value in the destination's format
  DDCOLORKEY ddckDestColorkey;
  DDCOLORKEY ddckSrcColorkey;
};
static_assert(sizeof(DDBLTFX) == 100);

// Driver capabilities (DDCAPS_*).
constexpr DWORD DDCAPS_3D = 0x1;
constexpr DWORD DDCAPS_BLT = 0x40;
constexpr DWORD DDCAPS_BLTSTRETCH = 0x200;
constexpr DWORD DDCAPS_PALETTE = 0x8000;
constexpr DWORD DDCAPS_BLTCOLORFILL = 0x4000000;

// Surface description flags (DDSD_*).
constexpr DWORD DDSD_CAPS = 0x1;
constexpr DWORD DDSD_HEIGHT = 0x2;
constexpr DWORD DDSD_WIDTH = 0x4;
constexpr DWORD DDSD_PITCH = 0x8;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x20;
constexpr DWORD DDSD_LPSURFACE = 0x800;
constexpr DWORD DDSD_PIXELFORMAT = 0x1000;
constexpr DWORD DDSD_MIPMAPCOUNT = 0x20000;
constexpr DWORD DDSD_REFRESHRATE = 0x40000;

// Surface capabilities (DDSCAPS_*, DDSCAPS2_*).
constexpr DWORD DDSCAPS_BACKBUFFER = 0x4;
constexpr DWORD DDSCAPS_COMPLEX = 0x8;
constexpr DWORD DDSCAPS_FLIP = 0x10;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x20;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr DWORD DDSCAPS_TEXTURE = 0x1000;
constexpr DWORD DDSCAPS_3DDEVICE = 0x2000;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x4000;
constexpr DWORD DDSCAPS_ZBUFFER = 0x20000;
constexpr DWORD DDSCAPS_MIPMAP = 0x400000;
constexpr DWORD DDSCAPS_ALLOCONLOAD = 0x4000000;
constexpr DWORD DDSCAPS_LOCALVIDMEM = 0x10000000;
constexpr DWORD DDSCAPS_NONLOCALVIDMEM = 0x20000000;
constexpr DWORD DDSCAPS2_TEXTUREMANAGE = 0x10;

// Pixel format flags (DDPF_*).
constexpr DWORD DDPF_ALPHAPIXELS = 0x1;
constexpr DWORD DDPF_ALPHA = 0x2;
constexpr DWORD DDPF_FOURCC = 0x4;
constexpr DWORD DDPF_PALETTEINDEXED4 = 0x8;
constexpr DWORD DDPF_PALETTEINDEXED8 = 0x20;
constexpr DWORD DDPF_RGB = 0x40;
constexpr DWORD DDPF_ZBUFFER = 0x400;
constexpr DWORD DDPF_PALETTEINDEXED1 = 0x800;
constexpr DWORD DDPF_PALETTEINDEXED2 = 0x1000;
constexpr DWORD DDPF_LUMINANCE = 0x20000;
constexpr DWORD DDPF_BUMPDUDV = 0x80000;

// Cooperative levels (DDSCL_*).
constexpr DWORD DDSCL_FULLSCREEN = 0x1;
constexpr DWORD DDSCL_ALLOWREBOOT = 0x2;
constexpr DWORD DDSCL_NORMAL = 0x8;
constexpr DWORD DDSCL_EXCLUSIVE = 0x10;
constexpr DWORD DDSCL_FPUSETUP = 0x800;

constexpr DWORD DDSDM_STANDARDVGAMODE = 0x1;

// Blit, flip and lock flags.
constexpr DWORD DDBLT_COLORFILL = 0x400;
constexpr DWORD DDBLT_WAIT = 0x1000000;
constexpr DWORD DDFLIP_WAIT = 0x1;
constexpr DWORD DDLOCK_WAIT = 0x1;
constexpr DWORD DDLOCK_READONLY = 0x10;
constexpr DWORD DDLOCK_WRITEONLY = 0x20;

// Palette capabilities (DDPCAPS_*) and entry flags.
constexpr DWORD DDPCAPS_8BIT = 0x4;
constexpr DWORD DDPCAPS_INITIALIZE = 0x8;
constexpr DWORD DDPCAPS_ALLOW256 = 0x40;
constexpr BYTE D3DPAL_READONLY = 0x40;

// Bit-depth flags (DDBD_*) of device render and Z depths.
constexpr DWORD DDBD_1 = 0x4000;
constexpr DWORD DDBD_2 = 0x2000;
constexpr DWORD DDBD_4 = 0x1000;
constexpr DWORD DDBD_8 = 0x800;
constexpr DWORD DDBD_16 = 0x400;
constexpr DWORD DDBD_24 = 0x200;
constexpr DWORD DDBD_32 = 0x100;

// Enumeration callback answers.
constexpr HRESULT DDENUMRET_CANCEL = 0;
constexpr HRESULT DDENUMRET_OK = 1;

class IDirectDrawSurface4;

// A list of visible rectangles, here the client area of one window.
class IDirectDrawClipper : public IUnknown {
 public:
  // Blits through this clipper land in hwnd's image, clipped to its client area.
  // DDERR_INVALIDPARAMS when hwnd is not a window.
  virtual HRESULT SetHWnd(DWORD flags, HWND hwnd) = 0;
};

// 256 (or fewer) colour entries of an 8-bit surface.
class IDirectDrawPalette : public IUnknown {
 public:
  // Copy count entries from index start; DDERR_INVALIDPARAMS past the palette's end.
  virtual HRESULT GetEntries(DWORD flags, DWORD start, DWORD count, PALETTEENTRY* entries) = 0;
  virtual HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, const PALETTEENTRY* entries) = 0;
};

// A surface: pixels in memory with a description, attached surfaces (back buffer,
// Z-buffer), a clipper and a palette. Every operation answers DDERR_SURFACELOST while
// the surface is lost, except IsLost and Restore.
class IDirectDrawSurface4 : public IUnknown {
 public:
  // The first attached surface whose caps include all of caps->dwCaps; DDERR_NOTFOUND.
  virtual HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface4** out) = 0;
  // Attaches a Z-buffer; DDERR_CANNOTATTACHSURFACE for anything else or a second one.
  virtual HRESULT AddAttachedSurface(IDirectDrawSurface4* surface) = 0;
  virtual HRESULT DeleteAttachedSurface(DWORD flags, IDirectDrawSurface4* surface) = 0;
  virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
  virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;
  virtual HRESULT GetPalette(IDirectDrawPalette** out) = 0;
  // Exchanges the pixels of a flipping chain's front and back buffers.
  virtual HRESULT Flip(IDirectDrawSurface4* target, DWORD flags) = 0;
  // Copies (stretching by nearest pixel) or fills. Null rectangles mean whole surfaces.
  // DDERR_INVALIDRECT for a rectangle outside its surface or inverted.
  virtual HRESULT Blt(RECT* dest, IDirectDrawSurface4* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) = 0;
  virtual HRESULT IsLost() = 0;
  // Brings a lost surface back; its pixels are then undefined (filled with a marker).
  virtual HRESULT Restore() = 0;
  // A device context for GDI text on this surface, until ReleaseDC.
  virtual HRESULT GetDC(HDC* out) = 0;
  virtual HRESULT ReleaseDC(HDC dc) = 0;
  // Pixels of rect (whole surface when null) in desc->lpSurface with the pitch in lPitch.
  virtual HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, void* event) = 0;
  virtual HRESULT Unlock(RECT* rect) = 0;
  virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) = 0;
  // The IDirectDraw4 that created the surface (with a reference).
  virtual HRESULT GetDDInterface(void** out) = 0;
};

using LPDDENUMCALLBACKA = BOOL (*)(GUID* guid, char* description, char* name, void* context);
using LPDDENUMMODESCALLBACK2 = HRESULT (*)(DDSURFACEDESC2* mode, void* context);

// The object DirectDrawCreate gives: only a way to the DirectX 6 interface.
class IDirectDraw : public IUnknown {};

class IDirectDraw4 : public IUnknown {
 public:
  // Shared access (DDSCL_NORMAL) also brings the desktop mode back.
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  // DDERR_INVALIDMODE for a mode the driver does not list or refuses; DDERR_NOEXCLUSIVEMODE
  // without the full-screen cooperative level.
  virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD refresh, DWORD flags) = 0;
  virtual HRESULT RestoreDisplayMode() = 0;
  virtual HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC2* filter, void* context, LPDDENUMMODESCALLBACK2 callback) = 0;
  virtual HRESULT GetCaps(DDCAPS* hardware, DDCAPS* emulation) = 0;
  // Primary surface (with a flipping chain when DDSCAPS_FLIP), off-screen surfaces,
  // Z-buffers and textures. Video-memory surfaces take from the driver's video memory:
  // DDERR_OUTOFVIDEOMEMORY when it is used up.
  virtual HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface4** out, IUnknown* outer) = 0;
  virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** out, IUnknown* outer) = 0;
  virtual HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out, IUnknown* outer) = 0;
  // Video memory in bytes of the driver: its local memory, or for DDSCAPS_NONLOCALVIDMEM
  // the system memory it reaches.
  virtual HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) = 0;
  virtual HRESULT FlipToGDISurface() = 0;
};

// One call of callback per display driver of the configured world (null GUID: the primary
// display driver); stops when the callback answers 0.
HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, void* context);
// The DirectDraw object of a driver (null: the primary display driver); DDERR_INVALIDPARAMS
// for an unknown GUID.
HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** out, IUnknown* outer);
