// The object passes of a frame: opaque nodes, then transparent ones, in depth order, with
// the box test, the far-object scaling, shadows, terrain strips and picking.
#include "base/trace.h"
#include "scene/bridge/scene_bridge.h"
#include "scene/runtime/scene_runtime.h"
#include "scene/terrain/terrain_strips.h"

namespace {

constexpr float kFarthestDrawn = 1e8f;

bool IsMeshKind(std::uint8_t kind) { return kind == nodekind::object || kind == nodekind::object2; }

// A matrix whose translation lies farther than 1e8 (L1) is scaled down as a whole, so the
// object is drawn smaller at that distance instead of beyond the depth range.
matrix WithinFarthest(const matrix& world) {
  const float distance = world.GetColumn(3).SumAbs();
  // Written as a negation so that a distance that is not a number also returns the matrix
  // unchanged.
  if (!(distance > kFarthestDrawn)) return world;
  matrix scaled = world;
  // At a distance of 4e8 the factor is 0.25: the object moves to 1e8 and shrinks to a quarter, so
  // it looks the same size from the origin.
  const float factor = kFarthestDrawn / distance;
  for (auto& row : scaled.m)
    for (float& element : row) element *= factor;
  return scaled;
}

}  // namespace

// Draws the depth-ordered nodes in two passes and can report which mesh covers a point. A failure
// stops both loops, yet the scene is still closed and the first error returned. pickOut is written
// only on success, with -1 where no mesh was hit; passing null turns picking off.
CResult IScene::DrawObjects(std::int32_t* pickOut, const CPoint* pickPoint, const SceneFrameView& view,
                            std::uint16_t drawn) {
  const long begin = render->BeginRender();
  if (begin != 0) return SceneFrameFailure(*render, "BeginRender failed\n", begin);

  // From here every way out passes EndRender, so the device never stays inside a scene.
  const auto nodes = table->Records<node>(table->nodeEntry);
  const auto states = table->Records<nodestate>(table->nodeStateEntry);
  const auto objects = table->Records<object>(table->objectEntry);
  const auto terrains = table->Records<terrain>(table->terrainEntry);
  const int order = render->GetOrder();
  facesDrawn = 0;
  std::uint32_t lastZ = 0;
  std::int32_t picked = -1;
  CPoint point{0, 0};
  // The pick point is relative to the viewport, while depth is read in target coordinates: x = 20
  // in a viewport starting at 100 becomes 120.
  if (pickPoint) point = CPoint{pickPoint->x + view.viewport.left, pickPoint->y + view.viewport.top};
  bool picking = pickOut != nullptr;
  // lastZ keeps the depth of the point before any object is drawn: a node is picked only
  // when drawing it changed that pixel.
  if (picking && render->GetZValue(&point, &lastZ) != 0) {
    TraceMessage("GetPickValue failed\n%s", render->GetLastErrorText());
    picking = false;
  }

  CResult result = CResult();
  g_sceneResult = result;
  // The list may be shorter than the count asked for, or absent, in which case no node is drawn
  // and the frame still ends normally.
  const std::uint16_t listed = g_depthOrder.data ? std::min(drawn, g_depthOrder.count) : 0;
  for (int pass = 0; pass < 2 && result.code == 0; ++pass) {
    for (std::uint16_t k = 0; k < listed && result.code == 0; ++k) {
      // The renderer's order decides the direction. With 5 nodes listed and an order of 0, k = 0
      // takes element 4 and k = 4 takes element 0.
      const std::uint16_t index = g_depthOrder.data[order ? k : listed - 1 - k];
      if (index >= nodes.size() || index >= states.size()) continue;
      node& n = nodes[index];
      const bool mesh = IsMeshKind(n.kind);
      const bool isTerrain = n.kind == nodekind::terrain;
      if ((mesh && n.link >= objects.size()) || (isTerrain && n.link >= terrains.size())) {
        TraceOnce(badLinkTraced_, "IScene::Render a node links past its object or terrain records; skipped\n");
        continue;
      }
      if (!mesh && !isTerrain) continue;
      // The test for a mesh comes first because a terrain's link is no object index. Terrain
      // therefore counts as opaque and is drawn in the first pass.
      const bool transparent = mesh && (objects[n.link].flags & objectflag::transparent);
      if (transparent != (pass == 1)) continue;

      const matrix& world = states[index].world;
      matrix placed = matrix::Mul(cameraBasis, WithinFarthest(world));
      // Set before the box test, which receives the box without any matrix.
      render->SetWorldTransform(group, &placed);
      if (n.flags & nodeflag::boxTest) {
        int visible = 1;
        CBox box = n.box;
        const long code = render->IsBoxInView(&box, &visible);
        if (code != 0) {
          result = CResult(static_cast<std::int32_t>(code));
          g_sceneResult = result;
          // Leaves just the inner loop. The nonzero code then ends the outer loop and skips the
          // shadows, and control still reaches EndRender.
          break;
        }
        if (!visible) continue;
      }
      if (mesh) {
        facesDrawn += objects[n.link].faceCount;
      } else {
        // Signed 64-bit arithmetic keeps 0 rows or columns from wrapping. A terrain of 5 rows and
        // 9 columns counts 4 strips of 16 faces, 64 in all.
        const std::int64_t strips = static_cast<std::int64_t>(terrains[n.link].rows) - 1;
        const std::int64_t perStrip = 2 * static_cast<std::int64_t>(terrains[n.link].columns) - 2;
        if (strips > 0 && perStrip > 0) facesDrawn += static_cast<std::uint32_t>(strips * perStrip);
      }
      const bool noClip = n.flags & nodeflag::noClip;
      // The altered projection is meant for this node alone; the view's own planes are set again
      // once it is drawn.
      if (noClip) render->SetProjTransform(group, view.fovRadians, 1.0, 0.0);
      if (mesh) {
        object& drawnObject = objects[n.link];
        const bool fixed = n.flags & nodeflag::fixedPriority;
        // The flag belongs to the object record, which other nodes may share, so it is raised for
        // this one call and lowered before the result is looked at.
        if (fixed) drawnObject.flags |= objectflag::noDepthTest;
        if (render2 && render2->GetShadowMode() == 1 && (n.flags & nodeflag::shadow))
          render2->AddShadowCaster(group, n.link, view.farPlane);
        const long code = render->RenderMesh(group, n.link);
        if (fixed) drawnObject.flags &= static_cast<std::uint8_t>(~objectflag::noDepthTest);
        if (code != 0) {
          result = SceneFrameFailure(*render, "RenderMesh failed\n", code);
          break;
        }
        if (picking) {
          std::uint32_t z = 0;
          render->GetZValue(&point, &z);
          TraceMessage("%.41s(%d,%d) %X (%X)\n", n.name, point.x, point.y, z, lastZ);
          // Comparing with the depth after the last hit means a later mesh that changes the pixel
          // replaces an earlier one. If nodes 3 and 7 both change it in that order, 7 is picked.
          if (z != lastZ) {
            lastZ = z;
            picked = index;
          }
        }
      } else {
        render->SetCurrentMaterial(group, terrains[n.link].material);
        // Column 3 of the inverse is the world origin in the terrain's own coordinates. It comes
        // from the unscaled world matrix, so the limit on far objects does not shift it.
        matrix inverse = world;
        inverse.Invert();
        BuildTerrainStrips(*table, terrains[n.link], inverse.GetColumn(3));
      }
      if (noClip) render->SetProjTransform(group, view.fovRadians, view.nearPlane, view.farPlane);
    }
  }
  // Shadows wait until both passes have added their casters, and they still belong inside the
  // scene that EndRender closes.
  if (result.code == 0 && render2 && render2->GetShadowMode() == 1) {
    const long code = render2->DoShadow();
    if (code != 0) result = SceneFrameFailure(*render, "DoShadow failed\n", code);
  }
  const long end = render->EndRender();
  if (result.code != 0) {
    g_sceneResult = result;  // the first failure stays the result
    return result;
  }
  if (end != 0) return SceneFrameFailure(*render, "EndRender failed\n", end);
  if (pickOut) *pickOut = picked;
  g_sceneResult = CResult();
  return g_sceneResult;
}
