// A device that records the render and light states set on it, in order, and can fail
// the n-th of those calls; its hardware description's triangle raster caps are chosen by
// the test. Everything else answers DDERR_UNSUPPORTED.
#pragma once

#include <string>
#include <vector>

#include "gfx/d3d.h"

// Both state setters go through Record, so render and light states share one list and one count,
// and their relative order can be checked. A test sets failAt, failCode and rasterCaps first, runs
// the code under test on the device, then compares calls with what it expects. The test owns the
// object, since reference counting does nothing here.
class StateRecordingDevice final : public IDirect3DDevice3 {
 public:
  struct Call {
    char kind;  // 'R' render state, 'L' light state
    DWORD state;
    DWORD value;
    // Lets a test compare the whole list of calls with an expected one in a single step.
    bool operator==(const Call&) const = default;
  };

  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override { return Record('R', state, value); }
  HRESULT SetLightState(D3DLIGHTSTATETYPE state, DWORD value) override { return Record('L', state, value); }
  // The caller must set dwSize in both descriptions, as Direct3D requires, or the call fails and
  // writes nothing. On success only the triangle raster caps of the hardware description are
  // written; its other fields and the emulation description keep what the caller put there.
  HRESULT GetCaps(D3DDEVICEDESC* hardware, D3DDEVICEDESC* emulation) override {
    if (!hardware || !emulation || hardware->dwSize != sizeof(D3DDEVICEDESC) ||
        emulation->dwSize != sizeof(D3DDEVICEDESC))
      return DDERR_INVALIDPARAMS;
    hardware->dpcTriCaps.dwRasterCaps = rasterCaps;
    return D3D_OK;
  }

  HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
  // The constant 1 means that no Release destroys the object, so it may live on the stack or as a
  // member of a fixture.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK, void*) override { return DDERR_UNSUPPORTED; }
  HRESULT GetRenderTarget(IDirectDrawSurface4**) override { return DDERR_UNSUPPORTED; }
  HRESULT GetDirect3D(IDirect3D3**) override { return DDERR_UNSUPPORTED; }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return DDERR_UNSUPPORTED; }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return DDERR_UNSUPPORTED; }
  HRESULT AddViewport(IDirect3DViewport3*) override { return DDERR_UNSUPPORTED; }
  HRESULT DeleteViewport(IDirect3DViewport3*) override { return DDERR_UNSUPPORTED; }
  HRESULT SetCurrentViewport(IDirect3DViewport3*) override { return DDERR_UNSUPPORTED; }
  HRESULT GetCurrentViewport(IDirect3DViewport3**) override { return DDERR_UNSUPPORTED; }
  HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return DDERR_UNSUPPORTED; }
  HRESULT GetLightState(D3DLIGHTSTATETYPE, DWORD*) override { return DDERR_UNSUPPORTED; }
  HRESULT SetTexture(DWORD, IDirect3DTexture2*) override { return DDERR_UNSUPPORTED; }
  HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return DDERR_UNSUPPORTED; }
  HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override { return DDERR_UNSUPPORTED; }
  HRESULT BeginScene() override { return DDERR_UNSUPPORTED; }
  HRESULT EndScene() override { return DDERR_UNSUPPORTED; }
  HRESULT SetClipStatus(D3DCLIPSTATUS*) override { return DDERR_UNSUPPORTED; }
  HRESULT GetClipStatus(D3DCLIPSTATUS*) override { return DDERR_UNSUPPORTED; }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE, DWORD, void*, DWORD, DWORD) override { return DDERR_UNSUPPORTED; }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, DWORD, void*, DWORD, WORD*, DWORD, DWORD) override {
    return DDERR_UNSUPPORTED;
  }

  std::vector<Call> calls;
  // The state call (counted from 1) that answers failCode; 0: none fails.
  size_t failAt = 0;
  HRESULT failCode = DDERR_INVALIDPARAMS;
  DWORD rasterCaps = 0;

 private:
  HRESULT Record(char kind, DWORD state, DWORD value) {
    // The call is stored before the answer is chosen, so a failing call is in the list as well and
    // size() is its number counted from 1. With failAt = 2 the second call fails and the third
    // succeeds again. The size is at least 1 here, which is why 0 matches no call. Clearing calls
    // starts the count afresh.
    calls.push_back({kind, state, value});
    return calls.size() == failAt ? failCode : D3D_OK;
  }
};
