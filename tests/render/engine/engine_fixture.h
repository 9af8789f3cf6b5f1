// The render engine on offscreen windows: a private program folder with tracing on, a
// configurable graphics world, a main and a view window, and the plug-in's render object
// with the settings records at their defaults. Message boxes are recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Render/Direct3D/d3d_render.h"
#include "Render/Direct3D/render_settings.h"
#include "base/trace.h"
#include "common/file_bytes.h"
#include "gfx/gfx_image.h"
#include "gfx/gfx_world.h"
#include "gfx/offscreen_windows.h"
#include "platform/message_box.h"
#include "platform/scoped_test_home.h"


class EngineFixture : public testing::Test {
 protected:
  EngineFixture() {
    ResetTraceForTesting();
    g_traceLevel = 1;
    gfx::SetWorld(gfx::DefaultWorld());
    g_renderSettings.SetDefaults();
    g_textureSettings.SetDefaults();
    g_environmentSettings.SetDefaults();
    g_renderLastError = CD3DResult();
    SetMessageBoxHandler([this](const MessageBoxRequest& box) {
      boxes.push_back(box);
      return DefaultMessageBoxAnswer(box.flags);
    });
  }
  ~EngineFixture() override {
    if (viewport) viewport->Release();
    render.Destroy();
    for (HWND window : windows) gfx::DestroyOffscreenWindow(window);
    SetMessageBoxHandler({});
    ResetTraceForTesting();
    gfx::SetWorld(gfx::DefaultWorld());
  }

  HWND Window(int width, int height, int x = 0, int y = 0) {
    windows.push_back(gfx::CreateOffscreenWindow(RECT{x, y, x + width, y + height}));
    return windows.back();
  }
  // A windowed engine on a view of the given client size; fails the test when Create does.
  void CreateWindowed(int width, int height) {
    mainWindow = Window(width, height);
    view = Window(width, height);
    ASSERT_EQ(render.Create(mainWindow, view, 0, 0, 0, 0), 0) << render.GetLastErrorText();
  }
  // A viewport over the whole view, made current on the device, with a perspective
  // projection looking down +z (near 1, far 100) and identity view and world.
  void AddViewport() {
    IDirect3DViewport3* made = nullptr;
    ASSERT_EQ(render.Direct3D()->CreateViewport(&made, nullptr), D3D_OK);
    viewport = made;
    ASSERT_EQ(render.Device()->AddViewport(viewport), D3D_OK);
    const float w = static_cast<float>(Width(render.RenderRect()));
    const float h = static_cast<float>(Height(render.RenderRect()));
    D3DVIEWPORT2 v{sizeof(D3DVIEWPORT2), 0, 0, DWORD(w), DWORD(h), -1, h / w, 2, 2 * h / w, 0, 1};
    ASSERT_EQ(viewport->SetViewport2(&v), D3D_OK);
    ASSERT_EQ(render.Device()->SetCurrentViewport(viewport), D3D_OK);
    D3DMATRIX identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float q = 100.0f / 99.0f;
    D3DMATRIX projection{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -q, 0};
    render.Device()->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity);
    render.Device()->SetTransform(D3DTRANSFORMSTATE_VIEW, &identity);
    render.Device()->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
  }
  void Resize(int width, int height) { gfx::PlaceOffscreenWindow(view, RECT{0, 0, width, height}); }

  std::string Trace() const { return ReadBytes(home.ProgramFolder() + "trace_VXQTest.txt"); }
  bool Traced(const std::string& text) const { return Trace().find(text) != std::string::npos; }
  std::string LastText() { return render.GetLastErrorText(); }

  static LONG Width(const RECT& r) { return r.right - r.left; }
  static LONG Height(const RECT& r) { return r.bottom - r.top; }

  ScopedTestHome home;
  ID3DRender& render = PluginRender();
  std::vector<HWND> windows;
  HWND mainWindow = nullptr;
  HWND view = nullptr;
  IDirect3DViewport3* viewport = nullptr;
  std::vector<MessageBoxRequest> boxes;
};
