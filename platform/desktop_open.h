// Opening a file with the desktop's viewer for its type.
#pragma once

#include <string>

// Starts "xdg-open" with `path` as its one argument (never through a shell), in
// `workingFolder` when that is not empty, and reaps it in the background. False when it
// could not be started.
bool OpenWithDesktop(const std::string& path, const std::string& workingFolder = {});
