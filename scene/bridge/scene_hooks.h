// What the scene's live edits ask of the program's windows, which lie above the bridge.
// The program sets each hook while the window it reaches exists; an unset hook does
// nothing.
#pragma once

#include <cstdint>
#include <functional>

struct SceneWindowHooks {
  // Redraws the view.
  std::function<void()> redraw;
  // The current camera changed: the main window's camera list follows it.
  std::function<void()> cameraListChanged;
  // The scene tree window rebuilds its tree (the meshes were handed over again).
  std::function<void()> reloadTree;
  // The scene tree window shows the nodes' hidden flags anew.
  std::function<void()> refreshHidden;
  // The time of the main loop's previous pass (ms); unset: the clock's time now.
  std::function<std::uint32_t()> lastPassTime;
};

extern SceneWindowHooks g_sceneWindowHooks;

// Redraws the view through its hook (nothing while none is set).
void RedrawSceneView();
