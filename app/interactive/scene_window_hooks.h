// The scene's live edits reach the program's windows through the bridge's hooks: the view
// redraws, the main window's camera list follows the current camera, and the edits take
// the main loop's pass time as their "now".
#pragma once

// Sets the hooks; each reaches its window only while that window exists.
void SetSceneWindowHooks();
// Unsets them, before the windows go.
void ClearSceneWindowHooks();
