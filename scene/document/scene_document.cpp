/*
 * Takes a scene from a file path to frames on a renderer. Load gets a table either straight from
 * the file or by posting a load message on a private bus and pumping it until MainStream receives
 * the table. InitView then makes the viewports and an IScene over that table, after which Morph
 * and Frame can work; called earlier, they fail with an error text. The bus owns the scene, so
 * teardown lets go of renderer resources first and destroys the bus after that.
 */
#include "scene/document/scene_document.h"

#include <chrono>
#include <thread>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/clock.h"
#include "platform/path_names.h"
#include "scene/bridge/scene_bridge.h"
#include "scene/record_file/file_inp.h"
#include "scene/table/doc_paths.h"
#include "scene/table/view_layouts.h"
#include "vxq/bus_manager.h"

namespace {

constexpr int kGroup = 0;
constexpr int kLoadCycles = 1000;

bool IsBinary3dFile(const std::string& path) {
  const std::string extension = AsciiUpperCase(SplitPathName(path).extension);
  return extension == ".3D" || extension == ".2D";
}

// With code 5 and text "abc", step InitScene gives "InitScene failed (code 5)", then abc on its
// own line.
std::string ResultText(const char* step, const CResult& result) {
  std::string text = std::string(step) + " failed (code " + std::to_string(result.code) + ")";
  if (!result.text.empty()) text += "\n" + result.text;
  return text;
}

void ClearDocumentGlobals() {
  g_viewItems.clear();
  g_docFolder.clear();
  g_docFileName.clear();
}

}  // namespace

// The document's side of ":MAIN.ATTACH": keeps the announced table.
class SceneDocument::MainStream : public BusStream {
 public:
  int onMessage() override {
    if (std::string(manager->path->get(0, MessagePath::kJoinedTail)) == "MAIN.ATTACH") {
      table.reset(BusGetPointer<CDskTbl>(*manager));
    }
    return 0;
  }
  AnnouncedTable table;
};

SceneDocument::SceneDocument() : bus_(std::make_unique<VXQManager>()) {
  ClearDocumentGlobals();
  bus_->addStream("FILE", new CFileInp(nullptr));
  bus_->addStream("ImpVXQ", CreateImpVXQ());
  main_ = new MainStream;
  bus_->addStream("MAIN", main_);
}

SceneDocument::~SceneDocument() {
  // Fini needs the renderer and the scene object, which goes away with the bus, so it must run
  // before the reset.
  if (scene_) scene_->Fini();
  if (render_) render_->FiniViewports(kGroup);
  bus_.reset();
  ClearDocumentGlobals();
}

bool SceneDocument::Load(const std::string& path, std::string& error) {
  // The scene's folder is where its textures are found; the FILE stream makes it a scene
  // archive's own path when it opens one.
  const PathNameParts parts = SplitPathName(path);
  g_docFolder = parts.folder;
  g_docFileName = std::string(parts.name) + std::string(parts.extension);
  return IsBinary3dFile(path) ? LoadBinary3dFile(path, error) : LoadThroughBus(path, error);
}

bool SceneDocument::LoadBinary3dFile(const std::string& path, std::string& error) {
  auto table = std::make_unique<CDskTbl>();
  if (!table->Load(path.c_str(), nullptr)) {
    error = "no scene was read from " + path;
    return false;
  }
  binaryTable_ = std::move(table);
  table_ = binaryTable_.get();
  return true;
}

bool SceneDocument::LoadThroughBus(const std::string& path, std::string& error) {
  bus_->writePath(":FILE.LOAD");
  bus_->putString(path.c_str());
  // The table arrives as a message, so the bus is pumped until it is there, for at most 1000
  // rounds.
  for (int i = 0; i < kLoadCycles && !main_->table; ++i) {
    bus_->handleMessage();
    bus_->handleCycle();
  }
  bus_->handleMessage();
  table_ = main_->table.get();
  if (!table_) error = "no scene was loaded from " + path;
  return table_ != nullptr;
}

bool SceneDocument::InitView(IRender* render, std::string& error) {
  CDskTbl* table = table_;
  if (!table || render_) {
    error = table ? "the scene is already set up on a renderer" : "no scene is loaded";
    return false;
  }
  render->InitGroup(kGroup, table);  // a group already set up is fine
  EnsureDefaultViewItem(g_viewItems);
  const CFRect whole{0, 0, 1, 1};
  std::vector<CFRect> rects;
  // The rectangles keep the order of g_viewItems because IScene::Render uses one index for both
  // layout and viewport.
  for (CViewItem& item : g_viewItems) {
    ResolveViewCamera(item, *table);
    rects.push_back(ViewItemRect(item, whole));
  }
  if (render->InitViewports(kGroup, rects.data(), static_cast<std::uint16_t>(rects.size())) < 0) {
    error = std::string("Can't init Viewports\n") + render->GetLastErrorText();
    return false;
  }
  // Set before the scene's Init so that the destructor frees the viewports even when Init fails;
  // it also makes a second InitView fail.
  render_ = render;
  // The constructor registers the scene on the bus as DATA, so there is no delete here.
  scene_ = new IScene(*bus_);
  const CResult result = scene_->Init(kGroup, render, nullptr, table);
  if (result.code != 0) {
    error = ResultText("InitScene", result);
    return false;
  }
  return true;
}

bool SceneDocument::Morph(const std::string& target, const std::string& source, std::string& error) {
  if (!scene_) {
    error = "no scene is set up on a renderer";
    return false;
  }
  // A stream with a kind is the caller's: the bus never deletes the renderer.
  if (bus_->addStream("RENDER", render_, "VXQrend.dlr") != BUS_OK) {
    error = "the renderer cannot join the bus";
    return false;
  }
  bus_->writePath(":RENDER.MORPH");
  bus_->putString(target.c_str());
  bus_->putString(source.c_str());
  bus_->putFloat(0.0f);
  bus_->handleMessage();
  // Removed only after handleMessage, which needs the stream to deliver to; the next Morph adds it
  // again.
  bus_->deleteStream(render_);
  // Two ticks guarantee a full millisecond: posted at 10.9 reads 10, and 11 may come 0.1 ms later,
  // but 12 is at least 1.1 ms away.
  const std::uint32_t posted = TimeMs();
  while (TimeMs() - posted < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

bool SceneDocument::Frame(std::string& error) {
  if (!scene_) {
    error = "no scene is set up on a renderer";
    return false;
  }
  if (render_->Restore() != 0) {
    error = std::string("Restore failed\n") + render_->GetLastErrorText();
    return false;
  }
  const CResult result = scene_->Render(nullptr, nullptr);
  if (result.code != 0) {
    error = ResultText("Render Scene", result);
    return false;
  }
  if (render_->Blit() != 0) {
    error = std::string("Blit failed\n") + render_->GetLastErrorText();
    return false;
  }
  return true;
}
