// A stand-in for the authoring plug-in in the program's batch tests. It writes every
// MAIN and NET message it sees into "probe.log" in the current folder (path, then the
// payload in hexadecimal) and answers ":MAIN.FILE.LOAD" as the source's file name says:
//   status_N...        status text "Probe finished", then ":MAIN.EXIT" 0 ms with status N
//   publish_N...       the same with the 3000 ms wait the authoring plug-in asks for
//   nostatus...        ":MAIN.EXIT" with the wait only
//   box_CAPTION_ICON   a message box with that caption and icon (error, warning,
//                      information; none for anything else), then ":MAIN.EXIT" 0 ms
//   silent...          nothing, so nobody ends the run
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "vxq/bus_manager.h"
#include "vxq/bus_plugin.h"
#include "vxq/bus_stream.h"

namespace {

class ProbeStream : public BusStream {
 public:
  int onMessage() override {
    const std::string root = manager->path->get(0, MessagePath::kAbsolute);
    if (root != "MAIN" && root != "NET") return 0;
    const std::string path = manager->path->get(0, MessagePath::kJoinedTail);
    std::vector<unsigned char> payload(static_cast<std::size_t>(manager->getSize()));
    if (!payload.empty()) manager->read(payload.data(), static_cast<std::uint32_t>(payload.size()));
    Log(path, payload);
    if (path == "MAIN.FILE.LOAD" && !payload.empty()) Answer(std::string(payload.begin() + 1, payload.end()));
    return 0;
  }

 private:
  static void Log(const std::string& path, const std::vector<unsigned char>& payload) {
    std::FILE* log = std::fopen("probe.log", "a");
    if (!log) return;
    std::fprintf(log, "%s", path.c_str());
    if (!payload.empty()) std::fputc(' ', log);
    for (unsigned char byte : payload) std::fprintf(log, "%02x", byte);
    std::fputc('\n', log);
    std::fclose(log);
  }

  void Exit(std::int32_t waitMs, bool withStatus, std::int32_t status) {
    manager->writePath(":MAIN.EXIT");
    manager->putInt(static_cast<std::uint32_t>(waitMs));
    if (withStatus) manager->putInt(static_cast<std::uint32_t>(status));
  }

  void Finish(std::int32_t waitMs, std::int32_t status) {
    manager->writePath(":MAIN.SHOW.STATUS");
    manager->putString("Probe finished");
    Exit(waitMs, true, status);
  }

  static unsigned Icon(const std::string& word) {
    if (word.rfind("error", 0) == 0) return MB_ICONERROR;
    if (word.rfind("warning", 0) == 0) return MB_ICONWARNING;
    if (word.rfind("information", 0) == 0) return MB_ICONINFORMATION;
    return 0;
  }

  void Answer(const std::string& source) {
    const std::string name = source.substr(source.rfind('/') + 1);
    if (name.rfind("status_", 0) == 0) {
      Finish(0, std::atoi(name.c_str() + 7));
    } else if (name.rfind("publish_", 0) == 0) {
      Finish(3000, std::atoi(name.c_str() + 8));
    } else if (name.rfind("nostatus", 0) == 0) {
      Exit(0, false, 0);
    } else if (name.rfind("box_", 0) == 0) {
      const std::size_t captionEnd = name.find('_', 4);
      const std::string caption = name.substr(4, captionEnd - 4);
      const std::string icon = captionEnd == std::string::npos ? "" : name.substr(captionEnd + 1);
      ShowMessageBox(nullptr, "probe box", caption, MB_OK | Icon(icon));
      Exit(0, true, 0);
    }
  }
};

class ProbeDesc : public IVXQDesc {
 public:
  const char* GetPluginName() override { return "Probe"; }
  const char* GetPluginDescription() override { return "Batch test probe"; }
  std::uint16_t GetPluginVersion() override { return 0x0100; }
  BusStream* GetPluginStream() override { return &stream_; }

 private:
  ProbeStream stream_;
};

ProbeDesc g_desc;

}  // namespace

extern "C" VXQ_EXPORT IVXQDesc* GetVXQDesc() { return &g_desc; }
