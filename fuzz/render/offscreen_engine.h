// The render plug-in with a device on a small offscreen window, for fuzz targets that
// drive its content: made once per run, with tracing off and boxes answered quietly.
#pragma once

#include "Render/Direct3D/d3d_render.h"
#include "base/trace.h"
#include "common/quiet_message_boxes.h"
#include "gfx/gfx_world.h"
#include "gfx/offscreen_windows.h"

struct OffscreenEngine {
  ID3DRender& render = PluginRender();
  HWND window = nullptr;
  bool created = false;

  OffscreenEngine() {
    AnswerMessageBoxesQuietly();
    g_traceLevel = 0;
    gfx::SetWorld(gfx::DefaultWorld());
    window = gfx::CreateOffscreenWindow(RECT{0, 0, 48, 32});
    created = render.Create(window, window, 0, 0, 0, 0) == 0;
  }
  ~OffscreenEngine() {
    render.Destroy();
    gfx::DestroyOffscreenWindow(window);
  }
  OffscreenEngine(const OffscreenEngine&) = delete;
  OffscreenEngine& operator=(const OffscreenEngine&) = delete;
};
