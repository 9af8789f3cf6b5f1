// What the host calls while it draws a frame: the Direct3D scene brackets, viewport
// clearing and reading, the visibility test of a box, the pixel read for picking, raw
// states, and the terrain callbacks.
#include <algorithm>
#include <cstring>

#include "Render/Direct3D/d3d_render.h"
#include "Render/Direct3D/render_settings.h"
#include "Render/Direct3D/render_step.h"

namespace {

// Operations that need the device answer "called function without proper initialization"
// before Create and after Destroy.
CD3DResult NoDevice() { return CD3DResult::Caused(static_cast<std::int32_t>(kRenderNotInitialized)); }

// An untransformed corner as TransformVertices reads it: position, then padding to 32 bytes.
struct Corner {
  D3DVALUE x, y, z;
  D3DVALUE unused[5];
};
static_assert(sizeof(Corner) == 32);

// 0x00RRGGBB from a record colour 0x00BBGGRR.
D3DCOLOR RgbFromRecord(std::uint32_t value) {
  // Swaps the first and third bytes and drops the top one: 0x00302010 becomes 0x00102030.
  return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}

// The device's current viewport with a reference, or the failing code.
CD3DResult CurrentViewport(IDirect3DDevice3* device, IDirect3DViewport3** out) {
  *out = nullptr;
  return CD3DResult::Caused(device->GetCurrentViewport(out));
}

}  // namespace

long ID3DRender::BeginRender() {
  if (!device_) return Report(NoDevice());
  CD3DResult result = CD3DResult::Caused(device_->BeginScene());
  if (Failed(result)) return Report(Chain(result, "BeginRender failed"));
  D3DCLIPSTATUS status{};
  status.dwFlags = D3DCLIPSTATUS_STATUS | D3DCLIPSTATUS_EXTENTS2;
  // The minimum starts far above the maximum, which is left at 0, so the extents stay inverted
  // until drawing enlarges them; HandOverFrame relies on that.
  status.minx = status.miny = 65535.0f;
  return Report(CD3DResult::Caused(device_->SetClipStatus(&status)));
}

long ID3DRender::EndRender() {
  if (!device_) return Report(NoDevice());
  // One point that updates nothing closes the scene's state of the texture stage.
  device_->SetTexture(0, nullptr);
  std::uint8_t vertex[32]{};
  // The vertex is all zero, and the flag keeps it out of the extents that HandOverFrame reads.
  device_->DrawPrimitive(D3DPT_POINTLIST, D3DFVF_TLVERTEX, vertex, 1, D3DDP_DONOTUPDATEEXTENTS);
  CD3DResult result = CD3DResult::Caused(device_->EndScene());
  if (Failed(result)) Chain(result, "EndRender failed");
  return Report(result);
}

long ID3DRender::GetCurrentViewport(CRect* out) {
  if (!device_) return Report(NoDevice());
  IDirect3DViewport3* viewport = nullptr;
  CD3DResult result = CurrentViewport(device_, &viewport);
  if (Failed(result)) return Report(result);
  D3DVIEWPORT2 data{};
  data.dwSize = sizeof(D3DVIEWPORT2);
  result = CD3DResult::Caused(viewport->GetViewport2(&data));
  viewport->Release();
  if (Failed(result)) return Report(result);
  // Origin and size become edges: x 10 with width 640 gives left 10 and right 650. A null out only
  // checks that a viewport can be read.
  if (out) {
    *out = CRect{static_cast<std::int32_t>(data.dwX), static_cast<std::int32_t>(data.dwY),
                 static_cast<std::int32_t>(data.dwX + data.dwWidth), static_cast<std::int32_t>(data.dwY + data.dwHeight)};
  }
  return Report(result);
}

