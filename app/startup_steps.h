// The start-up and shutdown steps that the batch run and the interactive program share:
// what the command line asks for, the version and machine lines, the program's settings,
// the built-in streams and the start-up posts.
#pragma once

#include <string>

class CViewCommandLineInfo;
class IFileInpHost;
class IMainHost;
class VXQManager;

// What a command line asks for.
enum class RunMode {
  kBatch,        // an output path and a source: the work is handed to the authoring plug-in
  kInteractive,  // the windows
  kEnded,        // nothing to run (unregister, or a usage error already reported)
};

// Decides the run from the parsed command line; reports a usage error on standard error.
// For kEnded `exitStatus` holds the status the program ends with.
RunMode ChooseRunMode(const CViewCommandLineInfo& info, int& exitStatus);

// Writes the program's title and version into the profile and traces the version.
void RecordVersion();
// The process's current folder, ending in '/'.
std::string CurrentFolder();
// Sets g_programFolder and reads the program's settings file beside the program.
void ReadProgramSettings(VXQManager& bus);
// A path not starting with '/' is taken as relative to `folder` (which ends in '/').
void MakeAbsolute(std::string& path, const std::string& folder);

// Registers "FILE", "ImpVXQ", the "client" plug-ins of the settings and "MAIN" (as
// g_mainModule, reaching the windows through `host`). A batch run stops at a plug-in that
// cannot be registered (nobody would end it otherwise). False when start-up must stop;
// `exitStatus` then says why.
bool RegisterStreams(bool batch, IMainHost* host, IFileInpHost* fileHost, int& exitStatus);

// Posts the window objects ("MAIN.WINDOW.MAIN", "MAIN.WINDOW.VIEW", "MAIN.WINDOW.TOOLBAR")
// and the command line's non-zero numbers (":MAIN.FILE.ROTATE" ... ":MAIN.FILE.HEIGHT").
void PostStartupObjects(VXQManager& bus, const void* app, const void* view, const void* toolbar,
                        const CViewCommandLineInfo& info);
// A batch run's job: ":MAIN.FILE.HTML", ":MAIN.FILE.PANEL", ":MAIN.FILE.OUTPUT".
void PostBatchJob(VXQManager& bus, const CViewCommandLineInfo& info);
// ":MAIN.FILE.LOAD" with the command line's file, when there is one.
void PostFileLoad(VXQManager& bus, const std::string& fileName);

// Takes the scene save steps back and deletes the bus, which closes every stream (the MAIN
// stream last).
void DeleteBus();

// The line an interactive run without a display prints before it ends with kExitUsage.
extern const char kNoDisplayText[];
