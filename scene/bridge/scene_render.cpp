// One frame of a scene: the viewports of the view layouts, the animation clock, scene
// evaluation, camera and projection, lights and the visible objects in depth order.
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "base/trace.h"
#include "platform/clock.h"
#include "platform/int_or_zero.h"
#include "scene/bridge/scene_bridge.h"
#include "scene/runtime/scene_runtime.h"
#include "scene/table/view_layouts.h"
#include "scene/track/track.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292222222222f;

CResult Succeeded() {
  g_sceneResult = CResult();
  return g_sceneResult;
}

std::uint16_t CameraToUse(std::uint16_t current, std::size_t cameraCount) {
  return current < cameraCount ? current : 0;  // 0xFFFF and indices past the cameras: 0
}

// The animation clock: moves the timeline's frame for the play state.
float AdvanceClock(const CDskTbl& table, const timeline& line, std::int32_t play, std::uint32_t now,
                   float frameTime) {
  float frame = line.frame;
  const float first = line.firstFrame;
  if (play != 0 && play != g_lastPlay) {
    // The base is a millisecond time like `now`, kept modulo 2^32 so that the difference
    // below stays wrap-safe; frames from a damaged table can put it anywhere.
    const double offset = static_cast<double>(frame - first) * frameTime;
    double base = play > 0 ? static_cast<double>(now) - offset : static_cast<double>(now) + offset;
    if (!std::isfinite(base)) base = static_cast<double>(now);
    base = std::fmod(base, 4294967296.0);
    if (base < 0) base += 4294967296.0;
    g_clockBase = static_cast<std::int32_t>(static_cast<std::uint32_t>(base));
  }
  if (play != 0) {
    if (line.firstFrame == line.lastFrame)
      frame = first;
    else if (table.env.rateCheck == 0)
      frame += static_cast<float>(play);
    else {
      frame = static_cast<float>(static_cast<std::int32_t>(now - static_cast<std::uint32_t>(g_clockBase))) / frameTime;
      if (play < 0) frame = -frame;
    }
  }
  g_lastPlay = play;
  return frame;
}

// Depth order of two keys: nearer first, NaN after every number.
bool DepthKeyLess(float a, float b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

}  // namespace

bool SceneDepthLess(std::uint16_t a, std::uint16_t b) {
  const auto nodes = g_sortTable ? g_sortTable->Records<node>(g_sortTable->nodeEntry) : std::span<node>{};
  return DepthKeyLess(a < nodes.size() ? nodes[a].depthKey : NAN, b < nodes.size() ? nodes[b].depthKey : NAN);
}

// The order of SceneDepthLess, keeping equal keys in the listed order, over copies of the
// keys (no table look-up per comparison): runs of 32 by insertion, then merged in rounds.
// The buffers are kept between frames, so frames of a scene that did not grow allocate
// nothing (a stable sort of the library takes a buffer on every call).
void IScene::SortByDepth(std::uint16_t* list, std::size_t n) {
  const auto nodes = table->Records<node>(table->nodeEntry);
  if (depthItems_.size() < n) {
    depthItems_.resize(n);
    depthMerge_.resize(n);
  }
  DepthItem* from = depthItems_.data();
  DepthItem* to = depthMerge_.data();
  for (std::size_t i = 0; i < n; ++i) from[i] = DepthItem{list[i] < nodes.size() ? nodes[list[i]].depthKey : NAN, list[i]};
  const auto less = [](const DepthItem& a, const DepthItem& b) { return DepthKeyLess(a.key, b.key); };
  constexpr std::size_t kRun = 32;
  for (std::size_t start = 0; start < n; start += kRun) {
    DepthItem* const begin = from + start;
    DepthItem* const end = from + std::min(n, start + kRun);
    for (DepthItem* it = begin + 1; it < end; ++it) std::rotate(std::upper_bound(begin, it, *it, less), it, it + 1);
  }
  for (std::size_t width = kRun; width < n; width *= 2) {
    for (std::size_t low = 0; low < n; low += 2 * width) {
      const std::size_t middle = std::min(low + width, n), high = std::min(low + 2 * width, n);
      std::merge(from + low, from + middle, from + middle, from + high, to + low, less);
    }
    std::swap(from, to);
  }
  for (std::size_t i = 0; i < n; ++i) list[i] = from[i].node;
}

