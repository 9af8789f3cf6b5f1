// The bridge's life on the bus and the hand-over of a table to the renderer: meshes,
// transforms, palette, lights, materials, background and ambient colour.
#include <algorithm>
#include <cmath>

#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "platform/app_identity.h"
#include "platform/message_box.h"
#include "scene/bridge/scene_bridge.h"
#include "scene/runtime/scene_runtime.h"
#include "scene/table/view_layouts.h"
#include "scene/track/track.h"

std::int32_t g_playState = 0;
CResult g_sceneResult;
CDskTbl* g_sortTable = nullptr;
std::int32_t g_lastPlay = 0;
std::int32_t g_clockBase = 0;

namespace {

void ShowInvalidBus() { ShowMessageBox(nullptr, "Invalid VXQ!", ApplicationTitle(), MB_OK | MB_ICONERROR); }

CResult Done(std::int32_t code, std::string text) {
  g_sceneResult.code = code;
  g_sceneResult.text = std::move(text);
  return g_sceneResult;
}

}  // namespace

CResult SceneSetupFailure(IRender& render, const char* line) {
  const char* rendererText = render.GetLastErrorText();
  return Done(kRenderOwnError, std::string(line) + (rendererText ? rendererText : ""));
}

CResult SceneFrameFailure(IRender& render, const char* line, long code) {
  const char* rendererText = render.GetLastErrorText();
  std::string text = std::string(line) + (rendererText ? rendererText : "");
  CResult cause(static_cast<std::int32_t>(code));
  if (!cause.text.empty()) text += "\n" + cause.text;
  return Done(static_cast<std::int32_t>(code), std::move(text));
}

IScene::IScene(VXQManager& bus) : bus_(bus) {
  cameraBasis.Identity();
  if (bus_.addStream("DATA", this, "") != 0) ShowInvalidBus();
}

IScene::~IScene() noexcept(false) {
  g_sceneResult = CResult();
  // The bus deletes the track stream; this scene's own, found by object, never by name.
  if (track) bus_.deleteStream(track);
  track = nullptr;
}

int IScene::close() {
  Fini();
  return 0;
}

bool IScene::HasTable() const { return table && table->entries && table->directoryEntry != kNoIndex; }

int IScene::IsReady() const { return render && geometryReady == 1 && renderDataReady == 1 && HasTable() ? 1 : 0; }

CResult IScene::Init(std::int32_t newGroup, IRender* newRender, IRender2* newRender2, CDskTbl* newTable) {
  CDskTbl* const use = newTable ? newTable : table;
  if (!use || !use->entries || use->directoryEntry == kNoIndex || !newRender)
    return Done(kRenderOwnError, "No Data to Init Scene");
  group = newGroup;
  viewportCount = static_cast<std::uint32_t>(g_viewItems.size());
  render = newRender;
  table = use;
  render2 = newRender2;
  CResult result = InitGeometry();
  if (result.code == 0) result = InitRenderData();
  if (result.code != 0) return result;
  SceneRuntime(table).ResetTransforms();
  // A repeated Init replaces this scene's own track.
  if (track) bus_.deleteStream(track);
  track = CreateTrack(table);
  // A failed registration frees the track (the bus owns it from the call on).
  if (!track || bus_.addStream("TRACK", track, "") != 0) {
    track = nullptr;
    ShowInvalidBus();
  }
  return Done(0, "");
}

CResult IScene::Fini() {
  FiniRenderData();
  FiniGeometry();
  table = nullptr;
  render = nullptr;
  return Done(0, "");
}

CResult IScene::InitGeometry() {
  if (!HasTable() || !render) return Done(0, "");
  TraceMessage("IScene::Init Geometry\n");
  if (table->Records<camera>(table->cameraEntry).empty()) return Done(kRenderOwnError, "No Cameras in 3D-Base");
  if (table->Exists(table->objectEntry)) {
    auto objects = table->Records<object>(table->objectEntry);
    if (render->InitMeshes(group, objects.data(), static_cast<std::uint16_t>(objects.size())) < 0)
      return SceneSetupFailure(*render, "InitMeshes failed\n");
  }
  if (render->InitTransforms(group) < 0) return SceneSetupFailure(*render, "InitTransforms failed\n");
  geometryReady = 1;
  return Done(0, "");
}

CResult IScene::FiniGeometry() {
  if (geometryReady) {
    if (render) render->FiniMeshes(group);
    geometryReady = 0;
    TraceMessage("IScene::Fini Geometry\n");
  }
  return Done(0, "");
}

CResult IScene::InitRenderData() {
  if (!HasTable() || !render) return Done(0, "");
  TraceMessage("IScene::Init Render Data\n");
  if (table->Exists(table->paletteEntry)) {
    auto palette = table->Records<color>(table->paletteEntry);
    // The renderer reads 256 colours: a shorter palette is not handed over.
    if (palette.size() < 256 || render->SetPalette(palette.data()) < 0)
      return SceneSetupFailure(*render, "Set Palette to Render failed\n");
  }
  if (table->Exists(table->lightEntry)) {
    auto lights = table->Records<light>(table->lightEntry);
    if (render->InitLights(group, lights.data(), static_cast<std::uint16_t>(lights.size())) < 0)
      return SceneSetupFailure(*render, "Can't init Lights\n");
  }
  if (table->Exists(table->materialEntry)) {
    auto materials = table->Records<CMtl>(table->materialEntry);
    const auto count = static_cast<std::uint16_t>(materials.size());
    if (render->InitMaterials(group, materials.data(), count) < 0)
      return SceneSetupFailure(*render, "Can't init Materials\n");
    // The last material is the background.
    if (render->SetBackground(group, static_cast<std::uint16_t>(count - 1)) < 0)
      return SceneSetupFailure(*render, "Can't set Background\n");
  }
  auto fogs = table->Records<fog>(table->fogEntry);
  if (!fogs.empty()) {
    // The boost moves the ambient colour toward white once per table.
    // A boost that is no number (a damaged file) is no boost: NaN would reach the
    // conversion to a byte, and infinity turns a white channel into NaN.
    const float boost = std::isfinite(table->env.ambientBoost) ? table->env.ambientBoost : 0.0f;
    table->env.ambientBoost = 0.0f;
    color ambient = fogs[0].ambient;
    for (std::uint8_t* c : {&ambient.r, &ambient.g, &ambient.b})
      *c = static_cast<std::uint8_t>(std::clamp(std::trunc(boost * (255.0f - *c) + *c), 0.0f, 255.0f));
    fogs[0].ambient = ambient;
    if (render->SetAmbientColor(ambient) < 0) return SceneSetupFailure(*render, "Can't set Ambient\n");
  }
  renderDataReady = 1;
  return Done(0, "");
}

CResult IScene::FiniRenderData() {
  if (renderDataReady) {
    if (render) {
      render->FiniLights(group);
      render->FiniMaterials(group);
    }
    renderDataReady = 0;
    TraceMessage("IScene::Fini Render Data\n");
  }
  return Done(0, "");
}

void TraceOnce(bool& traced, const char* line) {
  if (traced) return;
  traced = true;
  TraceMessage("%s", line);
}
