// A group's scene content on a device of the graphics layer, for pixel tests: a 160 x 120
// target with a Z-buffer, quads in the plane y = 0 built as scene records, and the judge's
// view: camera at (0, -10, 0) looking along +y, fov 45, a white lamp at the camera, a blue
// background.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Render/Direct3D/render_settings.h"
#include "Render/Direct3D/scene_stuff.h"
#include "Render/Direct3D/texture_formats.h"
#include "platform/clock.h"
#include "gfx/gfx_fixture.h"
#include "render/content_table.h"

namespace content_test {

class LayerHost final : public SceneHost {
 public:
  IDirect3DDevice3* SceneDevice() const override { return device; }
  RECT SceneSurfaceRect() const override { return surface; }
  IDirect3DDevice3* device = nullptr;
  RECT surface{};
};

inline CMtl Material(const char* name, color diffuse) {
  CMtl m{};
  std::strncpy(m.name, name, sizeof m.name);
  m.diffuse = diffuse;
  m.pixelEntry = kNoIndex;
  return m;
}

constexpr DWORD kWidth = 160, kHeight = 120;
constexpr std::uint32_t kBackground = 0x0000FF;

class SceneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Build(32, IID_IDirect3DRGBDevice);
    content_test::InitTable(table_);
    stuff_.table = &table_;
  }
  void TearDown() override {
    SetClockSourceForTesting({});
    FiniContent();
  }

  // A fresh target and device of the given depth; the content made so far goes.
  void Build(DWORD bits, const GUID& deviceId) {
    FiniContent();
    scene_.Build(bits, kWidth, kHeight, 16, deviceId);
    host_.device = scene_.device.get();
    host_.surface = RECT{0, 0, static_cast<LONG>(kWidth), static_cast<LONG>(kHeight)};
    stuff_.host = &host_;
  }

  void FiniContent() {
    stuff_.FiniMeshes();
    stuff_.FiniLights();
    stuff_.FiniMaterials();
    stuff_.FiniViewports();
  }

  DWORD State(D3DRENDERSTATETYPE s) {
    DWORD v = 0;
    EXPECT_EQ(scene_.device->GetRenderState(s, &v), D3D_OK);
    return v;
  }

  // A quad in y = `y` from (x0, z0) to (x1, z1), facing -y, in material `material`, with u
  // growing with x and v 0 at z = 1 when mapped; returns its object record.
  object Quad(const char* name, float x0, float x1, std::uint8_t material, bool mapped = false, float y = 0) {
    const std::vector<vector3> positions = {{x0, y, -1}, {x1, y, -1}, {x1, y, 1}, {x0, y, 1}};
    const std::vector<vector3> normals(4, vector3{0, -1, 0});
    std::vector<face> faces(2);
    const std::uint16_t corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int f = 0; f < 2; ++f) {
      for (int c = 0; c < 3; ++c) faces[f].vertex[c] = faces[f].normal[c] = corners[f][c];
      faces[f].material = material;
      // Stored in 1/65536.
      for (int c = 0; c < 3 && mapped; ++c) {
        const vector3& p = positions[corners[f][c]];
        faces[f].uv[2 * c] = (p.x - x0) / (x1 - x0) * 65536.0f;
        faces[f].uv[2 * c + 1] = (1 - p.z) / 2 * 65536.0f;
      }
    }
    object o{};
    std::memcpy(o.name, name, std::min(std::strlen(name), sizeof o.name));
    o.vertexCount = o.normalCount = 4;
    o.faceCount = 2;
    o.vertexEntry = AddRecords(table_, positions, kEntryVertices);
    o.normalEntry = AddRecords(table_, normals, kEntryNormals);
    o.faceEntry = AddRecords(table_, faces, kEntryFaces);
    o.morphEntry = kNoIndex;
    return o;
  }

  // A material showing a w x h picture of `bits` per pixel (R, G, B[, A] bytes).
  CMtl PictureMaterial(const char* name, int w, int h, int bits, const std::vector<std::uint8_t>& pixels) {
    CMtl m = Material(name, {255, 255, 255});
    m.flags = mtlflag::textured;
    m.bitsPerPixel = static_cast<std::uint8_t>(bits);
    m.width = static_cast<std::uint16_t>(w);
    m.height = static_cast<std::uint16_t>(h);
    m.frames = 1;
    m.pixelEntry = AddEntry(table_, 1, static_cast<std::uint32_t>(pixels.size()), kEntryPixels, pixels.data());
    return m;
  }

  // The materials as the table's material entry, built on the device.
  void InitMaterials(const std::vector<CMtl>& materials) {
    table_.materialEntry = AddRecords(table_, materials, kEntryMaterials);
    ASSERT_EQ(stuff_.InitMaterials(table_.Records<CMtl>(table_.materialEntry).data(),
                                   static_cast<std::uint16_t>(materials.size()))
                  .code,
              0)
        << g_sceneResult.text;
  }

  void LookAtTheOrigin() {
    D3DRECT all{0, 0, static_cast<LONG>(kWidth), static_cast<LONG>(kHeight)};
    ASSERT_EQ(scene_.viewport->Clear2(1, &all, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000 | kBackground, 1.0f, 0),
              D3D_OK);
    CFRect whole{0, 0, 1, 1};
    ASSERT_EQ(stuff_.InitViewports(&whole, 1).code, 0);
    ASSERT_EQ(stuff_.SetCurrentViewport(0).code, 0);
    ASSERT_EQ(stuff_.InitTransforms().code, 0);
    matrix view{};
    view.Identity();
    view.m[1][3] = 10;  // world to camera: the eye moves to the origin
    ASSERT_EQ(stuff_.SetViewTransform(&view).code, 0);
    ASSERT_EQ(stuff_.SetProjTransform(45.0f * 3.14159265f / 180.0f, 1.0, 100.0).code, 0);
    light lamp{};
    lamp.flags = lightflag::on;
    lamp.intensity = 1;
    lamp.position = {0, -10, 0};
    lamp.target = -1;
    lamp.colour = {255, 255, 255};
    ASSERT_EQ(stuff_.InitLights(&lamp, 1).code, 0);
  }

  // Builds the meshes of `objects` and draws them in order as one scene.
  void Draw(std::vector<object>& objects) {
    table_.objectEntry = AddRecords(table_, objects, kEntryObjects);
    ASSERT_EQ(stuff_.InitMeshes(objects.data(), static_cast<std::uint16_t>(objects.size())).code, 0);
    DrawMeshes(objects.size());
  }
  void DrawMeshes(std::size_t count) {
    ASSERT_EQ(scene_.device->BeginScene(), D3D_OK);
    for (std::uint16_t i = 0; i < count; ++i) ASSERT_EQ(stuff_.RenderMesh(i).code, 0) << g_sceneResult.text;
    ASSERT_EQ(scene_.device->EndScene(), D3D_OK);
  }

  gfx_test::Scene scene_;
  LayerHost host_;
  CDskTbl table_;
  CSceneStuff stuff_;
};

}  // namespace content_test
