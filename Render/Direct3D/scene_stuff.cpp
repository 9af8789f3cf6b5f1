/*
 * Defines the one result object that all scene contents share.
 */
#include "Render/Direct3D/scene_stuff.h"

CD3DResult g_sceneResult;
