// The scene tree window under Xvfb with the message monitor on.
//  - build_vs_control: the window making its items (the node tree of a 50,000-node scene
//    and the items of 20,000 message paths, 5,000 nodes x POS, ROT, HIDE, FOV, each
//    delivered once) against inserting the same items into a tree control directly;
//    at most 1.5 is the aim.
//  - monitor_vs_delivery: once the items exist, delivering 200,000 messages over those
//    paths with the monitor on against with it off (the listener answers at once); at
//    most 2.0 is the aim: a path's nodes are found through an index, not a scan.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/document/view_doc.h"
#include "app/tree/node_icons.h"
#include "app/tree/tree_window.h"
#include "app/view_app.h"
#include "base/settings.h"
#include "bus/vxq_manager.h"
#include "common/seconds_for.h"
#include "ui/display.h"
#include "ui/frame_wnd.h"
#include "vxq/entry_types.h"

namespace {

constexpr int kSceneNodes = 50000;
constexpr int kBranching = 8;
constexpr int kMessageNodes = 5000;
constexpr int kMessages = 200000;
const char* const kFields[] = {"POS", "ROT", "HIDE", "FOV"};
const std::uint32_t kFieldBytes[] = {12, 12, 1, 4};
// Messages posted before the bus delivers them.
constexpr int kBatch = 4000;

// Node i hangs below node (i - 1) / 8; kinds cycle through the shown ones.
CDskTbl* MakeScene() {
  auto* table = new CDskTbl;
  table->Init(16, 16);
  table->directoryEntry = table->Add(1, 4, kEntryTagTable);
  table->nodeEntry = table->Add(kSceneNodes, sizeof(node), kEntryNodes);
  table->cameraEntry = table->Add(1, sizeof(camera), kEntryCameras);
  const std::span<node> nodes = table->Records<node>(table->nodeEntry);
  const std::uint8_t kinds[] = {nodekind::dummy, nodekind::object, nodekind::light, nodekind::camera, nodekind::terrain};
  for (int i = 0; i < kSceneNodes; ++i) {
    node& n = nodes[i];
    std::snprintf(n.name, sizeof n.name, i % 2 ? "Box.%d" : "Node%d", i);
    n.kind = i == 0 ? nodekind::root : kinds[i % 5];
    n.link = 0;
    n.flags = i % 7 == 0 ? nodeflag::hidden : 0;
    n.parent = i == 0 ? kNoIndex : static_cast<std::uint16_t>((i - 1) / kBranching);
    const int child = i * kBranching + 1;
    n.firstChild = child < kSceneNodes ? static_cast<std::uint16_t>(child) : kNoIndex;
    n.nextSibling = i > 0 && i % kBranching != 0 && i + 1 < kSceneNodes ? static_cast<std::uint16_t>(i + 1) : kNoIndex;
  }
  table->view.currentNode = 1;
  return table;
}

struct Message {
  std::string path;
  std::uint32_t bytes;
};

std::vector<Message> Paths() {
  std::vector<Message> paths;
  for (int i = 0; i < kMessageNodes; ++i) {
    for (int f = 0; f < 4; ++f) paths.push_back({":DATA.NODE.Node" + std::to_string(i) + "." + kFields[f], kFieldBytes[f]});
  }
  return paths;
}

// Posts `count` messages from message `first` on (cycling over `paths`) and answers the
// seconds their delivery took.
double Deliver(VXQManager& bus, const std::vector<Message>& paths, int first, int count) {
  static const std::uint8_t payload[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  for (int i = first; i < first + count; ++i) {
    const Message& m = paths[static_cast<std::size_t>(i) % paths.size()];
    bus.writePath(m.path.c_str());
    bus.write(payload, m.bytes);
  }
  const auto start = std::chrono::steady_clock::now();
  while (bus.handleMessage() != BUS_E_EMPTY) {
  }
  return SecondsSince(start);
}

// The items of the scene and the paths, inserted into `tree` directly, in the window's order.
void InsertDirectly(CTreeCtrl& tree, const CDskTbl& desk, const std::vector<Message>& paths) {
  const std::span<const node> nodes = desk.Records<node>(desk.nodeEntry);
  const HTREEITEM nodeRoot = tree.InsertItem("NODE", kOtherItemIcon, kOtherItemIcon, TVI_ROOT, TVI_FIRST);
  tree.SetItemData(nodeRoot, -1);
  std::vector<HTREEITEM> items(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const node& n = nodes[i];
    const HTREEITEM parent = i == 0 ? nodeRoot : items[n.parent];
    const int icon = NodeIcon(n);
    items[i] = tree.InsertItem(std::string(n.name, strnlen(n.name, sizeof n.name)), icon, icon, parent, TVI_LAST);
    tree.SetItemData(items[i], static_cast<LPARAM>(i));
    tree.SetItemState(items[i], TVIS_BOLD, TVIS_BOLD);
  }
  const auto add = [&tree](const char* text, HTREEITEM parent) {
    const HTREEITEM item = tree.InsertItem(text, kOtherItemIcon, kOtherItemIcon, parent, TVI_LAST);
    tree.SetItemData(item, -1);
    return item;
  };
  const HTREEITEM data = add("DATA", TVI_ROOT);
  const HTREEITEM node = add("NODE", data);
  for (std::size_t i = 0; i < paths.size(); i += 4) {
    const HTREEITEM named = add(("Node" + std::to_string(i / 4)).c_str(), node);
    for (const char* field : kFields) add(field, named);
  }
}

class PlainTree : public CTreeView {};

void BM_TreeWindow(benchmark::State& state) {
  if (!EnsureGui("tree window benchmark")) {
    state.SkipWithError("needs a display (run under xvfb-run)");
    return;
  }
  VXQManager bus;
  g_manager = &bus;
  CViewDoc doc;
  doc.desks.emplace_back(MakeScene());
  doc.currentDesk = 0;
  auto* frame = new CFrameWnd;  // deleted with its window
  if (!frame->LoadFrame(0)) {
    state.SkipWithError("no frame");
    return;
  }
  frame->MoveWindow(0, 0, 400, 600);
  frame->ShowWindow(SW_SHOW);
  const std::vector<Message> paths = Paths();
  double buildSeconds = 0;
  double controlSeconds = 0;
  double monitorSeconds = 0;
  double deliverySeconds = 0;
  for (auto _ : state) {
    debugScr = 1;
    auto* window = new CTreeWindow;  // deleted with its window
    window->Create(frame, 0xE901);
    window->MoveWindow(0, 0, 400, 600);
    AddTreeStream(bus);
    auto start = std::chrono::steady_clock::now();
    window->Reload();
    buildSeconds += SecondsSince(start);
    for (int first = 0; first < static_cast<int>(paths.size()); first += kBatch) {
      buildSeconds += Deliver(bus, paths, first, kBatch);
    }

    auto* plain = new PlainTree;
    plain->Create(frame, 0xE902);
    plain->MoveWindow(0, 0, 400, 600);
    start = std::chrono::steady_clock::now();
    InsertDirectly(plain->GetTreeCtrl(), *doc.GetCurrentDesk(), paths);
    controlSeconds += SecondsSince(start);
    if (plain->GetTreeCtrl().GetCount() != window->GetTreeCtrl().GetCount()) {
      state.SkipWithError("the window and the control hold different items");
    }
    plain->DestroyWindow();

    // On and off in turns, so both see the same load of the machine.
    for (int first = 0; first < kMessages; first += kBatch) {
      debugScr = 1;
      monitorSeconds += Deliver(bus, paths, first, kBatch);
      debugScr = 0;
      deliverySeconds += Deliver(bus, paths, first, kBatch);
    }
    window->DestroyWindow();
    DispatchGuiEvents();
  }
  state.counters["build_vs_control"] = controlSeconds > 0 ? buildSeconds / controlSeconds : 0;
  state.counters["monitor_ms"] = monitorSeconds * 1000 / state.iterations();
  state.counters["delivery_ms"] = deliverySeconds * 1000 / state.iterations();
  state.counters["monitor_vs_delivery"] = deliverySeconds > 0 ? monitorSeconds / deliverySeconds : 0;
  frame->DestroyWindow();
  DispatchGuiEvents();
  doc.RemoveAllDesks();
  g_manager = nullptr;
}
BENCHMARK(BM_TreeWindow)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
