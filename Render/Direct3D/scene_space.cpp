// The group's transforms, lights and viewports on the host's device.
#include <cmath>
#include <cstdio>

#include "Render/Direct3D/render_step.h"
#include "Render/Direct3D/scene_stuff.h"
#include "base/trace.h"
#include "platform/heap.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// A failure of the content's own bookkeeping, with the place it was found.
CD3DResult AtLine(std::int32_t code, long line) {
  CD3DResult result = CD3DResult::Caused(code);
  char place[96];
  std::snprintf(place, sizeof place, "File = Render/Direct3D/d3dmain.cpp, Line = #%ld", line);
  return Chain(result, place);
}

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1;
  return m;
}

// Column `column` (0..3) of the device matrix := the host matrix's row `row`.
void SetColumn(D3DMATRIX& m, int column, const matrix& host, int row) {
  // The sixteen floats lie row by row, so column 2 of row 3 is rows[14], which is _43. The host's
  // fourth element in a row, its translation, lands in the device matrix's last row.
  float* rows = &m._11;
  for (int r = 0; r < 4; ++r) rows[4 * r + column] = host.m[row][r];
}

}  // namespace

CD3DResult CSceneStuff::SetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX& m) {
  IDirect3DDevice3* device = Device();
  if (!device) return g_sceneResult = AtLine(kRenderNotInitialized, __LINE__);
  return g_sceneResult = CD3DResult::Caused(device->SetTransform(type, &m));
}

