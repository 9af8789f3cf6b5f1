// The program's windows live in a part of their own, "VXQVorlex.dlv" beside the program,
// the only part of the program that links the window toolkit. An interactive command line
// is handed to it whole; it runs the interactive program (start-up, main loop, shutdown)
// on its own copy of the program's code and returns the exit status. A batch run never
// loads it, so it never maps the toolkit.
#pragma once

#include "vxq/export.h"

inline constexpr const char* kWindowPartFile = "VXQVorlex.dlv";
inline constexpr const char* kWindowPartEntry = "VxqRunInteractive";

// The window part's entry: the whole interactive run; returns the exit status.
extern "C" VXQ_EXPORT int VxqRunInteractive(int argc, const char* const* argv);
using RunInteractiveFunction = int (*)(int argc, const char* const* argv);

// Runs the interactive program in the window part. Without a display it says so on
// standard error and gives kExitUsage; a part that cannot be loaded gives kExitFailed.
int RunWindowPart(int argc, const char* const* argv);
