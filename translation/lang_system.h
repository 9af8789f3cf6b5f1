// The window, menu and system operations of the process: the program installs its
// window layer's; until then (and in batch runs) there are no windows, no locales and so
// no languages.
#pragma once

#include "vxq/export.h"
#include "vxq/lang_windows.h"

// Installs `system` (not owned); null goes back to the empty one.
VXQ_EXPORT void SetLangWindows(ILangWindows* system);
VXQ_EXPORT ILangWindows& LangWindows();
