// The settings step: the three settings records applied to the device, textures reloaded
// when their record changed, and the outside frame receiver opened or closed with its
// option; and the hand-over of a finished windowed frame to that receiver.
#include "Render/Direct3D/d3d_render.h"
#include "Render/Direct3D/forward_receiver.h"
#include "Render/Direct3D/render_settings.h"
#include "Render/Direct3D/render_step.h"

namespace {

template <class Result>
CD3DResult Copy(const Result& from) {
  CD3DResult result;
  result.code = from.code;
  result.text = from.text;
  return result;
}

}  // namespace

void LimitTexturesForSoftware() {
  g_textureSettings.reduceFilter = 2;
  g_textureSettings.mipMapping = 0;
  g_textureSettings.alphaBlend = 0;
}

CD3DResult ID3DRender::ApplyStates() {
  if (!device_) return CD3DResult::Caused(static_cast<std::int32_t>(kRenderNotInitialized));
  CD3DResult result = Copy(g_renderSettings.Apply(device_));
  if (Failed(result)) return Chain(result, "Set Render State failed");
  result = Copy(g_environmentSettings.Apply(device_));
  if (Failed(result)) return Chain(result, "Set Environment State failed");
  result = Copy(g_textureSettings.Apply(device_));
  if (Failed(result)) return Chain(result, "Set Texture State failed");

  if (g_textureSettings.changed) {
    g_textureSettings.changed = 0;
    for (std::size_t group = 0; group < GroupCount(); ++group) {
      CSceneStuff* stuff = Find(static_cast<int>(group));
      if (!stuff) continue;
      result = stuff->ReloadMaterials();
      if (Failed(result)) return Chain(result, "Materials Reloading failed");
    }
  }

  if (g_renderSettings.sendToExternalTarget && !ForwardTargetOpen()) return OpenForwardTarget();
  if (!g_renderSettings.sendToExternalTarget && ForwardTargetOpen()) CloseForwardReceiver();
  return CD3DResult();
}

CD3DResult ID3DRender::OpenForwardTarget() {
  // A missing library or export is silent: the option stays on and the next step tries again.
  if (!LoadForwardReceiver()) return CD3DResult();
  CD3DResult result;
  ForwardTarget* target = ForwardReceiverTarget();
  if (!target) {
    result = Own("Invalid Forward DLL!");
  } else {
    DDSURFACEDESC2 desc{};
    desc.dwSize = DDSURFACEDESC2_SIZE;
    renderSurface_->GetSurfaceDesc(&desc);
    const DDPIXELFORMAT& format = desc.ddpfPixelFormat;
    if (target->Open(format.dwRGBBitCount, format.dwRBitMask, format.dwGBitMask, format.dwBBitMask,
                     format.dwRGBAlphaBitMask, 0) != 0)
      result = Own("Open Forward failed");
  }
  if (Failed(result)) {
    g_renderSettings.sendToExternalTarget = 0;
    ForgetForwardReceiver();
  }
  return result;
}

CD3DResult ID3DRender::HandOverFrame() {
  CRect area{};
  const long found = GetCurrentViewport(&area);
  if (found != 0) return Copy(g_renderLastError);

  D3DCLIPSTATUS status{};
  status.dwFlags = D3DCLIPSTATUS_STATUS | D3DCLIPSTATUS_EXTENTS2;
  device_->GetClipStatus(&status);
  // Extents that nothing enlarged since the scene began are still inverted: nothing changed.
  RECT dirty{0, 0, 0, 0};
  if (status.minx <= status.maxx && status.miny <= status.maxy)
    dirty = RECT{static_cast<LONG>(status.minx) & ~1, static_cast<LONG>(status.miny), static_cast<LONG>(status.maxx),
                 static_cast<LONG>(status.maxy)};

  RECT lockArea{area.left, area.top, area.right, area.bottom};
  DDSURFACEDESC2 desc{};
  desc.dwSize = DDSURFACEDESC2_SIZE;
  CD3DResult result = CD3DResult::Caused(renderSurface_->Lock(&lockArea, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr));
  if (Failed(result)) {
    renderSurface_->Unlock(&lockArea);
    return Chain(result, "Lock Buffer failed");
  }
  if (ForwardReceiverTarget()->Send(desc.lpSurface, area.right - area.left, area.bottom - area.top, dirty,
                                    desc.lPitch, 0) != 0)
    result = Own("Send Buffer to Forward failed");
  renderSurface_->Unlock(&lockArea);
  return result;
}
