// The port a scene of the document is shown in.
#pragma once

#include "app/ports/port_3d.h"

// A 3D port covering the whole view, with its navigation controller and scene bridge on
// the program's bus (neither without a bus).
C3DPort* Make3DPort();
