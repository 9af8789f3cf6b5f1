// Draws the ports among a window's children, bottom of the z-order to the top, each
// followed by its own child ports.
#pragma once

#include "base/result.h"

class CWnd;

// Children that are not ports are skipped; the first failure ends the walk with
// "Render Port <name> failed" (and the port's own text).
CResult RenderPorts(CWnd* parent);
