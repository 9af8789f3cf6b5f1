// A group's transforms, lights and viewports on a device of the graphics layer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Render/Direct3D/scene_stuff.h"
#include "gfx/gfx_fixture.h"

namespace {

// Drives CSceneStuff and reads transforms, viewports and lights back from the device, to check
// what arrived there. LayerHost lends the fixture's device and a surface rectangle that a test may
// change between calls. Viewports are initialised before one is made current, and the lights come
// after that, since they hang on the current viewport and move with it. The fixture takes lights
// and viewports down while the device still exists.
class LayerHost final : public SceneHost {
 public:
  IDirect3DDevice3* SceneDevice() const override { return device; }
  RECT SceneSurfaceRect() const override { return surface; }
  IDirect3DDevice3* device = nullptr;
  RECT surface{0, 0, 640, 480};
};

class SceneSpaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_.Build(32, 64, 48, 0);
    host_.device = scene_.device.get();
    stuff_.host = &host_;
  }
  void TearDown() override {
    stuff_.FiniLights();
    stuff_.FiniViewports();
  }
  D3DMATRIX Transform(D3DTRANSFORMSTATETYPE type) {
    D3DMATRIX m{};
    EXPECT_EQ(scene_.device->GetTransform(type, &m), D3D_OK);
    return m;
  }
  D3DVIEWPORT2 Viewport(IDirect3DViewport3* v) {
    D3DVIEWPORT2 d{};
    d.dwSize = sizeof d;
    EXPECT_EQ(v->GetViewport2(&d), D3D_OK);
    return d;
  }
  // The reference that the device adds is given back at once, so the pointer is only borrowed: it
  // stays usable as long as the device or stuff_ holds the viewport. Null means that none is
  // current.
  IDirect3DViewport3* CurrentDeviceViewport() {
    IDirect3DViewport3* v = nullptr;
    scene_.device->GetCurrentViewport(&v);
    if (v) v->Release();
    return v;
  }
  // Counts the lights attached to the viewport, whether or not they are lit. Each light is
  // released before it serves as the cursor for the next step, which relies on the viewport's own
  // reference to keep it alive.
  static int LightsOn(IDirect3DViewport3* v) {
    int n = 0;
    IDirect3DLight* l = nullptr;
    for (HRESULT r = v->NextLight(nullptr, &l, D3DNEXT_HEAD); r == 0 && l; r = v->NextLight(l, &l, 1)) {
      ++n;
      l->Release();
    }
    return n;
  }
  static std::vector<float> Rows(const D3DMATRIX& m) { return std::vector<float>(&m._11, &m._11 + 16); }

  gfx_test::Scene scene_;
  LayerHost host_;
  CSceneStuff stuff_;
};

TEST_F(SceneSpaceTest, TransformsReachTheDeviceInItsRowForm) {
  ASSERT_EQ(stuff_.InitTransforms().code, 0);
  // Y and Z are exchanged: the host's third axis becomes the device's second.
  EXPECT_EQ(Rows(Transform(D3DTRANSFORMSTATE_VIEW)),
            (std::vector<float>{1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1}));
  // Depth is z - 1 and w is z, so a point at z = 1 lands on depth 0 and far points approach 1.
  EXPECT_EQ(Rows(Transform(D3DTRANSFORMSTATE_PROJECTION)),
            (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0}));
  EXPECT_EQ(Rows(Transform(D3DTRANSFORMSTATE_WORLD)),
            (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));

  matrix host{};
  host.Identity();
  ASSERT_EQ(stuff_.SetViewTransform(&host).code, 0);
  // An identity from the host gives the same matrix as the initial state, so the axis exchange is
  // applied to views that the host passes in too.
  EXPECT_EQ(Rows(Transform(D3DTRANSFORMSTATE_VIEW)),
            (std::vector<float>{1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1}));

  // Host rows (a_r0, a_r1, a_r2, t_r) become device columns: the translation is row 4.
  matrix moved{};
  moved.Identity();
  // The 2 in row 0, column 1 must arrive in _21, and 5, 6, 7 in _41 to _43. Unlike the view, the
  // world matrix is only transposed, with no exchange of axes.
  moved.m[0][1] = 2, moved.m[0][3] = 5, moved.m[1][3] = 6, moved.m[2][3] = 7;
  ASSERT_EQ(stuff_.SetWorldTransform(&moved).code, 0);
  EXPECT_EQ(Rows(Transform(D3DTRANSFORMSTATE_WORLD)),
            (std::vector<float>{1, 0, 0, 0, 2, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}));

  // Half of the right angle has cotangent 1, which gives _11 and _22. A third argument of 0 means
  // no far limit, so the depth scale is exactly 1.
  ASSERT_EQ(stuff_.SetProjTransform(3.14159265f / 2, 1.0, 0.0).code, 0);
  const D3DMATRIX p = Transform(D3DTRANSFORMSTATE_PROJECTION);
  EXPECT_NEAR(p._11, 1, 1e-6);
  EXPECT_NEAR(p._22, 1, 1e-6);
  EXPECT_EQ(p._33, 1);
  EXPECT_EQ(p._34, 1);
  EXPECT_EQ(p._43, -1);
  EXPECT_EQ(p._44, 0);
  ASSERT_EQ(stuff_.SetProjTransform(1.0f, 2.0, 10.0).code, 0);
  // With near 2 and far 10 the depth scale is 10 / (10 - 2) = 1.25, and _43 is minus that scale
  // times near.
  EXPECT_FLOAT_EQ(Transform(D3DTRANSFORMSTATE_PROJECTION)._43, -1.25f * 2);
}

