// Basic types, result codes and the COM-style base interface shared by the graphics layer's
// DirectDraw and Direct3D interfaces. The numeric values are the DirectX 6 ones, which the
// render plug-in compares against and turns into texts; they must never change.
#pragma once

#include <cstdint>

#include "platform/gdi_types.h"
#include "platform/win_types.h"

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = std::int32_t;
using HRESULT = std::int32_t;
using D3DVALUE = float;
using D3DCOLOR = std::uint32_t;  // 0xAARRGGBB

static_assert(sizeof(RECT) == 16);

struct GUID {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];
};
static_assert(sizeof(GUID) == 16);

constexpr bool operator==(const GUID& a, const GUID& b) {
  if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.data4[i] != b.data4[i]) return false;
  return true;
}


constexpr BYTE PC_RESERVED = 0x01;

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Result codes. DirectDraw and Direct3D codes share facility 0x876 (0x88760000 + code).
constexpr HRESULT MakeDxResult(std::uint32_t code) { return static_cast<HRESULT>(0x88760000u + code); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT DD_OK = 0;
constexpr HRESULT D3D_OK = 0;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

constexpr HRESULT DDERR_GENERIC = E_FAIL;
constexpr HRESULT DDERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HRESULT DDERR_CANNOTATTACHSURFACE = MakeDxResult(110);
constexpr HRESULT DDERR_INVALIDMODE = MakeDxResult(120);
constexpr HRESULT DDERR_INVALIDOBJECT = MakeDxResult(130);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeDxResult(145);
constexpr HRESULT DDERR_INVALIDRECT = MakeDxResult(150);
constexpr HRESULT DDERR_NOCLIPPERATTACHED = MakeDxResult(205);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeDxResult(225);
constexpr HRESULT DDERR_NOTFOUND = MakeDxResult(255);
constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = MakeDxResult(380);
constexpr HRESULT DDERR_SURFACEBUSY = MakeDxResult(430);
constexpr HRESULT DDERR_SURFACELOST = MakeDxResult(450);
constexpr HRESULT DDERR_WASSTILLDRAWING = MakeDxResult(540);
constexpr HRESULT DDERR_SURFACENOTATTACHED = MakeDxResult(568);
constexpr HRESULT DDERR_NOPALETTEATTACHED = MakeDxResult(572);
constexpr HRESULT DDERR_CANTCREATEDC = MakeDxResult(581);
constexpr HRESULT DDERR_NOTFLIPPABLE = MakeDxResult(582);
constexpr HRESULT DDERR_NOTLOCKED = MakeDxResult(584);
constexpr HRESULT DDERR_WRONGMODE = MakeDxResult(587);
constexpr HRESULT DDERR_NOTPALETTIZED = MakeDxResult(589);
constexpr HRESULT DDERR_DCALREADYCREATED = MakeDxResult(620);
constexpr HRESULT D3DERR_INBEGIN = MakeDxResult(770);
constexpr HRESULT D3DERR_NOTINBEGIN = MakeDxResult(771);
constexpr HRESULT D3DERR_VIEWPORTHASNODEVICE = MakeDxResult(774);
constexpr HRESULT D3DERR_NOCURRENTVIEWPORT = MakeDxResult(775);
constexpr HRESULT D3DERR_INVALIDVERTEXFORMAT = MakeDxResult(2048);

// The base of every interface of the layer: reference counting and interface queries.
// An object lives until its last Release; QueryInterface adds a reference to what it gives.
class IUnknown {
 public:
  virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};
