// Replays arbitrary bytes as a scene table's extension stream onto a real bus and checks
// that every message delivered is one the scene rule lets a scene send.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "scene/extension/vxq_ext.h"
#include "settings/settings_messages.h"
#include "vxq/bus_stream.h"
#include "vxq/dsk_table.h"

namespace {

// Sees every message the bus delivers.
class RuleCheck : public BusStream {
 public:
  int onMessage() override {
    const std::string path = manager->path->get(0, MessagePath::kJoinedTail);
    if (!IsSceneMessageAllowed(path.c_str())) {
      std::fprintf(stderr, "replayed a message a scene may not send: %s\n", path.c_str());
      std::abort();
    }
    return 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16 * 1024) return 0;
  static VXQManager* bus = [] {
    auto* b = new VXQManager(256 * 1024);
    b->addStream("CHECK", new RuleCheck());
    return b;
  }();
  g_traceLevel = 0;
  CDskTbl table;
  table.Init(4, 4);
  CVXQExt ext;
  ext.attach(&table);
  if (size > 0) ext.put(data, static_cast<std::int32_t>(size), -1);
  ext.reset();
  ReplayAndDropExtension(table, *bus);
  bus->handleMessage();
  return 0;
}