TEST_F(SceneSpaceTest, WithoutDeviceTheStepsReportTheMissingSetUp) {
  // The host itself is missing, not just its device, so the step has to answer with a code and a
  // text before it asks the host for anything.
  stuff_.host = nullptr;
  const CD3DResult r = stuff_.InitTransforms();
  EXPECT_EQ(r.code, kRenderNotInitialized);
  EXPECT_NE(r.text.find("File = Render/Direct3D/d3dmain.cpp, Line = #"), std::string::npos) << r.text;
}

TEST_F(SceneSpaceTest, ViewportsFollowTheirRectanglesAndSlots) {
  CFRect rects[17];
  for (CFRect& r : rects) r = {0, 0, 1, 1};
  // A count of 17 is refused as a whole: no viewport is made for the slots that would have fitted.
  EXPECT_EQ(stuff_.InitViewports(rects, 17).code, kRenderInvalidParameters);
  EXPECT_EQ(stuff_.ViewportCount(), 0);

  rects[1] = {0.5f, 0, 1, 1};
  ASSERT_EQ(stuff_.InitViewports(rects, 2).code, 0);
  ASSERT_EQ(stuff_.SetCurrentViewport(1).code, 0);
  const D3DVIEWPORT2 v = Viewport(CurrentDeviceViewport());
  EXPECT_EQ((std::vector<DWORD>{v.dwX, v.dwY, v.dwWidth, v.dwHeight}), (std::vector<DWORD>{320, 0, 320, 480}));
  EXPECT_FLOAT_EQ(v.dvClipY, 1.5f);
  EXPECT_FLOAT_EQ(v.dvClipHeight, 3.0f);
  // The second argument is a slot, not a count. With two viewports the last valid slot is 1, so 2
  // is refused just as 16 is.
  EXPECT_EQ(stuff_.UpdateViewport(rects, 16).code, kRenderInvalidParameters);
  EXPECT_EQ(stuff_.UpdateViewport(rects, 2).code, kRenderInvalidParameters);
  EXPECT_EQ(stuff_.SetCurrentViewport(2).text, "No viewports inited");

  // Rebuilt from the kept slots after the surface changed; the host sets the current again.
  host_.surface = RECT{0, 0, 100, 50};
  ASSERT_EQ(stuff_.ReloadViewports().code, 0);
  EXPECT_EQ(stuff_.ViewportCount(), 2);
  EXPECT_EQ(stuff_.CurrentViewport(), -1);
  ASSERT_EQ(stuff_.SetCurrentViewport(1).code, 0);
  // The kept fraction 0.5 is applied to the new width: 0.5 x 100 = 50, where the old surface gave
  // 320.
  EXPECT_EQ(Viewport(CurrentDeviceViewport()).dwX, 50u);
}

