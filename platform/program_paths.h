// Where the running program lives: its full path, folder and base name. Plug-ins,
// the trace file and the settings files are found beside it.
#pragma once

#include <string>

std::string ProgramPath();      // "/opt/vxq/VXQVorlex"
std::string ProgramFolder();    // "/opt/vxq/" (ends with '/')
std::string ProgramBaseName();  // "VXQVorlex"

// Tests and tools that run under another name set the program identity they stand in for.
void SetProgramPathForTesting(const std::string& path);
