// A stream plug-in for the loader tests whose init fails.
#include "vxq/bus_plugin.h"
#include "vxq/bus_stream.h"

namespace {

// Exports a descriptor whose stream returns 7 from init, where the echo plug-in returns 0, so a
// loader gets past the export and the descriptor and is refused only at the stream's init.
class RefusingStream : public BusStream {
 public:
  int init(const char*, HWND) override { return 7; }
};

class RefusingDesc : public IVXQDesc {
 public:
  const char* GetPluginName() override { return "Refusing"; }
  const char* GetPluginDescription() override { return "Refusing Handler"; }
  std::uint16_t GetPluginVersion() override { return 0x0100; }
  BusStream* GetPluginStream() override { return &stream_; }

 private:
  RefusingStream stream_;
};

RefusingDesc g_desc;

}  // namespace

extern "C" VXQ_EXPORT IVXQDesc* GetVXQDesc() { return &g_desc; }