TEST_F(SceneSpaceTest, NoViewportsReloadAsOneCoveringTheSurface) {
  // Null is accepted together with a count of 0, and no viewport is made until the reload.
  ASSERT_EQ(stuff_.InitViewports(nullptr, 0).code, 0);
  EXPECT_EQ(stuff_.ViewportCount(), 0);
  ASSERT_EQ(stuff_.ReloadViewports().code, 0);
  ASSERT_EQ(stuff_.ViewportCount(), 1);
  ASSERT_EQ(stuff_.SetCurrentViewport(0).code, 0);
  const D3DVIEWPORT2 v = Viewport(CurrentDeviceViewport());
  EXPECT_EQ((std::vector<DWORD>{v.dwX, v.dwY, v.dwWidth, v.dwHeight}), (std::vector<DWORD>{0, 0, 640, 480}));
}

// The target lies 10 units from the position along z only, so a test can read the direction from
// one component. kind goes into the target field, where -1 makes a point light.
light Light(std::int16_t kind, std::uint16_t flags) {
  light l{};
  std::strcpy(l.name, "LAMP");
  l.flags = flags;
  l.intensity = 0.5f;
  l.position = {1, 2, 3};
  l.targetPosition = {1, 2, 13};
  l.target = kind;
  l.colour = {255, 51, 0};
  l.rangeStart = 10;
  l.rangeEnd = 50;
  l.hotspot = 30;
  l.falloff = 90;
  return l;
}

TEST_F(SceneSpaceTest, LightRecordsBecomeDeviceLightsOnTheCurrentViewport) {
  CFRect rects[2] = {{0, 0, 1, 1}, {0, 0, 0.5f, 0.5f}};
  ASSERT_EQ(stuff_.InitViewports(rects, 2).code, 0);
  ASSERT_EQ(stuff_.SetCurrentViewport(0).code, 0);
  // The second record does not name the on flag and is still expected among the attached lights.
  light records[2] = {Light(-1, lightflag::on), Light(3, lightflag::rangeAttenuation)};
  ASSERT_EQ(stuff_.InitLights(records, 2).code, 0);
  IDirect3DViewport3* first = CurrentDeviceViewport();
  EXPECT_EQ(LightsOn(first), 2);

  IDirect3DLight* l = nullptr;
  ASSERT_EQ(first->NextLight(nullptr, &l, D3DNEXT_HEAD), D3D_OK);
  D3DLIGHT2 d{};
  d.dwSize = sizeof d;
  ASSERT_EQ(l->GetLight(&d), D3D_OK);
  l->Release();
  EXPECT_EQ(d.dltType, D3DLIGHT_POINT);
  // The first record has a rangeEnd of 50 but does not ask for range attenuation, so the range is
  // the maximum and the light does not fade with distance.
  EXPECT_EQ(d.dvRange, D3DLIGHT_RANGE_MAX);
  EXPECT_EQ(d.dvAttenuation0, 1.0f);
  EXPECT_EQ(d.dvAttenuation1, 0.0f);
  EXPECT_EQ(d.dwFlags, D3DLIGHT_ACTIVE);
  // Channels are scaled to 0..1 and multiplied by the intensity: 255 / 255 x 0.5 = 0.5 and 51 /
  // 255 x 0.5 = 0.1.
  EXPECT_FLOAT_EQ(d.dcvColor.r, 0.5f);
  EXPECT_FLOAT_EQ(d.dcvColor.g, 0.1f);
  // Target minus position, 13 - 3 = 10: the direction is neither normalised nor put through the
  // view's axis exchange.
  EXPECT_FLOAT_EQ(d.dvDirection.z, 10.0f);

  // The same viewport again changes no attachment; another moves the lights there.
  ASSERT_EQ(stuff_.SetCurrentViewport(0).code, 0);
  EXPECT_EQ(LightsOn(first), 2);
  ASSERT_EQ(stuff_.SetCurrentViewport(1).code, 0);
  EXPECT_EQ(LightsOn(first), 0);
  EXPECT_EQ(LightsOn(CurrentDeviceViewport()), 2);

  EXPECT_EQ(stuff_.UpdateLight(records, 2).text, "Invalid Light Index");
  stuff_.FiniLights();
  EXPECT_EQ(LightsOn(CurrentDeviceViewport()), 0);
}

}  // namespace
