// The UI layer's trace lines. The layer sits below the program's trace log, so the
// program registers a hook that copies the lines into it; every line also goes to
// standard error, where batch runs and tests see it.
#pragma once

#include <string>


using UiTraceHook = void (*)(const std::string& line);

// The first registration holds; a module withdraws only its own hook.
void SetUiTraceHook(UiTraceHook hook);
void ClearUiTraceHook(UiTraceHook hook);

// Writes one line (a '\n' is added when missing).
void UiTrace(const std::string& line);
