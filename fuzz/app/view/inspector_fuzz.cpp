// Message payloads shown by the render view's inspector on a small offscreen engine. The
// input: a byte choosing the message's path (every payload kind the inspector knows, and
// one it does not), a byte setting the view's height, then the payload, held in a block
// of exactly its size. Nothing may crash or read past the payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/view/path_tree.h"
#include "app/view/view_wnd.h"
#include "common/fuzz_input.h"

#include "../../render/offscreen_engine.h"

namespace {

struct MessagePathName {
  const char* parent;
  const char* name;
};

const MessagePathName kPaths[] = {
    {"INFO", "MATERIAL"}, {"INFO", "TRACK"},   {"CURRENT", "NODE"}, {"LOCK", "A"},      {"NODE", "START"},
    {"NODE", "HOTKEY"},   {"MTL", "AMBIENT"},  {"NODE", "HIDE"},    {"CAMERA", "FOV"},  {"NODE", "LMAT"},
    {"NODE", "POS"},      {"NODE", "TROT"},    {"NODE", "THIDE"},   {"OBJ", "FACE"},    {"OBJ", "FLINK"},
    {"OBJ", "VERT"},      {"OBJ", "SVERT"},    {"OBJ", "UV"},       {"OBJ", "SUV"},     {"OBJ", "NORMAL"},
    {"MAIN", "ANYTHING"}, {"", "ROOTLEVEL"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static OffscreenEngine engine;
  static CViewWnd view;
  if (!engine.created) return 0;
  view.render = &engine.render;

  FuzzInput in(data, size);
  const MessagePathName& path = kPaths[in.Byte() % (sizeof kPaths / sizeof kPaths[0])];
  const int height = 20 + in.Byte() * 4;
  const std::size_t payloadSize = size > 2 ? size - 2 : 0;

  PathTree root("ROOT", 0, 0);
  PathTree* at = &root;
  for (const char* name : {path.parent, path.name}) {
    if (name[0] == '\0') continue;
    auto* child = new PathTree(name, 0, 0);
    at->addChild(child);
    at = child;
  }
  if (payloadSize > 0) {
    void* payload = std::malloc(payloadSize);
    in.Bytes(payload, payloadSize);
    at->addChild(new PathTree("", reinterpret_cast<std::uintptr_t>(payload), static_cast<std::int32_t>(payloadSize)));
  }
  view.SetInspectorNode(at);
  view.DrawInspector(640, height);
  view.SetInspectorNode(nullptr);
  return 0;
}
