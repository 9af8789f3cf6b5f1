/*
 * Holds the three global settings records, their defaults, and the code that sends them to a
 * Direct3D device. Each Apply passes its states through a StateSetter, which stops at the first
 * failure and yields one result with its cause. Applying the texture settings also updates the
 * global texture format choice, from which SetDefaults takes its index.
 */
#include "Render/Direct3D/render_settings.h"

#include <bit>

#include "Render/Direct3D/texture_format_state.h"

CRenderSettings g_renderSettings;
CTextureSettings g_textureSettings;
CEnvironmentSettings g_environmentSettings;

namespace {

// D3DANTIALIASMODE values.
constexpr DWORD kAntialiasNone = 0;
constexpr DWORD kAntialiasSortDependent = 1;
constexpr DWORD kAntialiasSortIndependent = 2;

// Runs the state settings in order until one fails; the failure with its cause.
class StateSetter {
 public:
  explicit StateSetter(IDirect3DDevice3* device) : device_(device) {}

  void Render(D3DRENDERSTATETYPE state, DWORD value) {
    // The first nonzero code is kept and blocks the later calls, so order matters: states before
    // the failure stay set on the device. A null device counts as invalid parameters.
    if (code_ == 0) code_ = device_ ? device_->SetRenderState(state, value) : DDERR_INVALIDPARAMS;
  }
  void Light(D3DLIGHTSTATETYPE state, DWORD value) {
    if (code_ == 0) code_ = device_ ? device_->SetLightState(state, value) : DDERR_INVALIDPARAMS;
  }
  CD3DResult Result() const { return CD3DResult::Caused(code_); }

 private:
  IDirect3DDevice3* device_;
  HRESULT code_ = 0;
};

// 0x00BBGGRR to the 0x00RRGGBB Direct3D takes.
DWORD SwapRedBlue(std::uint32_t color) {
  // For example 0x00112233 becomes 0x00332211: the low and high bytes change places and the middle
  // one stays.
  return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

DWORD AntialiasMode(IDirect3DDevice3* device) {
  D3DDEVICEDESC hardware{};
  hardware.dwSize = sizeof hardware;
  D3DDEVICEDESC emulation{};
  emulation.dwSize = sizeof emulation;
  if (!device || FAILED(device->GetCaps(&hardware, &emulation))) return kAntialiasNone;
  const DWORD raster = hardware.dpcTriCaps.dwRasterCaps;
  // Sort-dependent antialiasing wins when the hardware reports both kinds for triangles. No
  // device, failed caps or neither bit gives none.
  if (raster & D3DPRASTERCAPS_ANTIALIASSORTDEPENDENT) return kAntialiasSortDependent;
  if (raster & D3DPRASTERCAPS_ANTIALIASSORTINDEPENDENT) return kAntialiasSortIndependent;
  return kAntialiasNone;
}

}  // namespace

void CRenderSettings::SetDefaults() {
  shadeMode = 2;
  fillMode = 3;
  antialias = 0;
  zBuffer = 1;
  textures = 1;
  dither = 1;
  specular = 1;
  sendToExternalTarget = 0;
  order = 0;
  renderOff = 0;
}

CD3DResult CRenderSettings::Apply(IDirect3DDevice3* device) const {
  // Capabilities are queried only when antialiasing is on. The fields textures, order,
  // sendToExternalTarget and renderOff are not sent to the device here.
  const DWORD antialiasMode = antialias ? AntialiasMode(device) : kAntialiasNone;
  StateSetter set(device);
  set.Render(D3DRENDERSTATE_ZENABLE, zBuffer ? 1 : 0);
  set.Render(D3DRENDERSTATE_ZWRITEENABLE, zBuffer);
  set.Render(D3DRENDERSTATE_SPECULARENABLE, specular);
  set.Render(D3DRENDERSTATE_DITHERENABLE, dither);
  set.Render(D3DRENDERSTATE_ANTIALIAS, antialiasMode);
  set.Render(D3DRENDERSTATE_SHADEMODE, shadeMode);
  set.Render(D3DRENDERSTATE_FILLMODE, fillMode);
  return set.Result();
}

void CTextureSettings::SetDefaults() {
  magnifyFilter = 2;
  reduceFilter = 6;
  mipMapping = 1;
  perspectiveCorrect = 1;
  colorKey = 1;
  alphaBlend = 1;
  force256 = 0;
  autoManagement = 1;
  pixelFormatIndex = g_requestedTextureFormat;
  changed = 0;
}

CD3DResult CTextureSettings::Apply(IDirect3DDevice3* device) const {
  StateSetter set(device);
  set.Render(D3DRENDERSTATE_TEXTUREPERSPECTIVE, perspectiveCorrect);
  set.Render(D3DRENDERSTATE_TEXTUREMAG, magnifyFilter);
  set.Render(D3DRENDERSTATE_TEXTUREMIN, reduceFilter);
  // An index past the end falls back to the last format: 7 with 4 formats gives 3. With no formats
  // the current choice stays, as there is no last entry to take.
  if (g_textureFormatCount != 0)
    g_currentTextureFormat = pixelFormatIndex < g_textureFormatCount ? pixelFormatIndex : g_textureFormatCount - 1;
  // The request takes the corrected index, even when a render state above has failed.
  g_requestedTextureFormat = g_currentTextureFormat;
  g_force256 = static_cast<std::int32_t>(force256);
  return set.Result();
}

void CEnvironmentSettings::SetDefaults() {
  ambientColor = 0x282828;
  fogColor = 0xC8C8C8;
  backgroundColor = 0;
  fogMode = 3;
  fogStart = 100.0f;
  fogEnd = 10000.0f;
  fogDensity = 0.5f;
  fogEnable = 0;
  ambientEnable = 1;
  solidBackground = 0;
}

CD3DResult CEnvironmentSettings::Apply(IDirect3DDevice3* device) const {
  StateSetter set(device);
  set.Render(D3DRENDERSTATE_FOGENABLE, fogEnable);
  if (fogEnable) {
    set.Render(D3DRENDERSTATE_FOGCOLOR, SwapRedBlue(fogColor));
    set.Light(D3DLIGHTSTATE_FOGMODE, fogMode);
    // The light state takes a DWORD that carries the float's bits: 0.5f goes as 0x3F000000, where
    // a plain conversion would give 0.
    set.Light(D3DLIGHTSTATE_FOGDENSITY, std::bit_cast<DWORD>(fogDensity));
    set.Light(D3DLIGHTSTATE_FOGSTART, std::bit_cast<DWORD>(fogStart));
    set.Light(D3DLIGHTSTATE_FOGEND, std::bit_cast<DWORD>(fogEnd));
  } else {
    set.Light(D3DLIGHTSTATE_FOGMODE, D3DFOG_NONE);
  }
  // Set in both cases, so switching ambient light off clears the colour set earlier.
  set.Light(D3DLIGHTSTATE_AMBIENT, ambientEnable ? SwapRedBlue(ambientColor) : 0);
  return set.Result();
}
