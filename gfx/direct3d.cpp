/*
 * Lists the driver's devices, creates them, and implements the lights, materials and viewports
 * that go with them. The driver's DeviceConfig entries feed both sides: they are turned into the
 * descriptions an application enumerates, and the same depth masks decide which render targets
 * CreateDevice accepts. Materials are found through numeric handles in one table shared by the
 * whole process, which a viewport consults again at each Clear. A viewport needs both an accepted
 * rectangle and a device before it can clear or transform; it then passes clears on to the device,
 * or takes the device's combined matrix and does the vertex arithmetic itself.
 */
#include "gfx/direct3d.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "gfx/device.h"
#include "gfx/direct_draw.h"
#include "gfx/surface.h"

namespace gfx {
namespace {

// Capability bits reported by every device.
constexpr DWORD kDevCapsFloatTlVertex = 0x1;
constexpr DWORD kDevCapsDrawPrimTlVertex = 0x400;
constexpr DWORD kLightCapsPointSpotDirectional = 0x1 | 0x2 | 0x4;
constexpr DWORD kLightingModelRgb = 0x1;
constexpr DWORD kMiscCapsCullNoneCwCcw = 0x10 | 0x20 | 0x40;
constexpr DWORD kAllCompares = 0xFF;
constexpr DWORD kAllBlends = 0x1FFF;
constexpr DWORD kShadeCaps = 0x1 | 0x8 | 0x40000;  // flat and Gouraud colour, fog in Gouraud
constexpr DWORD kFilterCaps = 0x3F;               // nearest .. linear-mip-linear
constexpr DWORD kBlendCapsDecalModulate = 0x1 | 0x2 | 0x8;
constexpr DWORD kAddressWrapMirrorClamp = 0x1 | 0x2 | 0x4;
constexpr DWORD kTextureOpsDisableSelectModulate = 0x1 | 0x2 | 0x4 | 0x8;

// Lines and triangles share this result. Only the texture capabilities vary by device; the rest is
// fixed by the constants above.
D3DPRIMCAPS PrimitiveCaps(const DeviceConfig& config) {
  D3DPRIMCAPS caps{};
  caps.dwSize = sizeof(D3DPRIMCAPS);
  caps.dwMiscCaps = kMiscCapsCullNoneCwCcw;
  caps.dwRasterCaps = D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX;
  caps.dwZCmpCaps = kAllCompares;
  caps.dwSrcBlendCaps = kAllBlends;
  caps.dwDestBlendCaps = kAllBlends;
  caps.dwAlphaCmpCaps = kAllCompares;
  caps.dwShadeCaps = kShadeCaps;
  caps.dwTextureCaps = config.textureCaps;
  caps.dwTextureFilterCaps = kFilterCaps;
  caps.dwTextureBlendCaps = kBlendCapsDecalModulate;
  caps.dwTextureAddressCaps = kAddressWrapMirrorClamp;
  return caps;
}

D3DDEVICEDESC FullDescription(const DeviceConfig& config) {
  D3DDEVICEDESC d{};
  d.dwSize = sizeof(D3DDEVICEDESC);
  // dwFlags tells the application which of the fields below hold valid data, so a field group
  // filled in later needs its flag here too.
  d.dwFlags = D3DDD_COLORMODEL | D3DDD_DEVCAPS | D3DDD_TRANSFORMCAPS | D3DDD_LIGHTINGCAPS | D3DDD_BCLIPPING |
              D3DDD_LINECAPS | D3DDD_TRICAPS | D3DDD_DEVICERENDERBITDEPTH | D3DDD_DEVICEZBUFFERBITDEPTH |
              D3DDD_MAXBUFFERSIZE | D3DDD_MAXVERTEXCOUNT;
  d.dcmColorModel = D3DCOLOR_RGB;
  d.dwDevCaps = kDevCapsFloatTlVertex | kDevCapsDrawPrimTlVertex;
  d.dtcTransformCaps = D3DTRANSFORMCAPS{sizeof(D3DTRANSFORMCAPS), 0x1};  // D3DTRANSFORMCAPS_CLIP
  d.bClipping = 1;
  d.dlcLightingCaps = D3DLIGHTINGCAPS{sizeof(D3DLIGHTINGCAPS), kLightCapsPointSpotDirectional, kLightingModelRgb, 0};
  d.dpcLineCaps = PrimitiveCaps(config);
  d.dpcTriCaps = PrimitiveCaps(config);
  // Both depth fields are masks of DDBD_ bits, not bit counts; CreateDevice and EnumZBufferFormats
  // test them against DepthFlag.
  d.dwDeviceRenderBitDepth = config.renderDepths;
  d.dwDeviceZBufferBitDepth = config.zDepths;
  d.dwMaxVertexCount = config.maxVertexCount;
  d.dwMinTextureWidth = 1;
  d.dwMinTextureHeight = 1;
  d.dwMaxTextureWidth = config.maxTextureWidth;
  d.dwMaxTextureHeight = config.maxTextureHeight;
  d.dwFVFCaps = 1;  // one set of texture coordinates
  d.dwTextureOpCaps = kTextureOpsDisableSelectModulate;
  // One blend stage and one texture at a time, matching the single set of texture coordinates.
  d.wMaxTextureBlendStages = 1;
  d.wMaxSimultaneousTextures = 1;
  return d;
}

// Turns a bit count into its DDBD_ mask bit. An unlisted count gives 0, which matches no mask, so
// callers that AND the result with a capability mask reject it without a separate check.
DWORD DepthFlag(DWORD bits) {
  switch (bits) {
    case 8: return DDBD_8;
    case 16: return DDBD_16;
    case 24: return DDBD_24;
    case 32: return DDBD_32;
    default: return 0;
  }
}

// Maps handles to living materials. The pointers hold no reference: each material enters itself on
// construction and removes itself on destruction. Numbering starts at 1, so handle 0 finds
// nothing, and it only counts up, so the handle of a destroyed material isn't passed on to the
// next one created.
struct MaterialHandles {
  std::map<D3DMATERIALHANDLE, MaterialImpl*> materials;
  D3DMATERIALHANDLE next = 1;
};

// A function-local static is built on first use, so the table exists however early the first
// material is made.
MaterialHandles& Materials() {
  static MaterialHandles handles;
  return handles;
}

}  // namespace

// Exactly one of the two descriptions is filled in, chosen by config.hardware. The other is zero
// except for dwSize, which tells the application that this kind of support is absent.
void DescribeDevice(const DeviceConfig& config, D3DDEVICEDESC* hardware, D3DDEVICEDESC* emulation) {
  D3DDEVICEDESC empty{};
  empty.dwSize = sizeof(D3DDEVICEDESC);
  *hardware = config.hardware ? FullDescription(config) : empty;
  *emulation = config.hardware ? empty : FullDescription(config);
}

// --- Direct3D object ------------------------------------------------------------------

Direct3DImpl::Direct3DImpl(DirectDrawImpl& directDraw) : directDraw_(directDraw) {
  SetOwnIid(IID_IDirect3D3);
  // directDraw_ is a plain reference, so this count keeps the object alive until the destructor
  // gives it back.
  directDraw_.AddRef();
}

Direct3DImpl::~Direct3DImpl() { directDraw_.Release(); }

// The result points into the driver's own device list and is not a copy; null means the GUID is
// unknown.
const DeviceConfig* Direct3DImpl::FindDevice(const GUID& guid) const {
  for (const DeviceConfig& device : directDraw_.Driver().devices)
    if (device.guid == guid) return &device;
  return nullptr;
}

HRESULT Direct3DImpl::EnumDevices(LPD3DENUMDEVICESCALLBACK callback, void* context) {
  if (!callback) return DDERR_INVALIDPARAMS;
  for (const DeviceConfig& device : directDraw_.Driver().devices) {
    // The callback receives non-const pointers, so it gets copies and cannot alter the driver's
    // configuration. They last only for the one call; an application that wants to keep them must
    // copy them.
    GUID guid = device.guid;
    std::string description = device.description;
    std::string name = device.name;
    D3DDEVICEDESC hardware, emulation;
    DescribeDevice(device, &hardware, &emulation);
    if (callback(&guid, description.data(), name.data(), &hardware, &emulation, context) == D3DENUMRET_CANCEL) break;
  }
  return D3D_OK;
}

HRESULT Direct3DImpl::CreateLight(IDirect3DLight** out, IUnknown*) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = new LightImpl();
  return D3D_OK;
}

