// The authoring plug-in as a test folder holds it beside the program: the plug-in, its
// window part and the UI and graphics layers the window part links.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> AuthoringPluginFiles() {
  return {VXQ_AUTHORING_FILE, VXQ_WINDOWS_FILE, VXQ_UI_FILE, VXQ_GFX_FILE};
}