CResult IScene::Render(std::int32_t* pickOut, const CPoint* pickPoint) {
  if (!render || !HasTable()) {
    g_sceneResult.code = kRenderOwnError;
    g_sceneResult.text = "No Data to Init Scene";
    return g_sceneResult;
  }
  if (render->SetCurrentViewport(group, 0) < 0) return SceneSetupFailure(*render, "SetCurrentViewport failed\n");
  const int hasNodes = table->Exists(table->nodeEntry) ? 1 : 0;
  if (render->ClearCurrentViewport(1, hasNodes) < 0) return SceneSetupFailure(*render, "Viewport clearing failed\n");

  const std::size_t layouts = g_viewItems.size();
  if (layouts <= 1) return DrawView(pickOut, pickPoint);

  const std::uint16_t cam0 = table->view.currentCamera;
  CResult result = Succeeded();
  for (std::size_t i = 1; i < layouts && result.code == 0; ++i) {
    CViewItem& item = g_viewItems[i];
    if (i >= viewportCount) {
      // Layouts added after the port was set up have no viewport to draw into.
      if (skippedLayoutTraced_ < layouts) {
        TraceMessage("IScene::Render view layout %zu has no viewport; skipped\n", i);
        skippedLayoutTraced_ = layouts;
      }
      continue;
    }
    ResolveViewCamera(item, *table);  // a camera given by name gets its index
    table->view.currentCamera = item.cameraIndex >= 0 ? static_cast<std::uint16_t>(item.cameraIndex) : cam0;
    HideViewNodes(item, *table);
    if (render->SetCurrentViewport(group, static_cast<std::uint16_t>(i)) < 0)
      result = SceneSetupFailure(*render, "SetCurrentViewport failed\n");
    else if (render->ClearCurrentViewport(1, 1) < 0)
      result = SceneSetupFailure(*render, "Viewport clearing failed\n");
    else
      result = DrawView(pickOut, pickPoint);
    RestoreViewNodes(item, *table);
  }
  table->view.currentCamera = cam0;
  return result;
}