HRESULT Direct3DImpl::CreateMaterial(IDirect3DMaterial3** out, IUnknown*) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = new MaterialImpl();
  return D3D_OK;
}

HRESULT Direct3DImpl::CreateViewport(IDirect3DViewport3** out, IUnknown*) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = new ViewportImpl();
  return D3D_OK;
}

HRESULT Direct3DImpl::EnumZBufferFormats(const GUID& device, LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) {
  const DeviceConfig* config = FindDevice(device);
  if (!config || !callback) return DDERR_INVALIDPARAMS;
  // Formats are offered from the shallowest depth up, and only those in the device's zDepths mask.
  for (DWORD bits : {16u, 24u, 32u}) {
    if (!(config->zDepths & DepthFlag(bits))) continue;
    DDPIXELFORMAT format = ZFormat(bits);
    if (callback(&format, context) == D3DENUMRET_CANCEL) break;
  }
  return D3D_OK;
}

HRESULT Direct3DImpl::CreateDevice(const GUID& device, IDirectDrawSurface4* targetInterface, IDirect3DDevice3** out,
                                   IUnknown*) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  const DeviceConfig* config = FindDevice(device);
  SurfaceImpl* target = SurfaceImpl::FromInterface(targetInterface);
  if (!config || !target) return DDERR_INVALIDPARAMS;
  // The surface must have been created with the 3D device capability; this is checked before its
  // memory or format is looked at.
  if (!(target->GetShape().caps.dwCaps & DDSCAPS_3DDEVICE)) return DDERR_INVALIDPARAMS;
  if (target->IsLost() != DD_OK) return DDERR_SURFACELOST;
  // OpenGL renders into 5:6:5 and X8R8G8B8 memory only.
  const DDPIXELFORMAT& format = target->GetShape().format;
  // The red and green masks tell layouts of equal size apart: 5:5:5 has red at 0x7C00, not 0xF800,
  // and a 32-bit surface with red in the low byte fails the 0xFF0000 test.
  const bool rgb565 = format.dwRGBBitCount == 16 && format.dwRBitMask == 0xF800 && format.dwGBitMask == 0x07E0;
  const bool xrgb = format.dwRGBBitCount == 32 && format.dwRBitMask == 0xFF0000 && format.dwGBitMask == 0xFF00;
  // A paletted surface can carry the RGB flag as well, so it is excluded by its own flag. A layout
  // OpenGL can draw into is still refused if this device doesn't list its depth.
  if (!(format.dwFlags & DDPF_RGB) || (format.dwFlags & DDPF_PALETTEINDEXED8) || !(rgb565 || xrgb) ||
      !(config->renderDepths & DepthFlag(format.dwRGBBitCount)))
    return DDERR_INVALIDPIXELFORMAT;
  auto* created = new DeviceImpl(*this, *config, *target);
  // A constructor returns no result, so a refused OpenGL context shows only here. The half-ready
  // device goes away through its reference count, and the caller's pointer stays null.
  if (!created->Valid()) {
    created->Release();
    return DDERR_GENERIC;
  }
  *out = created;
  return D3D_OK;
}

