// The library's export and descriptor, and its application object, which empties the
// work folder when the library is loaded (with those that killed runs left) and again
// when it is unloaded.
#include "authoring/path_functions.h"
#include "authoring/vxq_main.h"
#include "vxq/bus_plugin.h"

namespace {

class VorlexDesc final : public IVXQDesc {
 public:
  const char* GetPluginName() override { return "VXQ Vorlex"; }
  const char* GetPluginDescription() override { return "VXQ Vorlex Handler"; }
  std::uint16_t GetPluginVersion() override { return 0x0100; }
  BusStream* GetPluginStream() override { return &VorlexStream(); }
};

// The library's application object: its lifetime is the library's.
class CPluginApp {
 public:
  CPluginApp() {
    ClearWorkFolder();
    ClearAbandonedWorkFolders();
  }
  ~CPluginApp() { ClearWorkFolder(); }
  CPluginApp(const CPluginApp&) = delete;
  CPluginApp& operator=(const CPluginApp&) = delete;
};

VorlexDesc g_desc;
CPluginApp g_pluginApp;

}  // namespace

extern "C" VXQ_EXPORT IVXQDesc* GetVXQDesc() { return &g_desc; }
