// A library for the loader tests that lacks the descriptor export.
#include "vxq/bus_plugin.h"

extern "C" VXQ_EXPORT int GetSomethingElse() { return 1; }