// Asked to clear nothing, it succeeds even without a device. The rectangle from GetCurrentViewport
// limits the clear to the viewport.
long ID3DRender::ClearCurrentViewport(int target, int zbuffer) {
  if (!target && !zbuffer) return Report(CD3DResult());
  if (!device_) return Report(NoDevice());
  CRect rect{};
  const long found = GetCurrentViewport(&rect);
  if (found != 0) return found;
  D3DRECT area{rect.left, rect.top, rect.right, rect.bottom};
  const DWORD flags = (target ? D3DCLEAR_TARGET : 0) | (zbuffer ? D3DCLEAR_ZBUFFER : 0);

  IDirect3DViewport3* viewport = nullptr;
  CD3DResult result = CurrentViewport(device_, &viewport);
  if (Failed(result)) return Report(result);
  // Fog wins over the solid background, so what fades into fog meets the same colour behind it.
  // Depth is cleared to 1.0, the far end. With neither option, Clear fills with the viewport's
  // background material.
  if (g_environmentSettings.fogEnable) {
    result = CD3DResult::Caused(viewport->Clear2(1, &area, flags, RgbFromRecord(g_environmentSettings.fogColor), 1.0f, 0));
  } else if (g_environmentSettings.solidBackground) {
    result = CD3DResult::Caused(viewport->Clear2(1, &area, flags, RgbFromRecord(g_environmentSettings.backgroundColor), 1.0f, 0));
  } else {
    result = CD3DResult::Caused(viewport->Clear(1, &area, flags));
  }
  viewport->Release();
  return Report(result);
}

// The record changes before the device test, so a call without a device reports an error, yet its
// colour stays in the record that ApplyStates applies later.
long ID3DRender::SetAmbientColor(color ambient) {
  g_environmentSettings.ambientEnable = 1;
  g_environmentSettings.ambientColor =
      static_cast<std::uint32_t>(ambient.r) | static_cast<std::uint32_t>(ambient.g) << 8 |
      static_cast<std::uint32_t>(ambient.b) << 16;
  if (!device_) return Report(NoDevice());
  // The record has red in the lowest byte, the device in the third: r 0x10, g 0x20, b 0x30 is
  // stored as 0x302010 and sent as 0x102030.
  const DWORD value = static_cast<DWORD>(ambient.r) << 16 | static_cast<DWORD>(ambient.g) << 8 | ambient.b;
  return Report(CD3DResult::Caused(device_->SetLightState(D3DLIGHTSTATE_AMBIENT, value)));
}

long ID3DRender::SetRenderState(TRenderState state, std::uint32_t value) {
  if (!device_) return Report(NoDevice());
  return Report(CD3DResult::Caused(device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value)));
}

// Runs the corners through the current viewport's transform and looks only at their clip codes. On
// failure *inView is left as it was.
long ID3DRender::IsBoxInView(CBox* box, int* inView) {
  if (!device_) return Report(NoDevice());
  if (!box || !inView) return Report(CD3DResult::Caused(kRenderInvalidParameters));
  IDirect3DViewport3* viewport = nullptr;
  CD3DResult result = CurrentViewport(device_, &viewport);
  if (Failed(result)) return Report(result);

  // In a corner number the 4 bit picks X, the 2 bit Z and the 1 bit Y, set for the maximum: corner
  // 5 is maxX, maxY, minZ. Each flat list holds the four corners with its axis bit clear, since
  // the other four coincide with them.
  static constexpr int kFlatZ[] = {0, 1, 4, 5};
  static constexpr int kFlatY[] = {0, 2, 4, 6};
  static constexpr int kFlatX[] = {0, 1, 2, 3};
  static constexpr int kAll[] = {0, 1, 2, 3, 4, 5, 6, 7};
  const int* indices = kAll;
  DWORD count = 8;
  // The first flat axis found wins. A box flat in two axes repeats corners, which does not change
  // the AND of their codes.
  if (box->minZ == box->maxZ) {
    indices = kFlatZ;
    count = 4;
  } else if (box->minY == box->maxY) {
    indices = kFlatY;
    count = 4;
  } else if (box->minX == box->maxX) {
    indices = kFlatX;
    count = 4;
  }
  Corner corners[8]{};
  for (DWORD k = 0; k < count; ++k) {
    const int i = indices[k];
    corners[k].x = (i & 4) ? box->maxX : box->minX;
    corners[k].y = (i & 1) ? box->maxY : box->minY;
    corners[k].z = (i & 2) ? box->maxZ : box->minZ;
  }
  D3DTLVERTEX transformed[8]{};
  D3DTRANSFORMDATA data{};
  data.dwSize = sizeof(D3DTRANSFORMDATA);
  data.lpIn = corners;
  data.dwInSize = sizeof(Corner);
  data.lpOut = transformed;
  data.dwOutSize = sizeof(D3DTLVERTEX);
  // The off-screen answer is the AND of the corners' clip codes: zero unless one plane has
  // every corner outside it, so a box that encloses the view is in view too.
  DWORD offscreen = 0;
  result = CD3DResult::Caused(viewport->TransformVertices(count, &data, D3DTRANSFORM_CLIPPED, &offscreen));
  viewport->Release();
  if (Failed(result)) return Report(Chain(result, "Transform Box Vertices failed"));
  *inView = offscreen == 0 ? 1 : 0;
  return Report(result);
}

