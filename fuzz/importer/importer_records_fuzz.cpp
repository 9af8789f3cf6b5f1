// Random scene record streams through the importer on a bus. The input is a sequence
// of records: u8 path length, path (relative to ":DATA", or absolute with ':'), u16
// payload length, payload. A START comes first and a FINISH last, so the whole load runs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/view_layouts.h"
#include "bus/vxq_manager.h"
#include "scene/imp_vxq.h"
#include "vxq/bus_status.h"

namespace {

// Takes over each announced table as the document does: it stays alive while the
// importer may merge into it, and is freed after the bus is gone.
class TableOwner : public BusStream {
 public:
  explicit TableOwner(std::vector<std::unique_ptr<CDskTbl>>& tables) : tables_(tables) {}
  int onMessage() override {
    if (std::strcmp(manager->path->get(0, MessagePath::kJoinedTail), "MAIN.ATTACH") == 0) {
      CDskTbl* table = BusGetPointer<CDskTbl>(*manager);
      if (table && (tables_.empty() || tables_.back().get() != table)) tables_.emplace_back(table);
    }
    return 0;
  }

 private:
  std::vector<std::unique_ptr<CDskTbl>>& tables_;
};

void PostString(VXQManager& bus, const char* path, const char* text) {
  bus.writePath(path);
  bus.putString(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_viewItems.clear();
  std::vector<std::unique_ptr<CDskTbl>> tables;
  VXQManager bus;
  bus.addStream("ImpVXQ", CreateImpVXQ());
  bus.addStream("MAIN", new TableOwner(tables));
  PostString(bus, ":DATA.CFG", "START");
  bus.writePath(":DATA");

  std::size_t at = 0;
  while (at < size) {
    const std::size_t pathLength = data[at++];
    if (size - at < pathLength + 2) break;
    const std::string path(reinterpret_cast<const char*>(data + at), pathLength);
    at += pathLength;
    std::size_t payloadLength = data[at] | data[at + 1] << 8;
    at += 2;
    if (payloadLength > size - at) payloadLength = size - at;
    bus.writePath(path.c_str());
    if (payloadLength > 0) bus.write(data + at, static_cast<std::uint32_t>(payloadLength));
    at += payloadLength;
    bus.handleMessage();
  }
  PostString(bus, ":DATA.CFG", "FINISH");
  bus.handleMessage();
  g_viewItems.clear();
  return 0;
}
