// A renderer that records every call the scene bridge makes, with its arguments, and
// answers with scripted results: no device, no engine.
#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/null_render.h"
#include "vxq/render.h"

// Stands in for the renderer and its shadow companion, so tests can check what the scene asked for
// and in what order. Recorded operations format their arguments into a line and hand it to Call,
// which appends it to calls and picks the scripted result. Tests set the public fields before a
// frame and read the recordings afterwards. IsValid, GetOrder and GetLastErrorText leave no entry.
// Recordings pile up until a test clears them.
class RecordingRender : public NullRender {
 public:
  ~RecordingRender() noexcept override = default;
  const char* GetLastErrorText() override { return lastError.c_str(); }

  long InitTransforms(int g) override { return Call("InitTransforms(" + Num(g) + ")"); }
  long SetViewTransform(int g, matrix*) override { return Call("SetViewTransform(" + Num(g) + ")"); }
  long SetWorldTransform(int g, matrix* m) override {
    // Copies the matrix, since the call line holds only the first argument. Clearing calls leaves
    // worlds as it is, so a test that counts worlds per frame must clear both.
    worlds.push_back(*m);
    return Call("SetWorldTransform(" + Num(g) + ")");
  }
  long SetProjTransform(int g, float fov, double nearPlane, double farPlane) override {
    char text[96];
    // Fixed formats keep the line comparable as text: a field of view of pi/4 with planes 1 and 50
    // gives "SetProjTransform(2,0.7854,1,50)".
    std::snprintf(text, sizeof text, "SetProjTransform(%d,%.4f,%g,%g)", g, fov, nearPlane, farPlane);
    return Call(text);
  }
  long InitLights(int g, light*, std::uint16_t n) override { return Call("InitLights(" + Num(g) + "," + Num(n) + ")"); }
  long UpdateLight(int g, light* l, std::uint16_t i) override {
    updatedLights.push_back(*l);
    return Call("UpdateLight(" + Num(g) + "," + Num(i) + ")");
  }
  void FiniLights(int g) override { Call("FiniLights(" + Num(g) + ")"); }
  long SetAmbientColor(color c) override {
    return Call("SetAmbientColor(" + Num(c.r) + "," + Num(c.g) + "," + Num(c.b) + ")");
  }
  long InitMaterials(int g, CMtl*, std::uint16_t n) override {
    return Call("InitMaterials(" + Num(g) + "," + Num(n) + ")");
  }
  void FiniMaterials(int g) override { Call("FiniMaterials(" + Num(g) + ")"); }
  long UpdateMaterial(int g, CMtl*, std::uint16_t m) override {
    return Call("UpdateMaterial(" + Num(g) + "," + Num(m) + ")");
  }
  int IsValid() override { return valid; }
  long SetCurrentMaterial(int g, std::uint16_t m) override {
    return Call("SetCurrentMaterial(" + Num(g) + "," + Num(m) + ")");
  }
  long SetMaterialFrame(int g, int frame, std::uint16_t m) override {
    return Call("SetMaterialFrame(" + Num(g) + "," + Num(frame) + "," + Num(m) + ")");
  }
  long InitMeshes(int g, object*, std::uint16_t n) override { return Call("InitMeshes(" + Num(g) + "," + Num(n) + ")"); }
  void FiniMeshes(int g) override { Call("FiniMeshes(" + Num(g) + ")"); }
  long SetBackground(int g, std::uint16_t m) override { return Call("SetBackground(" + Num(g) + "," + Num(m) + ")"); }
  long ClearCurrentViewport(int target, int depth) override {
    return Call("ClearCurrentViewport(" + Num(target) + "," + Num(depth) + ")");
  }
  long SetCurrentViewport(int g, std::uint16_t v) override {
    return Call("SetCurrentViewport(" + Num(g) + "," + Num(v) + ")");
  }
  long GetCurrentViewport(CRect* out) override {
    *out = viewport;
    return Call("GetCurrentViewport");
  }
  long IsBoxInView(CBox*, int* visible) override {
    *visible = boxVisible;
    return Call("IsBoxInView");
  }
  long BeginRender() override { return Call("BeginRender"); }
  long EndRender() override { return Call("EndRender"); }
  long RenderMesh(int g, std::uint16_t mesh) override {
    // Runs before the call is recorded and returns, so a test can look at table flags that the
    // scene holds only during the draw.
    if (onRenderMesh) onRenderMesh(mesh);
    return Call("RenderMesh(" + Num(g) + "," + Num(mesh) + ")");
  }
  long SetPalette(color*) override { return Call("SetPalette"); }
  long GetZValue(CPoint* p, std::uint32_t* value) override {
    // Each call uses up one queued depth, even when its result is scripted to fail. With the queue
    // empty, the caller's value stays untouched.
    if (!zValues.empty()) {
      *value = zValues.front();
      zValues.pop_front();
    }
    return Call("GetZValue(" + Num(p->x) + "," + Num(p->y) + ")");
  }
  int GetOrder() override { return order; }

  // Calls whose name (the text before '(') is in `calls`, in order.
  std::vector<std::string> Named(const std::string& prefix) const {
    std::vector<std::string> out;
    // Compares the start of the line only, so "Init" would return InitLights and InitMeshes lines
    // alike.
    for (const auto& c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
  std::vector<std::string> calls;
  // Result of an operation by the name before its '(' (default 0); its error text then.
  std::map<std::string, long> results;
  std::string failureText = "device says no";
  std::string lastError;
  std::deque<std::uint32_t> zValues;
  std::vector<matrix> worlds;
  std::vector<light> updatedLights;
  std::function<void(std::uint16_t)> onRenderMesh;
  CRect viewport{0, 0, 640, 480};
  int boxVisible = 1;
  // With 1 the scene draws opaque objects nearest first, with 0 farthest first.
  int order = 1;
  int valid = 1;

 private:
  static std::string Num(long v) { return std::to_string(v); }
  long Call(const std::string& text) {
    calls.push_back(text);
    // A line without '(' such as "GetCurrentViewport" makes find return npos, so the whole line
    // becomes the key.
    const auto found = results.find(text.substr(0, text.find('(')));
    const long result = found == results.end() ? 0 : found->second;
    // Each recorded call replaces the text, so a success after a failure empties it. Read it
    // before the next call.
    lastError = result != 0 ? failureText : "";
    return result;
  }
};

// A shadow interface that records its calls.
class RecordingRender2 : public IRender2 {
 public:
  int GetShadowMode() override { return shadowMode; }
  void ReservedSlot1() override {}
  void AddShadowCaster(int, std::uint16_t object, double) override { casters.push_back(object); }
  // Returns its code directly and sets no error text on the renderer.
  long DoShadow() override { return doShadow; }
  void GetFullscreenOrigin(long&, long&, long&) override {}
  void SetDevice(const char*) override {}
  void ReservedSlot6() override {}

  int shadowMode = 1;
  long doShadow = 0;
  std::vector<std::uint16_t> casters;
};
