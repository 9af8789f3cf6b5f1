// Project files of any content replayed through FILE and the importer into the plug-in,
// which takes the table over (AttachScene) and switches frames by the turns that follow.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "authoring/plugin_state.h"
#include "authoring/vxq_main.h"
#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "common/quiet_message_boxes.h"
#include "common/temp_folder.h"
#include "scene/importer/imp_vxq.h"
#include "scene/record_file/file_inp.h"
#include "scene/table/view_layouts.h"

namespace {

// Takes the announced tables over, as the program's document does.
class Program : public BusStream {
 public:
  int onMessage() override {
    const std::string root = manager->path->get(0, MessagePath::kAbsolute);
    const std::string command = manager->path->get(1, MessagePath::kAbsolute);
    if (root == "MAIN" && command == "ATTACH") table.reset(BusGetPointer<CDskTbl>(*manager));
    return 0;
  }
  AnnouncedTable table;
};

// The file every input is written to, in a private folder removed when the run ends.
const std::string& ProjectFile() {
  static const TempFolder folder("vxq-fuzz-");
  static const std::string path = folder.Path() + "/object.vxp";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_traceLevel = 0;
  AnswerMessageBoxesQuietly();
  // The last eight bytes, when there are that many, are two turns of the view.
  float turns[2] = {0, 0};
  std::size_t fileSize = size;
  if (size >= sizeof turns) {
    fileSize = size - sizeof turns;
    std::memcpy(turns, data + fileSize, sizeof turns);
  }
  const std::string& path = ProjectFile();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) std::abort();
  if (fileSize > 0) std::fwrite(data, 1, fileSize, out);
  std::fclose(out);

  g_viewItems.clear();
  g_vorlex = VorlexState();
  auto program = std::make_unique<Program>();
  {
    auto bus = std::make_unique<VXQManager>(1 << 16);
    auto* stream = new CVXQmain();
    stream->currentFile = path;
    bus->addStream("FILE", new CFileInp);
    bus->addStream("ImpVXQ", CreateImpVXQ());
    bus->addStream("PROGRAM", program.get(), "fuzz");
    bus->addStream("VORLEX", stream);
    bus->writePath(":FILE.LOAD");
    bus->putString(path.c_str());
    bus->handleMessage();
    for (std::size_t cycle = 0; !program->table && cycle <= fileSize + 2; ++cycle) {
      bus->handleCycle();
      bus->handleMessage();
    }
    if (!program->table) std::abort();
    stream->SwitchFrame(turns[0], turns[1]);
    stream->SwitchFrame(turns[1], turns[0]);
    bus->handleMessage();
    bus->deleteStream(program.get());
  }
  return 0;
}