HRESULT Direct3DImpl::EvictManagedTextures() { return D3D_OK; }

// --- light, material ------------------------------------------------------------------

LightImpl::LightImpl() { light_.dwSize = sizeof(D3DLIGHT2); }

HRESULT LightImpl::SetLight(D3DLIGHT2* light) {
  if (!light || light->dwSize != sizeof(D3DLIGHT2)) return DDERR_INVALIDPARAMS;
  // Point, spot and directional are consecutive values, so a range test covers all three. A
  // rejected light leaves the previous settings in place.
  if (light->dltType < D3DLIGHT_POINT || light->dltType > D3DLIGHT_DIRECTIONAL) return DDERR_INVALIDPARAMS;
  light_ = *light;
  return D3D_OK;
}

HRESULT LightImpl::GetLight(D3DLIGHT2* light) {
  if (!light) return DDERR_INVALIDPARAMS;
  *light = light_;
  return D3D_OK;
}

// Takes the next number and registers under it, so the handle works before any material data is
// set.
MaterialImpl::MaterialImpl() : handle_(Materials().next++) {
  material_.dwSize = sizeof(D3DMATERIAL);
  Materials().materials[handle_] = this;
}

MaterialImpl::~MaterialImpl() { Materials().materials.erase(handle_); }

// Null for a handle that was never issued or whose material is gone, so callers must check each
// time and not keep the pointer.
MaterialImpl* MaterialImpl::OfHandle(D3DMATERIALHANDLE handle) {
  auto it = Materials().materials.find(handle);
  return it == Materials().materials.end() ? nullptr : it->second;
}

