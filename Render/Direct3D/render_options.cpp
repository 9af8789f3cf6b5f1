#include "Render/Direct3D/d3d_render.h"

long ID3DRender::CallSetup() { return ShowRenderOptions(1); }

long ID3DRender::CallProperties() { return ShowRenderOptions(0); }

long ID3DRender::ShowRenderOptions(int) {
  g_renderLastError = CD3DResult(static_cast<std::int32_t>(kRenderNotSupported));
  return kRenderNotSupported;
}
