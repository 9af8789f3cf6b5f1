#include "Render/Direct3D/d3d_render.h"

int ID3DRender::init(const char* name, HWND) {
  streamName = name ? name : "";
  return 0;
}

long ID3DRender::Create(HWND, HWND, int, std::uint32_t, std::uint32_t, std::uint32_t) {
  g_renderLastError = CD3DResult(static_cast<std::int32_t>(kRenderNotSupported));
  return kRenderNotSupported;
}

void ID3DRender::Destroy() { FiniAllGroups(); }

const char* ID3DRender::GetLastErrorText() { return g_renderLastError.text.c_str(); }
