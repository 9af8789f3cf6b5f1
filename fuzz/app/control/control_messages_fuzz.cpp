// CONTROL messages from the input into a navigation controller on a bus, over a small
// scene (<World> holding Arm, and a node whose name fills its field without an end), with
// button presses, keys and cycles between them. The input: u8 settings bits, then steps,
// each a u8 kind:
//   0  a word of the vocabulary: u8 word, u8 payload length, payload
//   1  a path below "CONTROL.": u8 path length, path, u8 payload length, payload
//   2  a cycle   3  a button or the wheel: u8 which   4  a key offered by the bus: u8 key
//   5  a key in the port: u8 key   6  modifier keys held: u8 bits
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/control/fly_controller.h"
#include "base/settings.h"
#include "bus/vxq_manager.h"
#include "common/fuzz_input.h"
#include "platform/message_queue.h"
#include "scene/runtime/scene_runtime.h"
#include "scene/table/record_defaults.h"

namespace {

constexpr const char* kWords[] = {
    "CONTROL.DMOV",          "CONTROL.DOWN",          "CONTROL.UP",          "CONTROL.TARGET.MOUSE",
    "CONTROL.TARGET.JOYSTICK", "CONTROL.TARGET.KEYBOARD", "CONTROL.TARGET.CAMERA", "CONTROL.TARGET",
    "CONTROL.CURSOR.POS",    "CONTROL.CURSOR.SHAPE",  "CONTROL.CURSOR",      "CONTROL.MODIFY",
    "CONTROL.MODIFY.SHIFT",  "CONTROL.MODIFY.CTRL",   "CONTROL.MODIFY.ALT",  "CONTROL.MODIFY.META",
    "CONTROL",               "CONTROL.JUMP",          "MAIN.DMOV",
};

std::string Text(FuzzInput& in) {
  std::string text(in.Byte(), '\0');
  in.Bytes(text.data(), text.size());
  return text;
}

void BuildScene(CDskTbl& table) {
  table.Init(16, 16);
  std::vector<node> nodes = {MakeNode("<World>"), MakeNode("Arm"), MakeNode("")};
  nodes[0].kind = nodekind::root;
  nodes[0].firstChild = 1;
  nodes[1].parent = 0;
  nodes[1].nextSibling = 2;
  nodes[2].parent = 0;
  std::memset(nodes[2].name, 'N', sizeof nodes[2].name);
  table.nodeEntry = table.Add(static_cast<std::uint32_t>(nodes.size()), sizeof(node), kEntryNodes);
  std::memcpy(table.Entry(table.nodeEntry)->data, nodes.data(), nodes.size() * sizeof(node));
  SceneRuntime runtime(&table);
  table.SyncDirectory(0);
}

void Post(VXQManager& bus, const std::string& path, const std::string& payload) {
  bus.writePath(path.c_str());
  if (!payload.empty()) bus.write(payload.data(), static_cast<std::uint32_t>(payload.size()));
  bus.handleMessage();
}

void Press(IFlyController& controller, std::uint8_t which) {
  switch (which % 7) {
    case 0: controller.OnLButtonDown(); break;
    case 1: controller.OnLButtonUp(); break;
    case 2: controller.OnRButtonDown(); break;
    case 3: controller.OnRButtonUp(); break;
    case 4: controller.OnMouseMove(); break;
    case 5: controller.OnMouseWheel(which & 0x80 ? -120 : 120); break;
    default: controller.ResetMouse(); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const std::uint8_t bits = in.Byte();
  horMov = bits & 1;
  localMode = (bits >> 1) & 1;
  netMode = (bits >> 2) & 1;
  mouseEnabl = ((bits >> 3) & 1) ^ 1;
  mouseVisib = 1;
  mouseSens = 1.0f;
  veloStep = 1.0f;
  inertia = 4.0f;

  CDskTbl table;
  BuildScene(table);
  VXQManager bus(1 << 16);
  auto* controller = new IFlyController(bus);
  controller->Attach(nullptr, &table);
  for (int steps = 0; !in.Empty() && steps < 256; ++steps) {
    switch (in.Byte() % 7) {
      case 0: {
        const char* word = kWords[in.Byte() % std::size(kWords)];
        Post(bus, word, Text(in));
        break;
      }
      case 1: {
        const std::string path = "CONTROL." + Text(in);
        Post(bus, path, Text(in));
        break;
      }
      case 2:
        bus.handleCycle();
        bus.handleMessage();
        break;
      case 3: Press(*controller, in.Byte()); break;
      case 4: {
        MSG msg{nullptr, WM_KEYDOWN, in.Byte(), 0, 0, {0, 0}};
        bus.preTranslate(&msg);
        break;
      }
      case 5: controller->OnKeyDown(in.Byte(), 1, 0); break;
      default: {
        const std::uint8_t held = in.Byte();
        SetAsyncKeyState(VK_SHIFT, held & 1);
        SetAsyncKeyState(VK_CONTROL, held & 2);
        SetAsyncKeyState(VK_MENU, held & 4);
        break;
      }
    }
  }
  // The doubling keys keep the factors finite, whatever was pressed.
  if (!std::isfinite(mouseSens) || !std::isfinite(inertia)) __builtin_trap();
  MSG msg;
  while (PeekMessage(msg, PM_REMOVE)) {
  }
  return 0;
}