// Gives the raw pixel of the render surface in its own format, not a depth. A null value counts as
// success; otherwise it reads 0 until the whole read has worked.
long ID3DRender::GetZValue(CPoint* point, std::uint32_t* value) {
  if (!value) return Report(CD3DResult());
  *value = 0;
  if (!renderSurface_) return Report(NoDevice());
  DDSURFACEDESC2 desc{};
  desc.dwSize = DDSURFACEDESC2_SIZE;
  CD3DResult result = CD3DResult::Caused(renderSurface_->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr));
  if (Failed(result)) return Report(Chain(result, "Lock BackBuffer failed"));

  CPoint origin{0, 0};
  // Clamping writes through to the caller's point: x 700 on a surface 640 wide comes back as 639.
  // A null point reads the top left pixel.
  CPoint& at = point ? *point : origin;
  if (static_cast<std::uint32_t>(at.x) >= desc.dwWidth) at.x = static_cast<std::int32_t>(desc.dwWidth) - 1;
  if (static_cast<std::uint32_t>(at.y) >= desc.dwHeight) at.y = static_cast<std::int32_t>(desc.dwHeight) - 1;
  const DWORD bits = desc.ddpfPixelFormat.dwRGBBitCount;
  std::uint32_t pixel = 0;
  // A surface of zero width or height would clamp to -1, which the sign tests turn away; the pixel
  // then stays 0.
  if (bits >= 1 && bits <= 32 && desc.lpSurface && at.x >= 0 && at.y >= 0) {
    // Bits round up to whole bytes: 15 and 16 give 2, 24 gives 3. Rows are stepped by lPitch,
    // which can exceed the width in bytes.
    const DWORD bytes = (bits - 1) / 8 + 1;
    const auto* address = static_cast<const std::uint8_t*>(desc.lpSurface) +
                          static_cast<std::ptrdiff_t>(at.y) * desc.lPitch + static_cast<std::ptrdiff_t>(at.x) * bytes;
    // The lowest byte comes first: 0x34, 0x12 gives 0x1234.
    for (DWORD b = 0; b < bytes; ++b) pixel |= static_cast<std::uint32_t>(address[b]) << (8 * b);
  }
  result = CD3DResult::Caused(renderSurface_->Unlock(nullptr));
  if (Failed(result)) return Report(Chain(result, "Unlock BackBuffer failed"));
  *value = pixel;
  return Report(result);
}

// Reaches the engine through PluginRender() and answers 1 for a drawn strip, 0 for a failure,
// which is also left in g_renderLastError.
int ID3DRender::DrawStripCallback(const TERRAIN_Strip* strip) {
  ID3DRender& render = PluginRender();
  CD3DResult result;
  if (!render.device_ || !strip) {
    result = NoDevice();
  } else {
    // A negative count is drawn as 0 vertices. Strips do not enlarge the clip extents, so they add
    // nothing to the dirty rectangle in HandOverFrame.
    result = CD3DResult::Caused(render.device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_VERTEX, strip->vertices,
                                                 static_cast<DWORD>(std::max(strip->count, 0)),
                                                 D3DDP_DONOTUPDATEEXTENTS));
  }
  if (!Failed(result)) {
    Report(result);
    return 1;
  }
  Warn(result, "DrawStrip Callback failed");
  Report(result);
  return 0;
}

// Answers 0 both for a box out of view and for a failed test; g_renderLastError tells the two
// apart.
int ID3DRender::BoxInViewCallback(const TERRAIN_StripBox* box) {
  ID3DRender& render = PluginRender();
  CBox copy{};
  int inView = 0;
  CD3DResult result;
  if (!box) {
    result = CD3DResult::Caused(kRenderInvalidParameters);
  } else {
    copy = CBox{box->minX, box->minY, box->minZ, box->maxX, box->maxY, box->maxZ};
    render.IsBoxInView(&copy, &inView);
    // IsBoxInView returns just a code, so the result with its text is taken from where Report left
    // it.
    result = g_renderLastError;
  }
  if (!Failed(result)) return inView;
  Warn(result, "BoxInView Callback failed");
  Report(result);
  return 0;
}
