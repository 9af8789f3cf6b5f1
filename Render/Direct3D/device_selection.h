// What the render options sheet works on: a copy of the engine's two choices, each beside
// its value when the sheet opened; and the seam through which the plug-in's windows run
// the sheet for the engine.
#pragma once

#include <cstdint>

#include "Render/Direct3D/d3d_render.h"

struct DeviceSelection {
  RenderChoice fullscreen;
  RenderChoice fullscreenAtOpening;
  RenderChoice windowed;
  RenderChoice windowedAtOpening;
};

// Runs the sheet modally over the selection with the page selector of ShowRenderOptions,
// owned by `owner` (the main window); IDOK, IDCANCEL, or -1 when it could not be shown.
using RenderOptionsRunner = std::intptr_t (*)(DeviceSelection& selection, int pages, HWND owner);
// The plug-in sets its sheet when it loads; without one the sheet is "not supported".
void SetRenderOptionsRunner(RenderOptionsRunner runner);
// The plug-in's sheet (the windows' library).
std::intptr_t RunRenderOptionsSheet(DeviceSelection& selection, int pages, HWND owner);
