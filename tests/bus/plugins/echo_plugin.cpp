// A stream plug-in for the loader tests. It uses the bus only through the shared
// interfaces: announces itself at init, answers "PING" with "PONG" and the value plus
// one, and reports its close.
#include <cstring>

#include "vxq/bus_manager.h"
#include "vxq/bus_plugin.h"
#include "vxq/bus_stream.h"

namespace {

class EchoStream : public BusStream {
 public:
  int init(const char* name, HWND) override {
    manager->writePath(":PLUGIN.INIT");
    manager->putString(name);
    return 0;
  }
  int close() override {
    manager->writePath(":PLUGIN.CLOSE");
    manager->putByte(1);
    return 0;
  }
  int onMessage() override {
    if (std::strcmp(manager->path->get(0, 1), "PING") != 0) return 0;
    const std::int32_t value = manager->getInt();
    manager->writePath(":PONG");
    manager->putInt(static_cast<std::uint32_t>(value + 1));
    manager->putString(manager->path->get(0, 2));
    return 0;
  }
};

class EchoDesc : public IVXQDesc {
 public:
  const char* GetPluginName() override { return "Echo"; }
  const char* GetPluginDescription() override { return "Echo Handler"; }
  std::uint16_t GetPluginVersion() override { return 0x0100; }
  BusStream* GetPluginStream() override { return &stream_; }

 private:
  EchoStream stream_;
};

EchoDesc g_desc;

}  // namespace

extern "C" VXQ_EXPORT IVXQDesc* GetVXQDesc() { return &g_desc; }