HRESULT MaterialImpl::SetMaterial(D3DMATERIAL* material) {
  if (!material || material->dwSize != sizeof(D3DMATERIAL)) return DDERR_INVALIDPARAMS;
  material_ = *material;
  return D3D_OK;
}

HRESULT MaterialImpl::GetMaterial(D3DMATERIAL* material) {
  if (!material) return DDERR_INVALIDPARAMS;
  *material = material_;
  return D3D_OK;
}

// The handle is the same for every device; the device argument only has to be present.
HRESULT MaterialImpl::GetHandle(IDirect3DDevice3* device, D3DMATERIALHANDLE* out) {
  if (!device || !out) return DDERR_INVALIDPARAMS;
  *out = handle_;
  return D3D_OK;
}

// --- viewport -------------------------------------------------------------------------

ViewportImpl::ViewportImpl() { viewport_.dwSize = sizeof(D3DVIEWPORT2); }

// Gives back the references AddLight took.
ViewportImpl::~ViewportImpl() {
  for (LightImpl* light : lights_) light->Release();
}

HRESULT ViewportImpl::SetViewport2(D3DVIEWPORT2* viewport) {
  if (!viewport || viewport->dwSize != sizeof(D3DVIEWPORT2)) return DDERR_INVALIDPARAMS;
  // The comparisons are written as !(a > b) so that NaN, for which every comparison is false, is
  // rejected too. Zero sizes and an empty depth range would lead to divisions by zero when mapping
  // to the screen.
  if (viewport->dwWidth == 0 || viewport->dwHeight == 0 || !(viewport->dvClipWidth > 0) ||
      !(viewport->dvClipHeight > 0) || !(viewport->dvMaxZ > viewport->dvMinZ))
    return DDERR_INVALIDPARAMS;
  viewport_ = *viewport;
  hasViewport_ = true;
  return D3D_OK;
}

HRESULT ViewportImpl::GetViewport2(D3DVIEWPORT2* viewport) {
  // The caller must fill in dwSize beforehand, and a viewport must have been set successfully
  // once.
  if (!viewport || viewport->dwSize != sizeof(D3DVIEWPORT2)) return DDERR_INVALIDPARAMS;
  if (!hasViewport_) return DDERR_INVALIDPARAMS;
  *viewport = viewport_;
  return D3D_OK;
}

