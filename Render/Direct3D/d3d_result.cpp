#include "Render/Direct3D/d3d_result.h"

CD3DResult g_renderLastError;
