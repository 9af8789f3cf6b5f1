#include "app/interactive/startup_status.h"

// No status window is made yet: the texts are dropped.
void OpenStartupStatus(const std::string&) {}

bool SetStartupStatus(const std::string&) { return false; }

void HideStartupStatus() {}

void CloseStartupStatus() {}