CResult IScene::DrawView(std::int32_t* pickOut, const CPoint* pickPoint) {
  auto timelines = table->Records<timeline>(table->timelineEntry);
  if (timelines.empty() || !table->Exists(table->nodeEntry)) return Succeeded();
  SceneRuntime runtime(table);
  const auto cameras = runtime.Cameras();
  const auto nodes = runtime.Nodes();
  const auto states = runtime.NodeStates();
  if (cameras.empty() || nodes.empty() || states.size() < nodes.size()) return Succeeded();
  camera& cam = cameras[CameraToUse(table->view.currentCamera, cameras.size())];
  const auto nodeCount = static_cast<std::uint16_t>(std::min<std::size_t>(nodes.size(), 0xFFFF));
  g_depthOrder.Alloc(nodeCount);
  const std::uint32_t now = TimeMs();

  // Clock. A frame time of 0 or less (or NaN) would make the frame NaN: 40 ms is used.
  float frameTime = table->env.frameTime;
  if (!(frameTime > 0.0f)) frameTime = 40.0f;
  const std::int32_t play = g_playState;
  timeline& line = timelines[0];
  line.frame = AdvanceClock(*table, line, play, now, frameTime);
  if (play != 0 && table->env.rateCheck != 0) {
    const auto materials = runtime.Materials();
    for (std::size_t m = 0; m < materials.size(); ++m) {
      const std::uint16_t period = materials[m].framePeriod;
      if (period == 0) continue;
      // A frame far out of range (a damaged table) shows the first picture.
      const double position = std::trunc(static_cast<double>(line.frame) * 50.0 / period);
      const int frame = IntOrZero(position);
      if (render->SetMaterialFrame(group, frame, static_cast<std::uint16_t>(m)) != 0)
        TraceMessage("IScene::Render SetMaterialFrame failed\n");
    }
  }
  runtime.UpdateFrame();
  if (track) track->Update(line.frame, play);
  matrix cameraMatrix{};
  runtime.GetCameraMatrix(cameraMatrix, cam);

  // Camera and projection.
  SceneFrameView view;
  if (render->GetCurrentViewport(&view.viewport) < 0) return SceneSetupFailure(*render, "GetCurViewport failed\n");
  float width = static_cast<float>(view.viewport.right - view.viewport.left);
  const float height = static_cast<float>(view.viewport.bottom - view.viewport.top);
  if (width == 0.0f) {
    TraceOnce(zeroWidthTraced_, "IScene::Render viewport 0 pixels wide, taken as 1\n");
    width = 1.0f;
  }
  float fov = cam.fov;
  if (!(fov > 0.0f && fov < 180.0f)) fov = 45.0f;  // outside (0, 180) the scale would be NaN
  view.fovRadians = fov * kDegreesToRadians;
  view.scale = vector3{1.0f, 1.0f / std::tan(view.fovRadians / 2.0f), height / width};
  matrix viewMatrix = cameraMatrix;
  viewMatrix.Invert();
  matrix basis = cameraMatrix;
  basis.Scale(view.scale);
  cameraBasis = basis;
  basis.Invert();
  std::uint16_t drawn = 0;
  runtime.ComputeWorld(0, basis, g_depthOrder, drawn, view.scale);
  g_sortTable = table;
  if (g_depthOrder.data && drawn > 0) SortByDepth(g_depthOrder.data, std::min(drawn, g_depthOrder.count));
  render->SetViewTransform(group, &viewMatrix);

  double nearPlane = cam.nearClip;
  double farPlane = cam.farClip;
  if (!(cam.flags & cameraflag::manualFar) || farPlane == 0.0) {
    farPlane = g_sceneFar;
    cam.farClip = g_sceneFar;
  }
  if (!(cam.flags & cameraflag::manualNear)) {
    if (g_sceneNear > 0.0f && g_sceneNear < farPlane)
      nearPlane = g_sceneNear;
    else {
      nearPlane = farPlane < 100.0 ? 1.0 : farPlane < 10000.0 ? 10.0 : 100.0;
      g_sceneNear = static_cast<float>(nearPlane);
    }
    cam.nearClip = static_cast<float>(nearPlane);
  }
  view.nearPlane = nearPlane;
  view.farPlane = farPlane;
  render->SetProjTransform(group, view.fovRadians, nearPlane, farPlane);

  // Lights follow their nodes; a light without a node, or on a hidden node, is off.
  const auto lights = runtime.Lights();
  for (std::size_t i = 0; i < lights.size(); ++i) {
    light& l = lights[i];
    const bool hasNode = l.node < nodes.size();
    if (hasNode) l.position = matrix::Mul(cameraBasis, states[l.node].world).GetColumn(3);
    const auto target = static_cast<std::uint16_t>(l.target);
    if (target < nodes.size()) l.targetPosition = matrix::Mul(cameraBasis, states[target].world).GetColumn(3);
    const bool on = hasNode && !(nodes[l.node].flags & nodeflag::hidden);
    l.flags = static_cast<std::uint16_t>((l.flags & ~lightflag::on) | (on ? lightflag::on : 0));
    if (render->UpdateLight(group, &l, static_cast<std::uint16_t>(i)) < 0)
      return SceneSetupFailure(*render, "UpdateLight failed\n");
  }
  return DrawObjects(pickOut, pickPoint, view, drawn);
}
