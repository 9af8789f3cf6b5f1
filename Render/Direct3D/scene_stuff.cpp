#include "Render/Direct3D/scene_stuff.h"

namespace d3d {
CD3DResult g_sceneResult;
}
