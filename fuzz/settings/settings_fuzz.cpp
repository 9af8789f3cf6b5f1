// Feeds arbitrary bytes to the settings reader as a scene's settings file, with a bus to
// post its "vxq" sections on.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/settings.h"
#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "scene/table/view_layouts.h"
#include "settings/settings_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  static VXQManager bus{64 * 1024};
  g_traceLevel = 0;
  CSettingsReader reader;
  reader.file = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
  if (!reader.file) return 0;
  ApplySettingsFile(reader, size % 2 ? SettingsSource::kScene : SettingsSource::kProgram, &bus);
  bus.handleMessage();
  // Client records only grow; keep a long run's memory flat.
  g_clients.clear();
  g_traceLevel = 0;
  return 0;
}