HRESULT ViewportImpl::AddLight(IDirect3DLight* lightInterface) {
  // The cast is unchecked, so the light must be one made by CreateLight. A light already in the
  // list is refused, which keeps one reference per entry and lets DeleteLight remove it
  // completely.
  auto* light = static_cast<LightImpl*>(lightInterface);
  if (!light || std::find(lights_.begin(), lights_.end(), light) != lights_.end()) return DDERR_INVALIDPARAMS;
  lights_.push_back(Referenced(light));
  return D3D_OK;
}

HRESULT ViewportImpl::DeleteLight(IDirect3DLight* lightInterface) {
  auto it = std::find(lights_.begin(), lights_.end(), static_cast<LightImpl*>(lightInterface));
  if (it == lights_.end()) return DDERR_INVALIDPARAMS;
  (*it)->Release();
  lights_.erase(it);
  return D3D_OK;
}

// Walks the lights in the order they were added. The head flag wins over the tail flag, and both
// ignore the reference light; otherwise the light after it is returned. An unknown reference is an
// invalid parameter, while running past the last light gives DDERR_NOTFOUND, which ends an
// application's loop. The returned light carries a reference the caller must release.
HRESULT ViewportImpl::NextLight(IDirect3DLight* reference, IDirect3DLight** out, DWORD flags) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  LightImpl* found = nullptr;
  if (flags & D3DNEXT_HEAD) {
    if (!lights_.empty()) found = lights_.front();
  } else if (flags & D3DNEXT_TAIL) {
    if (!lights_.empty()) found = lights_.back();
  } else {
    auto it = std::find(lights_.begin(), lights_.end(), static_cast<LightImpl*>(reference));
    if (it == lights_.end()) return DDERR_INVALIDPARAMS;
    if (++it != lights_.end()) found = *it;
  }
  if (!found) return DDERR_NOTFOUND;
  *out = Referenced(found);
  return D3D_OK;
}

// Stores the number, not a reference, so the material may be destroyed while it is still set as
// background.
HRESULT ViewportImpl::SetBackground(D3DMATERIALHANDLE material) {
  if (!MaterialImpl::OfHandle(material)) return DDERR_INVALIDPARAMS;
  background_ = material;
  return D3D_OK;
}

