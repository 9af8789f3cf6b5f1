// The status window (g_splash) as start-up, engine loading and scene loading use it: one
// progress text in a window of its own. Without it the texts are dropped.
#pragma once

#include <string>

// Makes the status window with `text` unless one is up (then it shows `text`).
void OpenStartupStatus(const std::string& text);
// Shows `text` in the status window; false when none is up.
bool SetStartupStatus(const std::string& text);
// Hides the status window (full screen takes the display).
void HideStartupStatus();
// Destroys the status window.
void CloseStartupStatus();
