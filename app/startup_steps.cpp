/*
 * Turns the parsed command line into a run mode, prepares folders and settings, registers the
 * streams, posts the first messages and finally takes the bus down. A post is a writePath followed
 * by one put of the value. RegisterStreams and DeleteBus work on the shared g_manager, while the
 * posting steps get the bus as an argument. Settings have to be read before RegisterStreams, whose
 * loop walks the clients they name.
 */
#include "app/startup_steps.h"

#include <unistd.h>

#include <cstdio>

#include "app/command_line_info.h"
#include "app/main_module.h"
#include "app/scene_save_hooks.h"
#include "app/version_info.h"
#include "app/view_app.h"
#include "base/result.h"
#include "base/settings.h"
#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "platform/app_identity.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/program_paths.h"
#include "scene/importer/imp_vxq.h"
#include "scene/record_file/file_inp.h"
#include "settings/settings_reader.h"
#include "vxq/bus_manager.h"

const char kNoDisplayText[] = "VXQVorlex: the windows need a display, and none can be opened (is DISPLAY set?)\n";

namespace {

// The cast keeps the bit pattern, so -1 goes out as 0xFFFFFFFF.
void PostInt(VXQManager& bus, const char* path, std::int32_t value) {
  bus.writePath(path);
  bus.putInt(static_cast<std::uint32_t>(value));
}

void PostString(VXQManager& bus, const char* path, const std::string& text) {
  bus.writePath(path);
  bus.putString(text.c_str());
}

void PostPointer(VXQManager& bus, const char* path, const void* pointer) {
  bus.writePath(path);
  BusPutPointer(bus, pointer);
}

}  // namespace

RunMode ChooseRunMode(const CViewCommandLineInfo& info, int& exitStatus) {
  // Nothing is ever registered with the system, so unregistering is done at once.
  if (info.unreg) {
    exitStatus = kExitDone;
    return RunMode::kEnded;
  }
  // A batch run needs both paths; an output path without a source still opens the windows.
  const bool batch = !info.outputPath.empty() && !info.fileName.empty();
  // Several sources are an error only for a batch job; the windows open the last one.
  if (batch && info.plainCount > 1) {
    std::fprintf(stderr, "VXQVorlex: one SOURCE only (quote a wildcard so the shell leaves it alone)\n");
  } else if (info.overlong) {
    // Unlike several sources, an overlong path ends an interactive run too.
    std::fprintf(stderr, "VXQVorlex: a path is longer than %zu characters\n", CViewCommandLineInfo::kMaxPathLength);
  } else {
    // exitStatus is left untouched here; it is set on the kEnded returns.
    return batch ? RunMode::kBatch : RunMode::kInteractive;
  }
  std::fputs(kUsageText, stderr);
  exitStatus = kExitUsage;
  return RunMode::kEnded;
}

void RecordVersion() {
  CVersionInfo version;
  version.Open(nullptr);
  // The description may be null: the profile then gets an empty title and the application title
  // stays as it was.
  const char* description = version.GetString("FileDescription");
  ProfileWriteString("Settings", "Title", description ? description : "");
  ProfileWriteString("Settings", "Version", version.GetVersion());
  if (description) SetApplicationTitle(description);
  TraceMessage("Version %s\n", version.GetVersion().c_str());
}

std::string CurrentFolder() {
  char folder[4096];
  std::string current = getcwd(folder, sizeof folder) ? folder : "";
  // A failed getcwd leaves the string empty, so the answer becomes "/"; a folder that already ends
  // in a slash gets no second one.
  if (current.empty() || current.back() != '/') current += '/';
  return current;
}

void ReadProgramSettings(VXQManager& bus) {
  g_programFolder = ProgramFolder();
  ReadSettingsFile((g_programFolder + ProgramBaseName() + ".ini").c_str(), nullptr, SettingsSource::kProgram, &bus);
}

void MakeAbsolute(std::string& path, const std::string& folder) {
  // An empty path stays empty, so a missing argument does not turn into the folder. With folder
  // /work/, a.vxq becomes /work/a.vxq.
  if (!path.empty() && path.front() != '/') path = folder + path;
}

bool RegisterStreams(bool batch, IMainHost* host, IFileInpHost* fileHost, int& exitStatus) {
  g_manager->addStream("FILE", new CFileInp(fileHost));
  CImpVXQ* importer = CreateImpVXQ();
  g_manager->addStream("ImpVXQ", importer);

  for (const CClientRecord& client : g_clients) {
    const std::int32_t result = g_manager->addStream(client.streamName, client.libraryFile);
    // An interactive run goes on past a failed plug-in, and g_lastError ends up with the result of
    // the last one tried.
    g_lastError = CResult(result);
    if (result != 0 && batch) {
      // Without the plug-in nobody would ever end the run.
      std::fprintf(stderr, "VXQVorlex: plug-in stream %s (%s) could not be registered\n", client.streamName,
                   client.libraryFile);
      TraceMessage("Client %s (%s) not registered\n", client.streamName, client.libraryFile);
      exitStatus = kExitFailed;
      return false;
    }
  }

  // MAIN gets the same importer object that was registered above as ImpVXQ.
  g_mainModule = new CMainModule(importer, host, batch);
  if (g_manager->addStream("MAIN", g_mainModule) != 0) {
    g_mainModule = nullptr;  // the bus deleted it
    ShowMessageBox(nullptr, "Invalid VXQ!", ApplicationTitle(), MB_OK | MB_ICONERROR);
    exitStatus = kExitFailed;
    return false;
  }
  return true;
}

void PostStartupObjects(VXQManager& bus, const void* app, const void* view, const void* toolbar,
                        const CViewCommandLineInfo& info) {
  PostPointer(bus, "MAIN.WINDOW.MAIN", app);
  PostPointer(bus, "MAIN.WINDOW.VIEW", view);
  PostPointer(bus, "MAIN.WINDOW.TOOLBAR", toolbar);

  const struct {
    const char* path;
    int value;
  } numbers[] = {
      {":MAIN.FILE.ROTATE", info.rot},  {":MAIN.FILE.REVERSE", info.rever}, {":MAIN.FILE.GROUP", info.group},
      {":MAIN.FILE.WIDTH", info.width}, {":MAIN.FILE.HEIGHT", info.height},
  };
  for (const auto& number : numbers) {
    // A zero sends no message, so an explicit 0 and an absent number look the same on the bus.
    if (number.value != 0) PostInt(bus, number.path, number.value);
  }
}

void PostBatchJob(VXQManager& bus, const CViewCommandLineInfo& info) {
  // These two go out even when they are 0, and before the output path.
  PostInt(bus, ":MAIN.FILE.HTML", info.htm);
  PostInt(bus, ":MAIN.FILE.PANEL", info.panel);
  PostString(bus, ":MAIN.FILE.OUTPUT", info.outputPath);
}

void PostFileLoad(VXQManager& bus, const std::string& fileName) {
  if (!fileName.empty()) PostString(bus, ":MAIN.FILE.LOAD", fileName);
}

void DeleteBus() {
  // The scene steps post onto the bus: they go first.
  UnregisterSceneSaveHooks();
  // Both globals keep their values while the streams close and are cleared afterwards.
  delete g_manager;
  g_manager = nullptr;
  g_mainModule = nullptr;
}
