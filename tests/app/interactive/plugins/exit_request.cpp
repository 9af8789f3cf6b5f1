// A plug-in stream for the program's window tests: it writes the path of every MAIN
// message it sees into "bus.log" in the current folder, and posts ":MAIN.EXIT" 0 ms once
// a file "exit.request" appears there, as a plug-in ends the program.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "vxq/bus_manager.h"
#include "vxq/bus_plugin.h"
#include "vxq/bus_stream.h"

namespace {

class ExitRequestStream : public BusStream {
 public:
  int onMessage() override {
    if (std::string(manager->path->get(0, MessagePath::kAbsolute)) != "MAIN") return 0;
    if (std::FILE* log = std::fopen("bus.log", "a")) {
      std::fprintf(log, "%s\n", manager->path->get(0, MessagePath::kJoinedTail));
      std::fclose(log);
    }
    return 0;
  }
  int onCycle() override {
    if (!asked_ && access("exit.request", F_OK) == 0) {
      asked_ = true;
      manager->writePath(":MAIN.EXIT");
      manager->putInt(0);
    }
    return 0;
  }

 private:
  bool asked_ = false;
};

class ExitRequestDesc : public IVXQDesc {
 public:
  const char* GetPluginName() override { return "Exit"; }
  const char* GetPluginDescription() override { return "Ends the program on request"; }
  std::uint16_t GetPluginVersion() override { return 0x0100; }
  BusStream* GetPluginStream() override { return &stream_; }

 private:
  ExitRequestStream stream_;
};

ExitRequestDesc g_desc;

}  // namespace

extern "C" VXQ_EXPORT IVXQDesc* GetVXQDesc() { return &g_desc; }
