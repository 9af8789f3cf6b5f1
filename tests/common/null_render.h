// Renderers without a device for tests, benchmarks and fuzz targets.
#pragma once

#include <cstdint>

#include "vxq/render.h"

// Defines what IRender leaves pure, the stream lifecycle, as succeeding with no error
// text, over `Base` (IRender or a render class derived from it); every other operation
// stays as `Base` answers it.
template <class Base = IRender>
class NullRenderStream : public Base {
 public:
  int init(const char*, HWND) override { return 0; }
  int close() override { return 0; }
  int systemMessage(MSG*) override { return 0; }
  int onMessage() override { return 0; }
  int onCycle() override { return 0; }
  long Create(HWND, HWND, int, std::uint32_t, std::uint32_t, std::uint32_t) override { return 0; }
  const char* GetLastErrorText() override { return ""; }
};

// Its stream lifecycle succeeds, and every operation a scene draws with (transforms,
// lights, materials, meshes, viewports, the frame) succeeds and draws nothing, with one
// 640 x 480 viewport in which every box is visible. Derived classes record calls or
// script answers.
class NullRender : public NullRenderStream<> {
 public:
  long InitTransforms(int) override { return 0; }
  long SetViewTransform(int, matrix*) override { return 0; }
  long SetWorldTransform(int, matrix*) override { return 0; }
  long SetProjTransform(int, float, double, double) override { return 0; }
  long InitLights(int, light*, std::uint16_t) override { return 0; }
  long UpdateLight(int, light*, std::uint16_t) override { return 0; }
  long SetAmbientColor(color) override { return 0; }
  long InitMaterials(int, CMtl*, std::uint16_t) override { return 0; }
  long SetCurrentMaterial(int, std::uint16_t) override { return 0; }
  long SetMaterialFrame(int, int, std::uint16_t) override { return 0; }
  long InitMeshes(int, object*, std::uint16_t) override { return 0; }
  long SetBackground(int, std::uint16_t) override { return 0; }
  long ClearCurrentViewport(int, int) override { return 0; }
  long SetCurrentViewport(int, std::uint16_t) override { return 0; }
  long GetCurrentViewport(CRect* out) override {
    *out = CRect{0, 0, 640, 480};
    return 0;
  }
  long IsBoxInView(CBox*, int* visible) override {
    *visible = 1;
    return 0;
  }
  long BeginRender() override { return 0; }
  long EndRender() override { return 0; }
  long RenderMesh(int, std::uint16_t) override { return 0; }
  long SetPalette(color*) override { return 0; }
  long GetZValue(CPoint*, std::uint32_t*) override { return 0; }
  int GetOrder() override { return 1; }
};
