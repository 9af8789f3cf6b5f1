#include "app/dialogs/render_engine_list.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/ascii_case.h"
#include "platform/path_names.h"
#include "platform/shared_library.h"
#include "vxq/render.h"

namespace {

// The ".dlr" files of `folder` (extension without case), in the order of their names
// without case, as the engines have always been listed.
std::vector<std::string> RenderPluginNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory(error) || !AsciiEqualNoCase(SplitPathName(name).extension, ".dlr")) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return AsciiLowerCase(a) < AsciiLowerCase(b); });
  return names;
}

// The descriptor's texts, copied while the library is loaded. False for an engine that
// is not listed.
bool ReadRenderEngine(const std::string& path, RenderEngineRecord& record) {
  SharedLibrary library;
  if (!library.Load(path)) return false;
  const auto getDesc = reinterpret_cast<GetRenderDescFunction>(library.Symbol(kGetRenderDescExport));
  IRenderDesc* desc = getDesc ? getDesc() : nullptr;
  if (!desc) return false;
  const std::uint16_t version = desc->GetRenderVersion();
  if (version < kOldestListedRenderVersion) return false;
  const char* description = desc->GetRenderDescription();
  record.title = std::string(SplitPathName(path).name);
  record.file = path;
  record.description = description ? description : "";
  record.version = RenderVersionText(version);
  return true;
}

}  // namespace

std::string RenderVersionText(std::uint16_t version) {
  char text[16];
  std::snprintf(text, sizeof text, "%d . %d", version >> 8, version & 0xFF);
  return text;
}

std::vector<RenderEngineRecord> FindRenderEngines(const std::string& folder) {
  std::vector<RenderEngineRecord> engines;
  for (const std::string& name : RenderPluginNames(folder)) {
    RenderEngineRecord record;
    if (ReadRenderEngine(folder + name, record)) engines.push_back(std::move(record));
  }
  return engines;
}

int PreselectRenderEngine(const std::vector<RenderEngineRecord>& engines, const std::string& storedFile,
                          bool* exact) {
  *exact = false;
  if (engines.empty()) return -1;
  for (std::size_t i = 0; i < engines.size(); ++i) {
    if (engines[i].file == storedFile) {
      *exact = true;
      return static_cast<int>(i);
    }
  }
  // The same engine moved to another folder still names its file alike.
  const std::string_view baseName = SplitPathName(storedFile).name;
  for (std::size_t i = engines.size(); i-- > 0;) {
    if (engines[i].file.find(baseName) != std::string::npos) return static_cast<int>(i);
  }
  return 0;
}