CD3DResult CSceneStuff::InitTransforms() {
  // This projection makes w equal to z and depth equal to (z - 1) / z: a point at z = 1 gets depth
  // 0, at z = 2 it gets 0.5, and distant points approach 1.
  projection_ = D3DMATRIX{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0};
  // The starting view exchanges y and z, so (1, 2, 3) becomes (1, 3, 2), in line with
  // SetViewTransform.
  view_ = D3DMATRIX{1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
  world_ = Identity();
  for (auto [type, m] : {std::pair{D3DTRANSFORMSTATE_VIEW, &view_}, std::pair{D3DTRANSFORMSTATE_WORLD, &world_},
                         std::pair{D3DTRANSFORMSTATE_PROJECTION, &projection_}}) {
    if (Failed(SetTransform(type, *m))) return g_sceneResult;
  }
  return g_sceneResult;
}

// Writes three columns and leaves the fourth, which keeps the 0, 0, 0, 1 that InitTransforms put
// there.
CD3DResult CSceneStuff::SetViewTransform(matrix* m) {
  if (!m) return g_sceneResult = CD3DResult::Caused(kRenderInvalidParameters);
  // The host's y and z axes are exchanged on the way into the device's camera space.
  SetColumn(view_, 0, *m, 0);
  SetColumn(view_, 2, *m, 1);
  SetColumn(view_, 1, *m, 2);
  return SetTransform(D3DTRANSFORMSTATE_VIEW, view_);
}

CD3DResult CSceneStuff::SetWorldTransform(matrix* m) {
  if (!m) return g_sceneResult = CD3DResult::Caused(kRenderInvalidParameters);
  // World rows go straight into the columns of the same number; the axis exchange belongs to the
  // view alone.
  for (int k = 0; k < 3; ++k) SetColumn(world_, k, *m, k);
  return SetTransform(D3DTRANSFORMSTATE_WORLD, world_);
}

CD3DResult CSceneStuff::SetProjTransform(matrix* m) {
  if (!m) return g_sceneResult = CD3DResult::Caused(kRenderInvalidParameters);
  // The fourth column is not written. Both InitTransforms and the field of view overload leave it
  // as 0, 0, 1, 0, so w remains the depth.
  for (int k = 0; k < 3; ++k) SetColumn(projection_, k, *m, k);
  return SetTransform(D3DTRANSFORMSTATE_PROJECTION, projection_);
}

// Takes the full angle in radians, which must not be 0, and near and far planes that differ. A far
// plane of 0 stands for one infinitely far away.
CD3DResult CSceneStuff::SetProjTransform(float fieldOfView, double nearPlane, double farPlane) {
  const double c = std::cos(fieldOfView / 2.0) / std::sin(fieldOfView / 2.0);
  // With near 1 and far 100, q is about 1.0101. Depth (q * z - q) / z is then 0 at z = 1 and 1 at
  // z = 100.
  const double q = farPlane != 0 ? 1.0 / (1.0 - nearPlane / farPlane) : 1.0;
  projection_ = D3DMATRIX{};
  projection_._11 = static_cast<float>(c);
  projection_._22 = static_cast<float>(c);
  projection_._33 = static_cast<float>(q);
  projection_._34 = 1.0f;
  projection_._43 = static_cast<float>(-q * nearPlane);
  return SetTransform(D3DTRANSFORMSTATE_PROJECTION, projection_);
}

CD3DResult CSceneStuff::InitLights(light* records, std::uint16_t count) {
  FiniLights();
  if (count == 0) return g_sceneResult = CD3DResult::Caused(0);
  IDirect3DDevice3* device = Device();
  if (!device || !records) return g_sceneResult = AtLine(kRenderNotInitialized, __LINE__);
  // The entries start as null, so UpdateLight and FiniLights can tell lights not yet created.
  if (!TryAllocating([&] { lights_.assign(count, nullptr); })) {
    return g_sceneResult = AtLine(kRenderOutOfMemory, __LINE__);
  }
  IDirect3D3* direct3D = nullptr;
  g_sceneResult = CD3DResult::Caused(device->GetDirect3D(&direct3D));
  if (Failed(g_sceneResult)) return g_sceneResult;
  for (std::uint16_t i = 0; i < count; ++i) {
    g_sceneResult = CD3DResult::Caused(direct3D->CreateLight(&lights_[i], nullptr));
    // Both failures leave their code in g_sceneResult, so the loop just stops and the interface is
    // released before the result is tested.
    if (Failed(g_sceneResult) || Failed(UpdateLight(&records[i], i))) break;
  }
  direct3D->Release();
  if (Failed(g_sceneResult)) return g_sceneResult;
  // Without a current viewport the lights wait, and SetCurrentViewport attaches them later.
  if (currentViewport_ >= 0 && Failed(AttachLights(currentViewport_))) return g_sceneResult;
  return g_sceneResult = CD3DResult::Caused(0);
}

CD3DResult CSceneStuff::UpdateLight(light* record, std::uint16_t index) {
  if (index >= lights_.size() || !lights_[index]) return g_sceneResult = Own("Invalid Light Index");
  if (!record) return g_sceneResult = CD3DResult::Caused(kRenderInvalidParameters);
  const light& l = *record;
  const bool ranged = (l.flags & lightflag::rangeAttenuation) != 0;
  D3DLIGHT2 d{};
  d.dwSize = sizeof d;
  // A target of 0 or -1 means the light has none and shines in every direction; any other makes it
  // a spot.
  d.dltType = l.target == 0 || l.target == -1 ? D3DLIGHT_POINT : D3DLIGHT_SPOT;
  // Colour bytes are scaled to 0..1 and then by the intensity: intensity 0.5 with red 255 gives
  // 0.5.
  d.dcvColor = {l.intensity * l.colour.r / 255.0f, l.intensity * l.colour.g / 255.0f,
                l.intensity * l.colour.b / 255.0f, 0.0f};
  d.dvPosition = {l.position.x, l.position.y, l.position.z};
  d.dvDirection = {l.targetPosition.x - l.position.x, l.targetPosition.y - l.position.y,
                   l.targetPosition.z - l.position.z};
  d.dvRange = ranged ? l.rangeEnd : D3DLIGHT_RANGE_MAX;
  d.dvFalloff = 1.0f;
  // The test keeps the divisor above zero. A range from 20 to 100 gives 100 / 80 = 1.25, while
  // equal or reversed distances fall back to a constant light.
  if (ranged && l.rangeEnd > l.rangeStart) {
    d.dvAttenuation0 = 0.0f;
    d.dvAttenuation1 = l.rangeEnd / (l.rangeEnd - l.rangeStart);
  } else {
    d.dvAttenuation0 = 1.0f;
    d.dvAttenuation1 = 0.0f;
  }
  // Both cone angles arrive in degrees and the device wants radians: 90 becomes about 1.571.
  d.dvTheta = l.hotspot * kPi / 180.0f;
  d.dvPhi = l.falloff * kPi / 180.0f;
  d.dwFlags = (l.flags & lightflag::on) ? D3DLIGHT_ACTIVE : 0;
  return g_sceneResult = CD3DResult::Caused(lights_[index]->SetLight(&d));
}

void CSceneStuff::FiniLights() {
  // The lights leave the viewport before their references are released.
  if (currentViewport_ >= 0) DetachLights(currentViewport_);
  for (IDirect3DLight* l : lights_) {
    if (l) l->Release();
  }
  lights_.clear();
}

CD3DResult CSceneStuff::AttachLights(int v) {
  if (v < 0 || v >= static_cast<int>(viewports_.size()) || !viewports_[v]) {
    return g_sceneResult = Own("No Viewports inited");
  }
  // The viewport is emptied first so that no light is added twice. A light that can't be attached
  // is logged and reported as success, so drawing goes on with the lights already added; only a
  // missing viewport is an error.
  if (Failed(DetachLights(v))) {
    TraceAndClear(g_sceneResult);
    return g_sceneResult;
  }
  for (IDirect3DLight* l : lights_) {
    if (!l) continue;
    g_sceneResult = CD3DResult::Caused(viewports_[v]->AddLight(l));
    if (Failed(g_sceneResult)) {
      TraceAndClear(g_sceneResult);
      return g_sceneResult;
    }
  }
  return g_sceneResult = CD3DResult::Caused(0);
}

CD3DResult CSceneStuff::DetachLights(int v) {
  if (v < 0 || v >= static_cast<int>(viewports_.size()) || !viewports_[v]) return g_sceneResult = CD3DResult::Caused(0);
  IDirect3DViewport3* viewport = viewports_[v];
  IDirect3DLight* attached = nullptr;
  // Each pass asks for the head again, since the previous head has been deleted. NextLight adds a
  // reference, which is released here, and a failed delete must leave the loop or the same head
  // would return forever.
  while (viewport->NextLight(nullptr, &attached, D3DNEXT_HEAD) == 0 && attached) {
    g_sceneResult = CD3DResult::Caused(viewport->DeleteLight(attached));
    attached->Release();
    attached = nullptr;
    if (Failed(g_sceneResult)) {
      Warn(g_sceneResult, "DeleteLight failed");
      return g_sceneResult;
    }
  }
  return g_sceneResult = CD3DResult::Caused(0);
}

CD3DResult CSceneStuff::InitViewports(CFRect* rects, std::uint16_t count) {
  // The group has sixteen viewport slots; more would overrun them.
  if (count > kMaxViewports) return g_sceneResult = CD3DResult::Caused(kRenderInvalidParameters);
  // The old viewports go only after the count has been accepted, so a count that is too large
  // leaves them in place.
  FiniViewports();
  if (count == 0) return g_sceneResult = CD3DResult::Caused(0);
  IDirect3DDevice3* device = Device();
  if (!device || !rects) return g_sceneResult = AtLine(kRenderNotInitialized, __LINE__);
  if (!TryAllocating([&] { viewports_.assign(count, nullptr); })) {
    return g_sceneResult = AtLine(kRenderOutOfMemory, __LINE__);
  }
  IDirect3D3* direct3D = nullptr;
  g_sceneResult = CD3DResult::Caused(device->GetDirect3D(&direct3D));
  if (Failed(g_sceneResult)) return g_sceneResult;
  for (std::uint16_t i = 0; i < count; ++i) {
    slots_[i] = rects[i];
    g_sceneResult = CD3DResult::Caused(direct3D->CreateViewport(&viewports_[i], nullptr));
    if (Failed(g_sceneResult)) {
      Chain(g_sceneResult, "Viewport creation failed");
      break;
    }
    g_sceneResult = CD3DResult::Caused(device->AddViewport(viewports_[i]));
    if (Failed(g_sceneResult)) {
      Chain(g_sceneResult, "Viewport adding failed");
      // A viewport the device did not accept is dropped at once, so FiniViewports won't try to
      // delete it from the device.
      viewports_[i]->Release();
      viewports_[i] = nullptr;
      break;
    }
    if (Failed(UpdateViewport(&rects[i], i))) break;
  }
  direct3D->Release();
  return g_sceneResult;
}

CD3DResult CSceneStuff::UpdateViewport(CFRect* rect, std::uint16_t index) {
  IDirect3DDevice3* device = Device();
  if (!device || viewports_.empty()) return g_sceneResult = AtLine(kRenderNotInitialized, __LINE__);
  if (index >= viewports_.size() || !viewports_[index] || !rect) {
    return g_sceneResult = CD3DResult::Caused(kRenderInvalidParameters);
  }
  // The rectangle is kept even if the device refuses it, because ReloadViewports rebuilds from
  // these slots.
  slots_[index] = *rect;
  D3DVIEWPORT2 v = ViewportFromRect(*rect, host->SceneSurfaceRect());
  return g_sceneResult = CD3DResult::Caused(viewports_[index]->SetViewport2(&v));
}

void CSceneStuff::FiniViewports() {
  IDirect3DDevice3* device = Device();
  for (std::size_t i = 0; i < viewports_.size(); ++i) {
    if (!viewports_[i]) continue;
    // Lights come off first, then the device lets go of the viewport, and last the group's own
    // reference is released. The lights themselves live on in lights_.
    DetachLights(static_cast<int>(i));
    if (device) device->DeleteViewport(viewports_[i]);
    viewports_[i]->Release();
  }
  viewports_.clear();
  currentViewport_ = -1;
}

CD3DResult CSceneStuff::ReloadViewports() {
  int count = static_cast<int>(viewports_.size());
  if (count == 0) {
    // A group without viewports gets one, made from this rectangle.
    slots_[0] = CFRect{0, 0, 1, 1};
    count = 1;
  }
  // InitViewports writes the slots while reading its argument, so it is given a copy.
  CFRect kept[kMaxViewports];
  for (int i = 0; i < count; ++i) kept[i] = slots_[i];
  if (Failed(InitViewports(kept, static_cast<std::uint16_t>(count)))) return g_sceneResult;
  // The rebuilt viewports know nothing of the earlier background, so it is set again.
  if (backgroundMaterial_ != -1) return SetBackground(static_cast<std::uint16_t>(backgroundMaterial_));
  return g_sceneResult;
}

CD3DResult CSceneStuff::SetCurrentViewport(std::uint16_t v) {
  if (v >= viewports_.size() || !viewports_[v]) return g_sceneResult = Own("No viewports inited");
  IDirect3DDevice3* device = Device();
  if (!device) return g_sceneResult = AtLine(kRenderNotInitialized, __LINE__);
  // The lights follow the current viewport: they leave the old one and join the new. Choosing the
  // same viewport again skips this but still tells the device.
  if (v != currentViewport_) {
    if (currentViewport_ >= 0) DetachLights(currentViewport_);
    AttachLights(v);
    currentViewport_ = v;
  }
  return g_sceneResult = CD3DResult::Caused(device->SetCurrentViewport(viewports_[v]));
}