HRESULT ViewportImpl::Clear(DWORD count, D3DRECT* rects, DWORD flags) {
  if (!device_) return D3DERR_VIEWPORTHASNODEVICE;
  if (!hasViewport_) return DDERR_INVALIDPARAMS;
  D3DCOLOR color = 0;
  TextureFacet* texture = nullptr;
  // Looked up anew, as the material may have changed or gone since SetBackground. Without one, the
  // clear uses colour 0 and no texture.
  if (const MaterialImpl* material = MaterialImpl::OfHandle(background_)) {
    const D3DCOLORVALUE& d = material->Material().dcvDiffuse;
    // Clamps, then rounds to nearest: 0.5 gives 128, 1.0 gives 255.5 and so 255, and 7.0 is
    // clamped to 255 instead of spilling into the neighbouring channel.
    auto byte = [](float v) { return static_cast<D3DCOLOR>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    color = (byte(d.a) << 24) | (byte(d.r) << 16) | (byte(d.g) << 8) | byte(d.b);
    texture = SurfaceImpl::TextureOfHandle(material->Material().hTexture);
  }
  return device_->ClearRects(viewport_, count, rects, flags, color, 1.0f, texture);
}

// Unlike Clear, takes colour and depth from the caller and ignores the background material.
HRESULT ViewportImpl::Clear2(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR color, D3DVALUE z, DWORD) {
  if (!device_) return D3DERR_VIEWPORTHASNODEVICE;
  if (!hasViewport_) return DDERR_INVALIDPARAMS;
  return device_->ClearRects(viewport_, count, rects, flags, color, z, nullptr);
}

// Transforms positions to screen space and gathers clip codes and the screen extent. Each input
// starts with three floats (12 bytes) and each output with four (16 bytes); the strides may be
// larger, and bytes beyond these are left alone. Null arrays are accepted only when count is 0.
HRESULT ViewportImpl::TransformVertices(DWORD count, D3DTRANSFORMDATA* data, DWORD flags, DWORD* offscreen) {
  if (!device_) return D3DERR_VIEWPORTHASNODEVICE;
  if (!data || !hasViewport_ || (count > 0 && (!data->lpIn || !data->lpOut)) || data->dwInSize < 12 ||
      data->dwOutSize < 16)
    return DDERR_INVALIDPARAMS;
  const D3DMATRIX m = device_->WorldViewProjection();
  // Starts with all bits set because it is narrowed by AND. Codes 1 and 3 give intersection 1 and
  // union 3: every vertex is outside the plane of bit 1, so nothing can be visible.
  DWORD intersection = ~DWORD{0};
  DWORD unionCodes = 0;
  // The minimum starts at the right and bottom edges and the maximum at the left and top, so the
  // first vertex inside replaces both. For a viewport from 0 to 640, a single vertex at x = 100
  // gives 100 for each.
  float minX = static_cast<float>(viewport_.dwX + viewport_.dwWidth), minY = static_cast<float>(viewport_.dwY + viewport_.dwHeight);
  float maxX = static_cast<float>(viewport_.dwX), maxY = static_cast<float>(viewport_.dwY);
  for (DWORD i = 0; i < count; ++i) {
    float p[3];
    // Copied out because the caller's stride need not keep floats aligned; the index is widened
    // before multiplying so large arrays don't overflow 32 bits.
    std::memcpy(p, static_cast<const std::uint8_t*>(data->lpIn) + static_cast<size_t>(i) * data->dwInSize, sizeof p);
    // Row vector times matrix with an implied w of 1, so the fourth row is the translation.
    const float x = p[0] * m._11 + p[1] * m._21 + p[2] * m._31 + m._41;
    const float y = p[0] * m._12 + p[1] * m._22 + p[2] * m._32 + m._42;
    const float z = p[0] * m._13 + p[1] * m._23 + p[2] * m._33 + m._43;
    const float w = p[0] * m._14 + p[1] * m._24 + p[2] * m._34 + m._44;
    const DWORD code = (flags & D3DTRANSFORM_CLIPPED) ? ClipCode(x, y, z, w, viewport_) : 0;
    intersection &= code;
    unionCodes |= code;
    float screen[4] = {0, 0, 0, 0};
    // A vertex with w = 0 has no screen position; it is written as zeros and left out of the
    // extent. Otherwise the fourth float is 1/w, such as 0.25 for w = 4.
    if (w != 0) {
      ClipToScreen(x, y, z, w, viewport_, &screen[0], &screen[1], &screen[2]);
      screen[3] = 1 / w;
      minX = std::min(minX, screen[0]);
      maxX = std::max(maxX, screen[0]);
      minY = std::min(minY, screen[1]);
      maxY = std::max(maxY, screen[1]);
    }
    std::memcpy(static_cast<std::uint8_t*>(data->lpOut) + static_cast<size_t>(i) * data->dwOutSize, screen,
                sizeof screen);
    // The optional second output receives the clip code with the coordinates from before the
    // division by w.
    if (data->lpHOut) data->lpHOut[i] = D3DHVERTEX{code, x, y, z};
  }
  // With no vertices the mask would still have all bits set and report everything as clipped away.
  if (count == 0) intersection = 0;
  data->dwClipIntersection = intersection;
  data->dwClipUnion = unionCodes;
  data->drExtent = D3DRECT{static_cast<LONG>(minX), static_cast<LONG>(minY), static_cast<LONG>(maxX), static_cast<LONG>(maxY)};
  if (offscreen) *offscreen = intersection;
  return D3D_OK;
}

}  // namespace gfx
