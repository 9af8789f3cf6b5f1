/*
 * Fills the scene's hook table with functions that read the window globals at each call, so
 * windows may come and go after the hooks are set.
 */
#include "app/interactive/scene_window_hooks.h"

#include "app/interactive/interactive_app.h"
#include "app/main_window/main_wnd.h"
#include "app/view/view_wnd.h"
#include "scene/bridge/scene_hooks.h"

void SetSceneWindowHooks() {
  g_sceneWindowHooks.redraw = [] {
    if (g_view) g_view->Redraw();
  };
  g_sceneWindowHooks.cameraListChanged = [] {
    if (g_mainWnd) g_mainWnd->UpdateCameraList();
  };
  g_sceneWindowHooks.lastPassTime = [] { return LastPassTime(); };
}

// Replaces the whole table, including entries SetSceneWindowHooks leaves alone.
void ClearSceneWindowHooks() { g_sceneWindowHooks = SceneWindowHooks(); }
