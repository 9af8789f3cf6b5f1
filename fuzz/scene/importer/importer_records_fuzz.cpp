// Random scene record streams through the importer on a bus. The input is a sequence
// of records: u8 path length, path (relative to ":DATA", or absolute with ':'), u16
// payload length, payload. A START comes first and a FINISH last, so the whole load runs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "bus/vxq_manager.h"
#include "scene/importer/imp_vxq.h"
#include "scene/table/view_layouts.h"
#include "vxq/bus_status.h"

namespace {

// Takes over each table the importer announces as the document does: a new table
// replaces the one attached before, which is released. An ":MAIN.ATTACH" of the input
// itself carries no table of the importer and is ignored.
class TableOwner : public BusStream {
 public:
  explicit TableOwner(const CImpVXQ& importer) : importer_(importer) {}
  ~TableOwner() override { CImpVXQ::ReleaseTable(attached_); }
  int onMessage() override {
    if (std::strcmp(manager->path->get(0, MessagePath::kJoinedTail), "MAIN.ATTACH") != 0) return 0;
    CDskTbl* table = BusGetPointer<CDskTbl>(*manager);
    if (!table || table != importer_.Table() || table == attached_) return 0;
    CImpVXQ::ReleaseTable(attached_);
    attached_ = table;
    return 0;
  }

 private:
  const CImpVXQ& importer_;
  CDskTbl* attached_ = nullptr;
};

void PostString(VXQManager& bus, const char* path, const char* text) {
  bus.writePath(path);
  bus.putString(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_viewItems.clear();
  // A ring of 128 KiB holds any record of the input (payloads below 64 KiB) and costs
  // little to set up per input, unlike the program's 1 MiB.
  VXQManager bus(1 << 17);
  CImpVXQ* importer = CreateImpVXQ();
  bus.addStream("ImpVXQ", importer);
  bus.addStream("MAIN", new TableOwner(*importer));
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
