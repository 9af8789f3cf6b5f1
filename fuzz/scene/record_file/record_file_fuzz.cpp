// Record files of any content loaded through FILE and the importer: every load must end
// with its end messages, and nothing may post outside the load's context.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "common/quiet_message_boxes.h"
#include "common/temp_folder.h"
#include "scene/importer/imp_vxq.h"
#include "scene/record_file/file_inp.h"
#include "scene/table/view_layouts.h"
#include "vxq/dsk_table.h"

namespace {

// Takes the announced tables over, as the document does, and watches for messages a
// scene file must never cause.
class Watcher : public BusStream {
 public:
  int onMessage() override {
    const std::string root = manager->path->get(0, MessagePath::kAbsolute);
    const std::string command = manager->path->get(1, MessagePath::kAbsolute);
    if (root == "SYS" || (root == "FILE" && command != "LOAD" && command != "CLOSE")) std::abort();
    if (root == "MAIN" && command == "ATTACH") table.reset(BusGetPointer<CDskTbl>(*manager));
    return 0;
  }
  AnnouncedTable table;
};

// The file every input is written to, in a private folder removed when the run ends.
const std::string& ScratchFile() {
  static const TempFolder folder("vxq-fuzz-");
  static const std::string path = folder.Path() + "/scene.xql";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_traceLevel = 0;
  AnswerMessageBoxesQuietly();

  const std::string& path = ScratchFile();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) std::abort();
  if (size > 0) std::fwrite(data, 1, size, out);
  std::fclose(out);

  g_viewItems.clear();
  // A small ring keeps runs fast and lets large records wait for room.
  auto bus = std::make_unique<VXQManager>(1 << 16);
  Watcher watcher;
  bus->addStream("FILE", new CFileInp);
  bus->addStream("ImpVXQ", CreateImpVXQ());
  bus->addStream("WATCH", &watcher, "fuzz");
  bus->writePath(":FILE.LOAD");
  bus->putString(path.c_str());
  bus->handleMessage();
  // Every cycle posts at least one record or ends the load.
  for (std::size_t cycle = 0; !watcher.table && cycle <= size + 2; ++cycle) {
    bus->handleCycle();
    bus->handleMessage();
  }
  if (!watcher.table) std::abort();
  bus->deleteStream(&watcher);
  return 0;
}
