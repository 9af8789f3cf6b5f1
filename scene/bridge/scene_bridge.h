// The scene bridge: hands one scene table to the renderer when its 3D port is set up and
// draws it frame by frame (animation clock, scene evaluation, camera and projection,
// lights, the visible objects in depth order), one viewport per view layout. It is the
// bus stream "DATA" of its port, through which the scene is edited while it is shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/float_ring.h"
#include "base/result.h"
#include "vxq/bus_path.h"
#include "vxq/bus_stream.h"
#include "vxq/dsk_table.h"
#include "vxq/matrix.h"
#include "vxq/render.h"
#include "scene/bridge/frame_cache.h"
#include "scene/bridge/record_name_index.h"
#include "scene/bridge/scene_hooks.h"

class CTrack;
class VXQManager;

// Play state of the main window: 1 forward, -1 backward, 0 stopped.
extern std::int32_t g_playState;
// Each operation builds its result here before returning a copy.
extern CResult g_sceneResult;
// The table whose node depth keys SceneDepthLess reads.
extern CDskTbl* g_sortTable;
// The animation clock: the play state of the last frame and its time base (ms).
extern std::int32_t g_lastPlay;
extern std::int32_t g_clockBase;
// The running average of the intervals between POSE messages, shared by all scenes.
extern FloatRing g_poseIntervals;

// The camera and projection one view pass hands to its object pass.
struct SceneFrameView {
  CRect viewport{};
  vector3 scale{};
  float fovRadians = 0.0f;
  double nearPlane = 0.0;
  double farPlane = 0.0;
};

// Traces a line once: `traced` remembers that it was written.
void TraceOnce(bool& traced, const char* line);

// Set-up failure: the step's line followed by the renderer's last error text.
CResult SceneSetupFailure(IRender& render, const char* line);
// Frame failure: the operation's code; the line, the renderer's text, then "\n" and the
// code's cause when one is known.
CResult SceneFrameFailure(IRender& render, const char* line, long code);

// Depth order of two node indices of g_sortTable: true when a lies nearer than b. A
// strict weak order: NaN keys and indices past the nodes sort after every number.
bool SceneDepthLess(std::uint16_t a, std::uint16_t b);

class IScene : public BusStream {
 public:
  // Registers itself on `bus` as "DATA" (the bus owns it); an "Invalid VXQ!" box when
  // that fails.
  explicit IScene(VXQManager& bus);
  // Removes its own track stream from the bus.
  ~IScene() noexcept(false) override;

  int close() override;
  // Live edits: DATA messages that move, hide and change nodes, cameras, lights,
  // materials and the ambient colour. Messages between a load's CFG START (or MERGE) and
  // FINISH build a table for the importer and are left alone.
  int onMessage() override;

  // A null table keeps the one held. Sets up geometry and render data, resets the node
  // transforms and registers the scene's track stream "TRACK".
  CResult Init(std::int32_t group, IRender* render, IRender2* render2, CDskTbl* table);
  // Ends render data and geometry; safe to repeat.
  CResult Fini();
  int IsReady() const;
  CResult InitGeometry();
  CResult FiniGeometry();
  CResult InitRenderData();
  CResult FiniRenderData();
  // Draws one frame. pickOut (may be null) receives the picked node or -1; pickPoint is
  // relative to the viewport's top-left corner (null: the point (0, 0)).
  CResult Render(std::int32_t* pickOut, const CPoint* pickPoint);

  std::uint32_t geometryReady = 0;
  std::uint32_t renderDataReady = 0;
  std::uint32_t facesDrawn = 0;
  std::int32_t group = -1;
  matrix cameraBasis{};
  CDskTbl* table = nullptr;
  IRender* render = nullptr;
  IRender2* render2 = nullptr;
  // One frame cache per material, made when a material message first needs them.
  std::unique_ptr<FrameCache[]> frameCaches;
  std::uint32_t frameCacheCount = 0;
  std::string name = "DATA";
  // View layouts that have a viewport of their own (the port sets one up per layout
  // before Init; Init takes the count of g_viewItems). Later layouts are skipped.
  std::uint32_t viewportCount = 0;
  // This scene's track stream (owned by the bus), null before Init.
  CTrack* track = nullptr;

 private:
  bool HasTable() const;
  // The live edits by section; each returns the bus status.
  int ResetNodes();
  int RefreshMeshes();
  int EditNode(const MessagePath& path);
  int EditNodePose(const char* property, std::uint16_t index);
  int EditNodeView(const char* property, std::uint16_t index);
  int Glide(std::uint16_t index);
  int SelectCamera(std::string_view section, std::string_view property);
  int SetFogColour();
  int EditMaterial(std::string_view section, std::string_view materialName, std::string_view property);
  int DrawMaterialText(std::uint16_t m);
  int SaveMaterial(std::uint16_t m);
  int MapPicture(std::uint16_t m);
  // The frame caches for the current material count; null when they cannot be had.
  FrameCache* FrameCaches();
  // The trace lines of a scale received, and the rest of the payload byte by byte.
  void DumpScale(const char* property, const vector3& scale);
  bool RendererValid() const { return render && render->IsValid() != 0; }

  // Between a load's CFG START (or MERGE) and FINISH.
  bool loadFraming_ = false;
  RecordNameIndex nodeNames_;
  RecordNameIndex materialNames_;
  // The node name of the message being handled, built from its path.
  std::string nodeName_;
  // One view pass in the current viewport: clock, evaluation, camera, lights, objects.
  CResult DrawView(std::int32_t* pickOut, const CPoint* pickPoint);
  // The two object passes of a view between BeginRender and EndRender.
  CResult DrawObjects(std::int32_t* pickOut, const CPoint* pickPoint, const SceneFrameView& view,
                      std::uint16_t drawn);

  // Faults of the table or the set-up traced once rather than every frame.
  bool zeroWidthTraced_ = false;
  bool badLinkTraced_ = false;
  std::size_t skippedLayoutTraced_ = 0;
  // A listed node and its depth key, as the depth sort moves them.
  struct DepthItem {
    float key;
    std::uint16_t node;
  };
  // Sorts list[0, n) into depth order (SceneDepthLess), equal keys in the listed order.
  void SortByDepth(std::uint16_t* list, std::size_t n);
  // The depth sort's items and merge space, grown with the scene and kept between frames.
  std::vector<DepthItem> depthItems_;
  std::vector<DepthItem> depthMerge_;

  VXQManager& bus_;
};
