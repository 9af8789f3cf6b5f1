// Scene tables decoded from the input through IScene::Init and three frames drawn into a
// renderer that answers from the input too. The input, read until it runs out (missing
// bytes read as 0): counts of cameras, nodes, objects, lights and terrains (each taken
// modulo a small bound), the raw bytes of each record, the timeline, the environment
// values, the view layouts with their hidden lists, then renderer answers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bus/vxq_manager.h"
#include "common/fuzz_input.h"
#include "common/null_render.h"
#include "platform/message_box.h"
#include "scene/bridge/scene_bridge.h"
#include "scene/table/view_layouts.h"
#include "scene/terrain/terrain_strips.h"

namespace {

// Answers every operation from the input: mostly success, sometimes a failure code.
class InputRender : public NullRender {
 public:
  explicit InputRender(FuzzInput& input) : input_(input) {}
  ~InputRender() noexcept override = default;
  const char* GetLastErrorText() override { return "fuzz"; }
  long InitTransforms(int) override { return Answer(); }
  long SetWorldTransform(int, matrix* m) override { return sink_ += m->m[2][3], Answer(); }
  long InitLights(int, light*, std::uint16_t) override { return Answer(); }
  long UpdateLight(int, light* l, std::uint16_t) override { return sink_ += l->position.x, Answer(); }
  long SetAmbientColor(color) override { return Answer(); }
  long InitMaterials(int, CMtl*, std::uint16_t) override { return Answer(); }
  long SetCurrentMaterial(int, std::uint16_t) override { return Answer(); }
  long SetMaterialFrame(int, int, std::uint16_t) override { return Answer(); }
  long InitMeshes(int, object*, std::uint16_t) override { return Answer(); }
  long SetBackground(int, std::uint16_t) override { return Answer(); }
  long ClearCurrentViewport(int, int) override { return Answer(); }
  long SetCurrentViewport(int, std::uint16_t) override { return Answer(); }
  long GetCurrentViewport(CRect* out) override {
    *out = CRect{0, 0, input_.Take<std::int16_t>(), input_.Take<std::int16_t>()};
    return Answer();
  }
  long IsBoxInView(CBox*, int* visible) override {
    *visible = input_.Take<std::uint8_t>() & 1;
    return Answer();
  }
  long BeginRender() override { return Answer(); }
  long EndRender() override { return Answer(); }
  long RenderMesh(int, std::uint16_t) override { return Answer(); }
  long SetPalette(color* entries) override { return sink_ += entries[255].r, Answer(); }
  long GetZValue(CPoint*, std::uint32_t* value) override {
    *value = input_.Take<std::uint8_t>();
    return Answer();
  }
  int GetOrder() override { return input_.Take<std::uint8_t>() & 1; }

 private:
  long Answer() { return (input_.Take<std::uint8_t>() & 0x0F) == 0x0F ? kRenderNotSupported : 0; }
  FuzzInput& input_;
  float sink_ = 0;
};

int DrawStrip(const TERRAIN_Strip* strip) { return strip->count >= 0; }

template <typename T>
std::uint16_t AddRecords(CDskTbl& table, FuzzInput& input, unsigned bound, std::uint16_t type) {
  const unsigned n = input.Take<std::uint8_t>() % bound;
  if (n == 0) return kNoIndex;
  const std::uint16_t index = table.Add(n, sizeof(T), type);
  if (index == kNoIndex) return kNoIndex;
  input.Bytes(table.Entry(index)->data, n * sizeof(T));
  return index;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
    AllocStripVertices(64);
    SetStripCallbacks(DrawStrip, nullptr, nullptr);
    return true;
  }();
  (void)once;
  FuzzInput input(data, size);
  CDskTbl table;
  table.Init(64, 64);
  table.directoryEntry = table.Add(1, 4, kEntryTagTable);
  table.cameraEntry = AddRecords<camera>(table, input, 4, kEntryCameras);
  table.nodeEntry = AddRecords<node>(table, input, 24, kEntryNodes);
  table.objectEntry = AddRecords<object>(table, input, 6, kEntryObjects);
  table.lightEntry = AddRecords<light>(table, input, 4, kEntryLights);
  table.terrainEntry = AddRecords<terrain>(table, input, 3, kEntryTerrains);
  for (terrain& t : table.Records<terrain>(table.terrainEntry)) {
    t.heights = nullptr;  // a pointer is never taken from the input
    t.columns %= 16;
    t.rows %= 16;
  }
  table.materialEntry = AddRecords<CMtl>(table, input, 4, kEntryMaterials);
  table.fogEntry = AddRecords<fog>(table, input, 2, kEntryFog);
  table.timelineEntry = AddRecords<timeline>(table, input, 2, kEntryTimeline);
  table.view.currentCamera = input.Take<std::uint16_t>();
  table.env.ambientBoost = input.Take<float>();
  table.env.rateCheck = input.Take<std::uint8_t>() & 1;
  table.env.frameTime = input.Take<float>();

  g_viewItems.clear();
  const unsigned layouts = input.Take<std::uint8_t>() % 5;
  for (unsigned i = 0; i < layouts; ++i) {
    CViewItem& item = g_viewItems.emplace_back();
    item.cameraIndex = input.Take<std::int16_t>();
    const unsigned hides = input.Take<std::uint8_t>() % 4;
    for (unsigned h = 0; h < hides; ++h) {
      CViewHide& hide = item.hides.emplace_back();
      input.Bytes(hide.node, 8);
      hide.nodeIndex = input.Take<std::int8_t>();
    }
  }
  g_playState = input.Take<std::int8_t>() % 2;

  {
    InputRender render(input);
    VXQManager bus;
    IScene* scene = new IScene(bus);
    if (scene->Init(0, &render, nullptr, &table).code == 0) {
      std::int32_t picked = 0;
      const CPoint point{1, 1};
      for (int frame = 0; frame < 3; ++frame) scene->Render(frame == 1 ? &picked : nullptr, &point);
    }
    // The bus closes and frees the scene (and its track) before the renderer goes.
  }
  g_viewItems.clear();
  return 0;
}
